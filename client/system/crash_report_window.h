// The crash-report mode's window: a topmost "Crash Report" frame that shows the report
// read from "crash.txt" with a comment field, and offers to mail both to the maker
// ("Send") or to leave ("Close"). Either ends the mode: the window goes and WM_QUIT is
// posted with exit code 0.
//
//   int code = runCrashReportMode(dataDirectory);   // the start-up's "--crashed" branch
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "model/baseobject.h"

class ButtonBar;
class Font;
class Form;
class IWindow;
class TopWindow;

// The report (its name) and the operator's comment.
class CrashReportSettings : public BaseObject {
public:
  explicit CrashReportSettings(const string& text);
  string comment;
};

class CrashReportWindow : public IBase {
public:
  // Puts the text up to its stack dump on the clipboard, builds the window over the text
  // and shows it topmost, centred on the desktop.
  explicit CrashReportWindow(const string& text);
  ~CrashReportWindow() override;

  // The frame's window (null when it could not be made).
  IWindow* getWindow();
  CrashReportSettings* getSettings() { return settings.get(); }
  Form* getForm() { return form.get(); }
  ButtonBar* getButtons() { return buttons.get(); }

  // "Send": saves the form (nothing happens when that fails), opens the mail link, closes
  // the window and posts WM_QUIT.
  void send();
  // "Close": closes the window, which posts WM_QUIT.
  void close();

  // Opens a link (ShellExecuteW "open"); tests replace it.
  typedef function<void(const string&)> LinkOpener;
  static void setLinkOpener(const LinkOpener& opener);

private:
  void onSend(IEvent* event);
  void onClose(IEvent* event);
  void onDestroy(IEvent* event);

  Ptr<TopWindow> top;
  Ptr<SubscriptionList> subscriptions;
  Ptr<Form> form;
  Ptr<ButtonBar> buttons;
  Ptr<CrashReportSettings> settings;
  Ptr<Font> font;
};

// The "--crashed" mode: takes the named mutex "single_zelk_instance_mutex_crash" (a
// failure other than access denied is logged; the report is shown in any case), reads the
// data directory's "crash.txt" (first 10,001 lines), shows the report window and runs the
// wait loop until the window ends it; returns 0.
int runCrashReportMode(const string& dataDirectory);
