/*
 * Keeps one counted main window pointer and a quitting flag for the whole process.
 */
#include "gui/mainwindow.h"
#include "gui/window.h"

namespace {
IWindow* mainWindow = nullptr;
bool quitting = false;
}

IWindow* getMainWindow() { return mainWindow; }

void setMainWindow(IWindow* window) {
  // Adding first keeps a window alive when it replaces itself.
  if (window) window->addRef();
  IWindow* old = mainWindow;
  mainWindow = window;
  if (old) old->release();
}

bool isQuitting() { return quitting; }

void setQuitting(bool on) { quitting = on; }
