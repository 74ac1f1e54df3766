// Running the GUI: the application object that opens the first window, the wait loop
// around it, and the process-wide objects through which the rest of the client reaches
// the main window and the command-line login.
//
//   Ptr<IApplication> app = new MainApplication;
//   int code = runApplication(app, store);     // until WM_QUIT; its wParam
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "message/string_map.h"
#include <windows.h>

class IWindow;
class MainWindow;
class ServerLogin;

class IApplication : public IBase {
public:
  // Creates the first window and answers its IWindow (null when it could not be made).
  virtual IWindow* open() = 0;
};

// The normal mode's application: the main window.
class MainApplication : public IApplication {
public:
  // Makes the MainWindow, keeps it in the main-window global (replacing any before) and
  // answers the frame's window.
  IWindow* open() override;
};

// Installs the keyboard and translation hooks into the wait loop (once per process).
void installMessageHooks();

// The hooks; "riched20.dll" and "gdi32.dll" (1, logged, when one cannot be loaded); the
// common controls, OLE ("OleInitialize failed" is logged and start-up goes on) and COM;
// the module list; the application's window, placed from the store's "window-placement"
// (or centred at its preferred size) within the desktop and at least at its minimum
// size, loaded from the store and focused; then the wait loop until WM_QUIT, whose
// wParam it answers.
int runApplication(IApplication* application, const StringMap& store);

// The main window object (null before it opened and after the tear-down).
MainWindow* getMainWindowObject();
void setMainWindowObject(MainWindow* window);
// The frame's message handler: the main window's handleMessage when there is one.
bool forwardToMainWindow(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The login that "--connect" gave (null when none); the main window takes it over.
ServerLogin* getCommandLineLogin();
void setCommandLineLogin(ServerLogin* login);
