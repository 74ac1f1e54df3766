// The self-update's window.
#include "client/system/update_dialog.h"
#include "base/diag.h"
#include "base/files.h"
#include "base/ostream.h"
#include "base/member_listener.h"
#include "base/timer.h"
#include "base/widestring.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/core/interface_ids.h"
#include "gui/mainwindow.h"
#include "gui/persist_manager.h"
#include "gui/control_views.h"
#include "gui/textviews.h"
#include "gui/toplevel.h"
#include "gui/view_factories.h"
#include <windows.h>
#include <shellapi.h>

// Runs an update from download to the start of the new program, with a small form showing its
// status. The constructor builds the form and starts the downloader, whose callbacks update the
// status and finally hand over the archive to install. Success and cancelling both lead to the
// window's destruction, while a failed install leaves the window open with the reason. The destroy
// handler is therefore the one place where the dialog ends, and installStarted tells it which way.
const char UPDATE_WINDOW[] = "update2";

namespace {

// An empty function here means that install uses shellStart.
UpdateDialog::ProgramStarter& programStarter() {
  static UpdateDialog::ProgramStarter starter;
  return starter;
}

bool shellStart(const string& program, const string& parameters, const string& directory) {
  WideString file(program), arguments(parameters), folder(directory);
  HINSTANCE result = ShellExecuteW(nullptr, L"open", reinterpret_cast<const WCHAR*>(file.c_str()),
                                   reinterpret_cast<const WCHAR*>(arguments.c_str()),
                                   reinterpret_cast<const WCHAR*>(folder.c_str()), SW_SHOWNORMAL);
  // ShellExecuteW reports success by a value above 32, not by a real handle; a result of 2, for
  // example, means that the file was not found.
  if ((intptr_t)result > 32) return true;
  string text;
  cout << "ShellExecute2: " << lastErrorText(text, 0) << endl;
  return false;
}

}  // namespace

UpdateDialog::UpdateDialog(Session* s, const UpdateServer& server, const string& directory, const EndCallback& e)
    : subscriptions(createSubscriptionList()),
      status(new UpdateStatus),
      session(s),
      programDirectory(directory),
      end(e),
      installStarted(false),
      ended(false) {
  // Set before the form is loaded, so the first text shown is already the resolving step. The
  // status object must exist before the form, because the views are given the addresses of its
  // fields.
  status->status = "resolving " + server.host;
  Size size(500, 40);
  top = newTopWindow(getMainWindow(), "Updating", nullptr, 0, 0, false, &size);
  IWindow* window = top ? top->getWindow() : nullptr;
  if (window) {
    subscriptions->add(window->getDestroyEvent(), makeMemberListener(this, &UpdateDialog::onDestroy));
    buttons = newButtonBar(top.get(), true);
    buttons->setMargins(5, 4, 3, 3);
    buttons->addItem(CANCEL, "Cancel", nullptr, nullptr, string());
    buttons->setDefaultId(CANCEL);
    subscriptions->add(buttons->getItemEvents(CANCEL), makeMemberListener(this, &UpdateDialog::onCancel));
    top->setEast(buttons.get());
    form = newForm(top.get(), status.get(), false);
    form->addView(newCaptionView("Please wait while updating"));
    form->addView(newTextInfoView("Status", &status->status));
    form->addView(newProgressView("Progress", &status->progress, 100));
    top->setCenter(form.get());
    form->load();
  }
  // The downloader comes last, when the form its callbacks refresh is in place. It is stored in
  // the member before start, so a status report during start can already read its progress.
  downloader = new UpdateDownloader(UpdateDownloader::StatusCallback(this, &UpdateDialog::onDownloadStatus),
                                    UpdateDownloader::DoneCallback(this, &UpdateDialog::onDownloaded));
  downloader->start(server.host, server.port, session ? session->getServerVersion() : string());
}

UpdateDialog::~UpdateDialog() {
  cout << "~update dialog" << endl;
  // The callbacks point at this dialog, so the download is stopped before the members they use are
  // released.
  if (downloader) downloader->cancel();
  downloader = nullptr;
  form = nullptr;
  buttons = nullptr;
  subscriptions = nullptr;
  top = nullptr;
}

void* UpdateDialog::queryInterface(int id) { return id == IID_WINDOW ? getWindow() : nullptr; }

IWindow* UpdateDialog::getWindow() { return top ? top->getWindow() : nullptr; }

void UpdateDialog::setProgramStarter(const ProgramStarter& starter) { programStarter() = starter; }

// The form is missing when no window could be made, and also while the destructor runs, so the
// text is stored even if nothing can show it.
void UpdateDialog::setStatus(const string& text) {
  status->status = text;
  if (form) form->refresh();
}

void UpdateDialog::onDownloadStatus(const string& text) {
  // The progress is copied before setStatus, whose single refresh then shows the number and the
  // text together.
  if (downloader) status->progress = (int32_t)downloader->getResponse().progress;
  setStatus(text);
}

void UpdateDialog::onDownloaded(const string& archive) {
  // A successful install destroys the window, which may drop the last outside reference; this one
  // keeps the dialog alive until install returns.
  Ptr<UpdateDialog> self(this);
  install(archive);
}

void UpdateDialog::install(const string& archive) {
  string staging, problem;
  if (!installUpdate(programDirectory, archive, staging, &problem)) {
    setStatus(problem);
    return;
  }
  string program = appendSeparator(staging) + "zelk.exe";
  string parameters("--do-update");
  bool started = programStarter() ? programStarter()(program, parameters, staging)
                                  : shellStart(program, parameters, staging);
  if (!started) {
    // No program was started from the staging directory, so it can go at once. The window stays
    // open to show the message, and closing it later reports false to the owner.
    removeUpdateStaging(programDirectory);
    setStatus("cannot start the new version; nothing was installed");
    return;
  }
  // Must be set before the window is destroyed: onDestroy reads it, and with false it would remove
  // the directory the new program was started from and disconnect the session.
  installStarted = true;
  setStatus("installing");
  if (IWindow* w = getWindow()) w->destroy();
}

// The end is not reported from here; destroying the window leads to onDestroy, which does that for
// cancelling and for closing the window alike.
void UpdateDialog::cancel() {
  Ptr<UpdateDialog> self(this);
  if (downloader) downloader->cancel();
  if (IWindow* w = getWindow()) w->destroy();
}

void UpdateDialog::onCancel(IEvent*) { cancel(); }

void UpdateDialog::onDestroy(IEvent*) {
  // The flag lets the end be handled once, even if another destroy event arrives.
  if (ended) return;
  ended = true;
  Ptr<UpdateDialog> self(this);
  if (downloader) downloader->cancel();
  if (!installStarted) removeUpdateStaging(programDirectory);
  // The owner hears of it after the window's destruction has unwound (the window manager
  // may be closing every window): the client either quits for the new version, or goes on
  // disconnected with the installed program.
  bool started = installStarted;
  // The timer's function gets its own copies of the session, the callback and the result, so it
  // does not need the dialog, which may be gone when it runs.
  Ptr<Session> s(session);
  EndCallback callback(end);
  new Timer(0, Timer::Callback([s, callback, started] {
    // The session is disconnected before the owner is told, so the callback for a cancelled update
    // starts from a disconnected client. After a started install the session is left to the owner.
    if (!started && s) s->disconnect();
    if (callback) callback(started);
  }));
}

UpdateDialog* openUpdateDialog(Session* session, const UpdateServer& server, const string& programDirectory,
                               const UpdateDialog::EndCallback& end) {
  WindowManager* windows = session ? session->windowManager() : nullptr;
  if (!windows) return nullptr;
  // When the window is already open, the new server, directory and callback are not used: the
  // running dialog keeps those it was made with. The cast relies on UPDATE_WINDOW naming nothing
  // but update dialogs.
  if (windows->activate(UPDATE_WINDOW, 0, true)) return static_cast<UpdateDialog*>(windows->find(UPDATE_WINDOW, 0));
  Ptr<UpdateDialog> dialog = new UpdateDialog(session, server, programDirectory, end);
  // Without a window no destroy event was subscribed, so the end callback does not run; the null
  // result is the caller's sign. Dropping the dialog here cancels the download its constructor
  // started.
  if (!dialog->getWindow()) return nullptr;
  windows->open(dialog.get(), UPDATE_WINDOW, 0, dialog.get());
  return dialog.get();
}
