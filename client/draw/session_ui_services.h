// The product's session services (SessionUi, client/session/session_ui.h): the pictures of
// the connection by file name, its fonts, and the window manager. The program installs
// them once at start, before it connects; test fixtures install them where they draw or
// open windows.
//
//   Ptr<Session> session = new Session;
//   installSessionUi(session);
//   session->connect(...);
//   ... session->imageCache()->get(path), session->windowManager()->open(...)
//
// The image cache is made on first use and goes with the connection; the font manager is
// set by whoever makes the connection's fonts and also goes with it; the window manager is
// made on first use and stays. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "client/session/session_ui.h"

class Session;

class SessionUiServices : public SessionUi {
public:
  SessionUiServices();
  ~SessionUiServices() override;

  ImageCache* imageCache() override;
  FontManager* fontManager() override;
  void setFontManager(FontManager* fonts) override;
  WindowManager* windowManager() override;
  void disconnected() override;

private:
  Ptr<ImageCache> images;
  Ptr<FontManager> fonts;
  Ptr<WindowManager> windows;
};

// Makes the services and gives them to the session (replacing any it had); answers them.
SessionUiServices* installSessionUi(Session* session);
