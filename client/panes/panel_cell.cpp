// The leaf of a panel: caption, content chooser, edit buttons and "Empty".
#include "client/panes/panel_cell.h"
#include "base/member_listener.h"
#include "client/panes/ipane.h"
#include "client/widgets/enum_menu.h"
#include "gui/dc.h"
#include "gui/gdi.h"
#include "gui/toplevel.h"
#include "gui/window.h"

namespace {

const char* const TOOL_TIPS[PanelCell::BUTTON_COUNT] = {
    "Insert On Left", "Insert On Right", "Insert Above", "Insert Below", "Split Horizontaly", "Split Vertically", "",
    "Close"};

// The buttons that follow the width (0, 1, 4) and the height (2, 3, 5).
const uint32_t WIDTH_BUTTONS = (1u << 0) | (1u << 1) | (1u << 4);
// Buttons 6 and 7 are in neither mask, so layout asks for them at every size and only setButton's
// forbidden bits keep them away.
const uint32_t HEIGHT_BUTTONS = (1u << 2) | (1u << 3) | (1u << 5);
// Hidden in this order while a caption overlaps the buttons.
const uint32_t HIDE_ORDER[] = {1u << 0, 1u << 1, 1u << 2, (1u << 3) | (1u << 6), 1u << 4, (1u << 5) | (1u << 6)};

bool hasPicture(int32_t index) { return index != PanelCell::GAP_BUTTON; }
// A shown button takes its 13 pixels plus one pixel of spacing; the gap takes 4 and draws nothing.
int32_t slotWidth(int32_t index) { return hasPicture(index) ? 14 : 4; }

// Measures on a screen DC, so captions can be sized during layout and mouse handling, when no
// paint DC is at hand. Without a DC the text counts as 0 x 0.
Size measure(Font* font, const string& text) {
  Ptr<DC> screen(createScreenDC());
  if (!screen) return Size(0, 0);
  screen->selectFont(font);
  return screen->getTextExtent(text);
}

// A one-pixel frame: the top and left edges in one colour, the bottom and right in another.
void frame(DC* dc, const Rect& r, COLORREF topLeft, COLORREF bottomRight) {
  Ptr<Pen> light(createPen(topLeft));
  Ptr<Pen> dark(createPen(bottomRight));
  dc->selectPen(light);
  dc->drawLine(r.left, r.bottom - 1, r.left, r.top);
  dc->drawLine(r.left, r.top, r.right - 1, r.top);
  // Drawn second, so the bottom and right colour wins at the corners both pairs of lines touch.
  dc->selectPen(dark);
  dc->drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
  dc->drawLine(r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1);
}

void raisedOrSunken(DC* dc, const Rect& r, bool sunken) {
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  COLORREF light = scaleColor(face, 105), dark = scaleColor(face, 49);
  if (sunken)
    frame(dc, r, dark, light);
  else
    frame(dc, r, light, dark);
}

}  // namespace

PanelCell::PanelCell(IPanelView* panelView, IPane* c)
    : PanelElementView(panelView), buttonMask(0), pressedButton(-1), captionHot(false), captionPressed(false) {
  setContent(c);
}

// The content may outlive the cell, so the listener that calls back into this cell has to be taken
// off it here. The content's window is not destroyed here; setContent does that.
PanelCell::~PanelCell() {
  chooserMenu = nullptr;
  if (content) content->setSettingsListener(nullptr);
}

const char* PanelCell::buttonToolTip(int32_t index) {
  return index >= 0 && index < BUTTON_COUNT ? TOOL_TIPS[index] : "";
}

bool PanelCell::editing() { return panelView && panelView->isEditing(); }
bool PanelCell::readOnly() { return panelView && panelView->isLocked(); }

// The old pane loses its listener and window before its reference is dropped. Do not pass the pane
// already shown: its window would be destroyed first. The new window gets no place here; that
// takes a layout afterwards.
void PanelCell::setContent(IPane* c) {
  if (content) content->setSettingsListener(nullptr);
  if (contentWindow) contentWindow->destroy();
  contentWindow = nullptr;
  content = c;
  captionRect = Rect();
  if (!content) return;
  contentWindow = queryAs<IWindow>(content, IID_WINDOW);
  // A pane that arrives while an overlay text is up stays hidden until setOverlayText clears the
  // text.
  if (contentWindow) contentWindow->show(overlayText.length() == 0);
  content->setSettingsListener(makeMemberListener(this, &PanelCell::onContentSettings));
}

void PanelCell::onContentSettings(IEvent*) {
  // An element whose id is still -1 is not saved.
  if (element && element->id != -1 && panelView) panelView->saveElementSettings(content, element);
}

void PanelCell::setOverlayText(const string& text) {
  // Repeating the same text, as a drag over the cell may do, costs no repaint.
  if (text == overlayText) return;
  overlayText = text;
  if (contentWindow) contentWindow->show(overlayText.length() == 0);
  invalidate(lastRect);
}

void PanelCell::setTitle(const string& text) {
  title = text;
  // The old rectangle no longer fits the text; it stays empty until the next computeCaption.
  // Nothing is repainted here.
  captionRect = Rect();
}

string PanelCell::titleText() {
  if (title.length()) return title;
  if (content) {
    string t = content->getTitle();
    if (t.length()) return t;
  }
  return string("(unknown)");
}

// The forbidden bits are taken from the whole mask, so each call also drops buttons shown earlier
// that are no longer allowed. An empty root cell forbids 0x0F | 0x40 | 0x80 = 0xCF, which leaves
// 0x30, the two split buttons.
void PanelCell::setButton(int32_t index, bool on) {
  if (index < 0 || index >= BUTTON_COUNT) return;
  uint32_t forbidden = content ? content->getForbiddenCellActions() : 15u;
  if (panelView && panelView->rootNode() == this) forbidden |= (1u << GAP_BUTTON) | (1u << CLOSE_BUTTON);
  if (readOnly()) forbidden = 0xFFu;
  uint32_t bit = 1u << index;
  buttonMask = (on ? buttonMask | bit : buttonMask & ~bit) & ~forbidden;
}

// ---- tree ------------------------------------------------------------------------------------

PanelElementView* PanelCell::findById(uint32_t id) { return element && element->getId() == id ? this : nullptr; }

// A null pane finds nothing, not the first empty cell.
PanelElementView* PanelCell::findByContent(IPane* pane) { return pane && pane == content ? this : nullptr; }

void PanelCell::collectCells(uint32_t objectId, vector<PanelElementView*>& list) {
  if (element && element->objID == objectId) list.push_back(this);
}

// ---- geometry --------------------------------------------------------------------------------

int32_t PanelCell::buttonsLeft(const Rect& rect) {
  // With all eight shown the total is 7 * 14 + 4 = 102, so in a rect ending at 200 the buttons
  // start at 96.
  int32_t total = 0;
  for (int32_t i = 0; i < BUTTON_COUNT; ++i)
    if (buttonMask & (1u << i)) total += slotWidth(i);
  return total ? rect.right - total - 2 : rect.right;
}

Rect PanelCell::buttonRect(const Rect& rect, int32_t index) {
  if (index < 0 || index >= BUTTON_COUNT || !(buttonMask & (1u << index)) || !hasPicture(index)) return Rect();
  // Buttons are packed to the right, so hiding one moves those before it. With all shown and a
  // right edge of 200, "Close" starts at 96 + 6 * 14 + 4 = 184 and ends at 197.
  int32_t x = buttonsLeft(rect);
  for (int32_t i = 0; i < index; ++i)
    if (buttonMask & (1u << i)) x += slotWidth(i);
  return Rect(x, rect.top + 2, x + 13, rect.top + 15);
}

int32_t PanelCell::buttonAt(const Rect& rect, Point point) {
  for (int32_t i = 0; i < BUTTON_COUNT; ++i)
    if (buttonRect(rect, i).contains(point)) return i;
  return -1;
}

// Only ever removes bits from buttonMask; hidden buttons come back through layout alone. Painting
// and mouse handling call this before they look up buttons, because the buttons' places depend on
// the mask.
Rect PanelCell::computeCaption(const Rect& rect) {
  if (!editing()) {
    captionRect = Rect();
    return captionRect;
  }
  Size text = measure(panelResources()->captionFont, titleText());
  // Of the 26 pixels, 19 precede the text and hold the chooser arrow; a read-only caption has no
  // arrow and needs only 10.
  int32_t width = text.width + (readOnly() ? 10 : 26);
  Rect caption(rect.left + 4, rect.top, rect.left + 4 + width, rect.top + text.height + 4);
  // Example: a 60-pixel text in a cell from 0 to 150 gives a caption ending at 90. The buttons
  // start at 46, then at 60, 74 and 88 as 0, 1 and 2 go; dropping 3 and the gap moves them to 106,
  // and 4, 5 and 7 stay.
  for (uint32_t step : HIDE_ORDER) {
    if (!buttonMask || caption.right <= buttonsLeft(rect)) break;
    buttonMask &= ~step;
  }
  // "Close" is in no hiding step and can still collide here. The caption then gives up its width
  // but keeps its height, so the content below does not move.
  if (buttonMask && caption.right > buttonsLeft(rect)) caption.right = caption.left;
  captionRect = caption;
  return captionRect;
}

void PanelCell::layout(IWindow* window, const Rect& rect) {
  lastRect = rect;
  bool wide = rect.width() > 32, high = rect.height() > 32;
  // Every button is asked for anew before computeCaption, which can only hide; this is how buttons
  // return when the cell grows.
  for (int32_t i = 0; i < BUTTON_COUNT; ++i) {
    uint32_t bit = 1u << i;
    setButton(i, (bit & WIDTH_BUTTONS) ? wide : (bit & HEIGHT_BUTTONS) ? high : true);
  }
  Rect caption = computeCaption(rect);
  if (!contentWindow) return;
  Rect place(rect.left, rect.top + caption.height(), rect.right, rect.bottom);
  // A cell lower than its caption gives the content a height of zero, not a negative one.
  if (place.bottom < place.top) place.bottom = place.top;
  contentWindow->setRect(nullptr, &place, 0);
}

Size PanelCell::getPreferredSize(int32_t width, int32_t height) {
  int32_t captionHeight = editing() ? measure(panelResources()->captionFont, titleText()).height + 4 : 0;
  if (!contentWindow) return Size(width, height + captionHeight);
  // The pane is asked about the space below the caption, which is added back to its answer.
  // Heights outside 1 to 0x3fff are passed on unreduced.
  if (height > 0 && height <= 0x3fff) height -= captionHeight;
  Size s = contentWindow->getPreferredSize(width, height);
  return Size(s.width, s.height + captionHeight);
}

// ---- painting --------------------------------------------------------------------------------

void PanelCell::paint(DC* dc, const Rect& rect) {
  Rect caption = computeCaption(rect);
  int32_t captionHeight = caption.height();
  bool body = !content || overlayText.length();
  // A visible content window covers the rest of the cell, so only the caption strip is painted
  // then; outside edit mode that strip is empty and nothing is drawn.
  Rect area = body ? rect : Rect(rect.left, rect.top, rect.right, rect.top + captionHeight);
  if (area.isEmpty()) return;
  Ptr<DC> buffer(newBufferDC(dc, area));
  if (!buffer) return;
  PanelResources* r = panelResources();
  COLORREF face = GetSysColor(COLOR_BTNFACE);

  if (editing() && captionHeight > 0) {
    // The shade tells a title set on the cell from a pane without one, and both from an empty
    // cell.
    COLORREF strip = title.length() ? scaleColor(face, 50) : content ? scaleColor(face, 78) : face;
    Ptr<Brush> fill(createSolidBrush(strip));
    buffer->fillRect(Rect(rect.left, rect.top, rect.right, rect.top + captionHeight), fill);
    buffer->setBkMode(TRANSPARENT);
    buffer->setTextColor(GetSysColor(COLOR_WINDOW));
    buffer->selectFont(r->captionFont);
    if (caption.width() > 0) {
      if (readOnly()) {
        buffer->drawTextFitted(caption.left + 5, caption.top + 2, titleText(), caption.width() - 6);
      } else {
        buffer->drawTextFitted(caption.left + 19, caption.top + 2, titleText(), caption.width() - 21);
        if (r->chooserArrow) buffer->drawIcon(caption.left + 2, caption.top + 2, r->chooserArrow, 0);
      }
      if (captionHot) raisedOrSunken(buffer, caption, captionPressed);
    }
    for (int32_t i = 0; i < BUTTON_COUNT; ++i) {
      Rect b = buttonRect(rect, i);
      if (b.isEmpty()) continue;
      // The picture fills the button; the frame is drawn over its edge.
      if (r->buttons[i]) buffer->drawIcon(b.left, b.top, r->buttons[i], 0);
      raisedOrSunken(buffer, b, pressedButton == i);
    }
  }

  if (body) {
    Rect place(rect.left, rect.top + captionHeight, rect.right, rect.bottom);
    if (place.isEmpty()) return;
    Ptr<Brush> fill(createSolidBrush(face));
    buffer->fillRect(place, fill);
    const string shown = overlayText.length() ? overlayText : string("Empty");
    buffer->selectFont(r->emptyFont);
    Size text = buffer->getTextExtent(shown);
    // Text higher than the space is left out altogether, overlay or not.
    if (text.height > place.height()) return;
    buffer->setBkMode(TRANSPARENT);
    buffer->setTextColor(GetSysColor(COLOR_WINDOW));
    if (text.width > place.width()) {
      // A long overlay is cut with an ellipsis; "Empty" is left out where it does not fit.
      if (!overlayText.length()) return;
      buffer->drawTextFitted(place.left, place.top + (place.height() - text.height) / 2, shown, place.width());
      return;
    }
    buffer->textOut(place.left + (place.width() - text.width) / 2, place.top + (place.height() - text.height) / 2,
                    shown);
  }
}

// ---- mouse -----------------------------------------------------------------------------------

void PanelCell::invalidate(const Rect& r) {
  if (IWindow* w = panelView ? panelView->getWindow() : nullptr) w->invalidateRect(&r, false);
}

void PanelCell::onMouseDown(const Rect& rect, Point point) {
  computeCaption(rect);
  int32_t i = buttonAt(rect, point);
  IWindow* w = panelView ? panelView->getWindow() : nullptr;
  if (i >= 0) {
    pressedButton = i;
    invalidate(buttonRect(rect, i));
    // The capture brings the button up here even when the mouse leaves the window; onMouseUp
    // releases it.
    if (w) w->setCapture();
    return;
  }
  if (readOnly() || !captionRect.contains(point)) return;
  // The press only marks the caption; the chooser opens on release over it.
  captionHot = captionPressed = true;
  invalidate(captionRect);
}

void PanelCell::onMouseUp(const Rect& rect, Point point) {
  // splitCell may take this cell out of the tree and drop its last reference, so one is held until
  // the end.
  Ptr<PanelCell> keep(this);
  if (pressedButton != -1) {
    int32_t i = pressedButton;
    invalidate(buttonRect(rect, i));
    pressedButton = -1;
    if (IWindow* w = panelView ? panelView->getWindow() : nullptr) w->releaseCapture();
    // Releasing away from the pressed button cancels it. The pressed state and the capture are
    // already cleared, since the action may rebuild the tree.
    if (buttonAt(rect, point) == i && panelView) panelView->splitCell(this, i);
    return;
  }
  if (!readOnly() && captionPressed && captionRect.contains(point) && panelView) {
    captionHot = captionPressed = false;
    // Kept in a member so that onChoice looks the id up in the same choices the menu was built
    // from.
    chooserChoices = panelView->contentChoices();
    Ptr<IMenu> menu(chooserChoices ? createTreeEnumMenu(chooserChoices, false) : nullptr);
    if (menu) chooserMenu = showPopupMenu(menu, makeMemberListener(this, &PanelCell::onChoice), nullptr, 0);
    invalidate(captionRect);
  }
  captionPressed = false;
}

void PanelCell::onChoice(IEvent* event) {
  Ptr<PanelCell> keep(this);
  chooserMenu = nullptr;
  uint32_t id = static_cast<MenuChoiceEvent*>(event)->itemId();
  // Id 0 counts as no choice, and an id not found changes nothing either.
  BaseObject* chosen = id && chooserChoices ? chooserChoices->find(id) : nullptr;
  if (chosen && panelView) panelView->placeChosen(this, chosen);
  invalidate(captionRect);
}

// captionPressed is left alone, so dragging off a pressed caption removes its frame and dragging
// back shows it sunken again.
void PanelCell::setHot(const Rect& rect, Point point) {
  computeCaption(rect);
  bool hot = captionRect.contains(point);
  if (hot == captionHot) return;
  captionHot = hot;
  invalidate(captionRect);
}

void PanelCell::onMouseMove(const Rect& rect, Point point) {
  if (readOnly()) return;
  setHot(rect, point);
}

void PanelCell::onMouseTrack(const Rect& rect, Point point) {
  if (readOnly()) return;
  setHot(rect, point);
  IWindow* w = panelView ? panelView->getWindow() : nullptr;
  // A pressed button owns the capture until its release, so hovering must not touch it.
  if (!w || pressedButton != -1) return;
  // While the caption is hot the capture keeps moves outside the window coming, so the hover frame
  // can be cleared.
  if (captionHot)
    w->setCapture();
  else if (w->hasCapture())
    w->releaseCapture();
}

IWindow* PanelCell::getToolTip(const Rect& rect, Point point) {
  computeCaption(rect);
  int32_t i = buttonAt(rect, point);
  if (i >= 0) return makeToolTip(buttonToolTip(i));
  if (!captionRect.contains(point)) return nullptr;
  string text = titleText();
  if (measure(panelResources()->captionFont, text).width <= captionRect.width() - 6) return nullptr;
  return makeToolTip(text);
}
