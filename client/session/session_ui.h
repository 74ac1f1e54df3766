// The session's services that draw or open windows. They belong to rooms above the session
// (pictures and fonts to client/draw, the window manager to gui), so the session knows them
// only through this interface: one object made by the product's installer
// (installSessionUi, client/draw/session_ui_services.h), which the program calls at start
// and test fixtures call when they need the services. Natively there is none, and the
// session's accessors answer null.
//
//   installSessionUi(session);                        // at start, before connecting
//   ImageCache* images = session->imageCache();       // made on first use, per connection
//   WindowManager* windows = session->windowManager();  // kept across connections
//
// GUI thread only.
#pragma once
#include "base/ibase.h"

class FontManager;
class ImageCache;
class WindowManager;

class SessionUi : public IBase {
public:
  // The pictures of the connection by file name, made on first use.
  virtual ImageCache* imageCache() = 0;
  // The fonts of the connection: none until the program sets them.
  virtual FontManager* fontManager() = 0;
  virtual void setFontManager(FontManager* fonts) = 0;
  // The managed windows, made on first use and kept across connections.
  virtual WindowManager* windowManager() = 0;
  // The connection ended: what belonged to it goes (the window manager stays).
  virtual void disconnected() = 0;
};
