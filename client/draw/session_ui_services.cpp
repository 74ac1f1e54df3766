/*
 * Holds the picture cache, fonts and window manager that a session hands out, creating the first
 * and last on demand. Disconnecting drops pictures and fonts, so the next picture request starts
 * an empty cache.
 */
#include "client/draw/session_ui_services.h"
#include "client/draw/font_manager.h"
#include "client/draw/picture.h"
#include "client/session/session.h"
#include "gui/persist_manager.h"

SessionUiServices::SessionUiServices() {}

SessionUiServices::~SessionUiServices() {}

ImageCache* SessionUiServices::imageCache() {
  if (!images) images = new ImageCache;
  return images;
}

// Null until setFontManager is called, and again after disconnected().
FontManager* SessionUiServices::fontManager() { return fonts; }

void SessionUiServices::setFontManager(FontManager* f) { fonts = f; }

WindowManager* SessionUiServices::windowManager() {
  if (!windows) windows = newWindowManager();
  return windows;
}

void SessionUiServices::disconnected() {
  images = nullptr;
  fonts = nullptr;
}

SessionUiServices* installSessionUi(Session* session) {
  SessionUiServices* services = new SessionUiServices;
  session->setUi(services);
  return services;
}
