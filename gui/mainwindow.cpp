#include "gui/mainwindow.h"
#include "gui/window.h"

namespace {
IWindow* mainWindow = nullptr;
}

IWindow* getMainWindow() { return mainWindow; }

void setMainWindow(IWindow* window) {
  if (window) window->addRef();
  IWindow* old = mainWindow;
  mainWindow = window;
  if (old) old->release();
}
