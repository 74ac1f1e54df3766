// The crash report window and the crash-report mode.
#include "client/system/crash_report_window.h"
#include "base/diag.h"
#include "base/handle_manager.h"
#include "base/member_listener.h"
#include "base/version.h"
#include "base/widestring.h"
#include "client/system/core/crash_report.h"
#include "gui/buttonbar.h"
#include "gui/clipboard.h"
#include "gui/form.h"
#include "gui/gdi.h"
#include "gui/textviews.h"
#include "gui/toplevel.h"
#include "model/text_convertors.h"
#include <windows.h>
#include <shellapi.h>

namespace {

const int32_t SEND = 1, CLOSE = 2;

// One opener shared by all windows of the process, empty until setLinkOpener fills it. While it is
// set, openLink hands links to it and the shell is not called.
CrashReportWindow::LinkOpener& linkOpener() {
  static CrashReportWindow::LinkOpener opener;
  return opener;
}

void openLink(const string& link) {
  if (linkOpener()) {
    linkOpener()(link);
    return;
  }
  WideString wide(link);
  ShellExecuteW(nullptr, L"open", reinterpret_cast<const WCHAR*>(wide.c_str()), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

// The name field carries the whole report text; the window's "Text" field edits it.
CrashReportSettings::CrashReportSettings(const string& text) : comment(CRASH_DEFAULT_COMMENT) { name = text; }

CrashReportWindow::CrashReportWindow(const string& text)
    : subscriptions(createSubscriptionList()), settings(new CrashReportSettings(text)) {
  // Copied before any window is created, so the report can be pasted even if the window cannot be
  // made.
  getClipboard()->setText(crashClipboardText(text));
  string title("The Zelk");
  title.append(" ");
  title.append(clientVersion());
  title.append(" ");
  title.append("Crash Report");
  top = newTopWindow(nullptr, title, nullptr, 0, 0, true, nullptr);
  IWindow* window = top ? top->getWindow() : nullptr;
  // Without a window the object stays half built: form and buttons remain null. send checks form
  // for this, and runCrashReportMode checks getWindow before it starts its loop.
  if (!window) return;
  subscriptions->add(window->getDestroyEvent(), makeMemberListener(this, &CrashReportWindow::onDestroy));
  // The frame itself passes its focus on to its first control.

  buttons = newButtonBar(top.get(), true);
  buttons->setMargins(5, 4, 3, 3);
  buttons->addItem(SEND, "Send", nullptr, nullptr, string());
  buttons->addItem(CLOSE, "Close", nullptr, nullptr, string());
  buttons->setDefaultId(SEND);
  subscriptions->add(buttons->getItemEvents(SEND), makeMemberListener(this, &CrashReportWindow::onSend));
  subscriptions->add(buttons->getItemEvents(CLOSE), makeMemberListener(this, &CrashReportWindow::onClose));
  top->setEast(buttons.get());

  // A negative height asks for the height of the characters rather than of the whole cell. The
  // fixed pitch keeps the report's columns aligned.
  font = new Font(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, FIXED_PITCH | FF_MODERN, nullptr));
  form = newForm(top.get(), settings.get(), false);
  form->addView(newCaptionView("One of The Zelk components has failed, please send following information to "
                               "Halcyra, to help making it better"));
  // Both edit views are given the addresses of settings fields, which is where send reads the
  // texts after apply.
  form->addView(new EditView("Text", &settings->name, newTextConvertor(0, 0xFFFFFFFFu), 40, 20, 0, false, font.get()));
  form->addView(new EditView("Comment", &settings->comment, newTextConvertor(0, 0xFFFFFFFFu), 40, 5));
  top->setCenter(form.get());
  form->load();

  // Centred on the desktop at its preferred size, then shown above every other window.
  Size size = top->getPreferredSize(-1, -1);
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  // Half of the space left over goes on each side: a window 600 wide on a desktop 1920 wide starts
  // at 660.
  Rect r(Point((desktop.right - (desktop.left + size.width)) / 2, (desktop.bottom - (desktop.top + size.height)) / 2),
         size);
  window->setRect(nullptr, &r, 0);
  window->layout();
  // The flags make the system ignore the four zeros, so the rectangle set above stays; this call
  // changes the stacking order and shows the window.
  SetWindowPos(window->getHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  window->update();
}

// The order is explicit: the top window is released last, after the controls placed in it and the
// subscriptions to its events.
CrashReportWindow::~CrashReportWindow() {
  font = nullptr;
  settings = nullptr;
  buttons = nullptr;
  form = nullptr;
  subscriptions = nullptr;
  top = nullptr;
}

IWindow* CrashReportWindow::getWindow() { return top ? top->getWindow() : nullptr; }

void CrashReportWindow::setLinkOpener(const LinkOpener& opener) { linkOpener() = opener; }

void CrashReportWindow::send() {
  // If the form does not apply, nothing is sent and the window stays open. After a successful
  // apply the settings hold the edited texts, so the link must be built after it.
  if (!form || !form->apply(true)) return;
  openLink(crashMailLink(settings->comment, settings->name));
  if (IWindow* w = getWindow()) w->destroy();
  PostQuitMessage(0);
}

void CrashReportWindow::close() {
  if (IWindow* w = getWindow()) w->destroy();
}

void CrashReportWindow::onSend(IEvent*) {
  // Destroying the window runs further handlers; this reference keeps the object alive until send
  // has returned.
  Ptr<CrashReportWindow> self(this);
  send();
}

void CrashReportWindow::onClose(IEvent*) {
  Ptr<CrashReportWindow> self(this);
  close();
}

// Ends the message loop however the window was destroyed, by a button or by its frame.
void CrashReportWindow::onDestroy(IEvent*) { PostQuitMessage(0); }

int runCrashReportMode(const string& dataDirectory) {
  string mutexName("single_zelk_instance_mutex_");
  mutexName.append("crash");
  WideString wideName(mutexName);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, reinterpret_cast<const WCHAR*>(wideName.c_str()));
  // Read straight after the call, before another system call can replace it. CreateMutexW returns
  // a valid handle even when the name already exists, and this code alone tells the two cases
  // apart.
  DWORD error = GetLastError();
  if (mutex && error == ERROR_ALREADY_EXISTS) {
    // The handle to the other process's mutex is given back, and the report is shown all the same.
    CloseHandle(mutex);
    mutex = nullptr;
  } else if (!mutex && error != ERROR_ACCESS_DENIED) {
    string text;
    cout << "createMutex " << mutexName << ": " << lastErrorText(text, error) << endl;
  }
  string path(dataDirectory);
  path.append(CRASH_REPORT_FILE);
  string text = readCrashReport(path);
  Ptr<CrashReportWindow> window = new CrashReportWindow(text);
  HandleManager& loop = getHandleManager();
  // With no window there is no destroy event to post the quit message, so the loop is not entered.
  if (window->getWindow()) {
    // A result of -1 means go on; any other value ends the loop.
    while (loop.runOnce() == -1) {
    }
  }
  window = nullptr;
  // The mutex handle stays open until the process ends, as the mode leaves it.
  return 0;
}
