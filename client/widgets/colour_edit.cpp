// The colour swatch: painting, the colour dialog and the custom colours of the server
// configuration.
#include "client/widgets/colour_edit.h"
#include "base/member_listener.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "gui/dc.h"
#include "gui/file_dialogs.h"
#include "gui/smallcontrols.h"
#include "message/vocabulary.h"
#include "model/types/config.h"
#include <algorithm>

namespace {
// The configuration of a session that has one loaded, else null.
Config* loadedConfig(Session* session) {
  if (!session) return nullptr;
  uint32_t status = session->getStatus();
  if (status != 2 && status != 4) return nullptr;
  return session->getConfig();
}
}  // namespace

ColorEdit::ColorEdit(IBase* parent, Session* s) : session(s), enabled(true), color(0), requestId(-1) {
  window = createCanvasWindow(parent, this, 0x50010000, 0, false, true);
  dialogListener = makeMemberListener(this, &ColorEdit::onDialogDone);
}

ColorEdit::~ColorEdit() {
  if (requestId != -1) getFileDialogs()->cancel((uint32_t)requestId);
}

void* ColorEdit::queryInterface(int id) { return id == IID_WINDOW ? window.get() : nullptr; }

void ColorEdit::setValue(const void* value) {
  color = *(const uint32_t*)value;
  if (window) window->invalidate(false);
}

void ColorEdit::getValue(void* out) { *(uint32_t*)out = color; }

Size ColorEdit::getPreferredSize(int32_t width, int32_t) { return Size(std::max(width, 100), 20); }

void ColorEdit::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect r = window->getClientRect();
  lastRect = r;
  Ptr<DC> dc(newBufferDC(paintDC, r));
  if (!dc) return;
  dc->fillRect(r, createSolidBrush(color));
  dc->frameRect(r, createSolidBrush(RGB(0, 0, 0)));
}

void ColorEdit::onClick() {
  if (!enabled) return;
  FileDialogs* dialogs = getFileDialogs();
  if (requestId != -1) {
    dialogs->bringToFront((uint32_t)requestId);
    return;
  }
  COLORREF custom[16] = {0};
  if (Config* config = loadedConfig(session)) {
    for (uint32_t i = 0; i < 16 && i < config->customColors.size(); ++i) custom[i] = config->customColors[i];
  }
  // The system dialog is titled "Color".
  requestId = (int32_t)dialogs->chooseColor(color, custom, dialogListener);
}

void ColorEdit::onDialogDone(IEvent* event) {
  Ptr<ColorEdit> keep(this);
  requestId = -1;
  FileDialogResult* result = static_cast<FileDialogResult*>(event);
  if (!result->isOk()) return;
  color = result->getColor();
  if (window) window->invalidate(false);
  if (Config* config = loadedConfig(session)) {
    config->customColors = result->getCustomColors();
    if (AMirror* mirror = session->mirrorOf<Config>()) {
      Ptr<PendingRequest> sent(mirror->sendCommand(nv::CMD_SETOBJ, PendingRequest::Callback(), config, true));
      (void)sent;
    }
  }
  changed->fire(nullptr);
}

bool ColorEdit::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  if (!window) return false;
  if (paintsAllOfItself(message, result, [this] { paint(); })) return true;
  switch (message) {
    case WM_LBUTTONUP:
      onClick();
      *result = 0;
      return true;
  }
  return false;
}

ColorEdit* newColorEdit(IBase* parent, Session* session) { return new ColorEdit(parent, session); }
