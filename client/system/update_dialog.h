// The self-update's window. When the server runs another version than the client, the main
// window opens it (at once with automatic update, else once the operator agreed): it
// downloads the client archive of the server's version from the update server, shows the
// status and the progress, unpacks the archive into the staging directory "new" below the
// program directory and starts the new program there with "--do-update", which replaces
// the installed files and starts the client again.
//
//   Ptr<UpdateDialog> d = openUpdateDialog(session, loadUpdateServer(store), programDirectory,
//                                          [](bool started) { ... });
//
// The dialog ends once, through the end callback, after its window went:
//   started   the new program runs: the owner closes the main window and quits;
//   otherwise the operator cancelled or closed it, or the update failed (the status shows
//             why and the dialog waits for Cancel): "new" is removed, the session is
//             disconnected, and the client goes on disconnected with the installed
//             program untouched.
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "client/system/core/update_download.h"
#include "model/baseobject.h"
#include <cstdint>

class ButtonBar;
class Form;
class IWindow;
class Session;
class SubscriptionList;
class TopWindow;

// What the dialog's form shows: the status text and the progress (0 to 100).
class UpdateStatus : public BaseObject {
public:
  UpdateStatus() : progress(0) {}
  string status;
  int32_t progress;
};

class UpdateDialog : public IBase {
public:
  typedef function<void(bool)> EndCallback;
  // Starts a program (path, parameters, working directory); true when it runs.
  typedef function<bool(const string&, const string&, const string&)> ProgramStarter;
  static const int32_t CANCEL = 1;

  // Builds the window "Updating" (not shown: a window manager shows it) and starts the
  // download of the session's server version from the server at once.
  UpdateDialog(Session* session, const UpdateServer& server, const string& programDirectory, const EndCallback& end);
  // Logs "~update dialog".
  ~UpdateDialog() override;
  // 1: the window.
  void* queryInterface(int id) override;

  // Cancel: stops the download and closes the window (which ends the dialog).
  void cancel();

  IWindow* getWindow();
  UpdateStatus* getStatus() const { return status.get(); }
  Form* getForm() const { return form.get(); }
  ButtonBar* getButtons() const { return buttons.get(); }
  bool isInstallStarted() const { return installStarted; }
  bool isEnded() const { return ended; }

  // Tests replace the start of the new program (ShellExecuteW "open" by default); an
  // empty starter restores it.
  static void setProgramStarter(const ProgramStarter& starter);

private:
  void setStatus(const string& text);
  void onDownloadStatus(const string& text);
  void onDownloaded(const string& archive);
  void install(const string& archive);
  void onCancel(IEvent* event);
  void onDestroy(IEvent* event);

  Ptr<TopWindow> top;
  Ptr<SubscriptionList> subscriptions;
  Ptr<Form> form;
  Ptr<ButtonBar> buttons;
  Ptr<UpdateStatus> status;
  Ptr<UpdateDownloader> downloader;
  Ptr<Session> session;
  string programDirectory;
  EndCallback end;
  bool installStarted;
  bool ended;
};

// The window manager's name of the update window.
extern const char UPDATE_WINDOW[];
// Opens the dialog in the session's window manager under UPDATE_WINDOW, or brings the one
// already open to the front and answers it. Null without a window manager.
UpdateDialog* openUpdateDialog(Session* session, const UpdateServer& server, const string& programDirectory,
                               const UpdateDialog::EndCallback& end);
