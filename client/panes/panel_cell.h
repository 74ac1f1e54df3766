// The leaf of a panel: one content pane (or "Empty"), and in the panel's edit mode a
// caption strip with the title and the content chooser at the left and the edit buttons
// at the right, which insert, split and close cells through the panel view:
//
//   Ptr<PanelCell> cell(new PanelCell(panelView, pane));   // pane may be null
//   cell->setTitle("Routers");
//   cell->layout(window, rect);      // buttons by the rect's size, the pane below the caption
//   cell->paint(dc, rect);           // caption (and "Empty" without a pane)
//
// Edit buttons (index: picture, tooltip, shown when):
//   0 2030 "Insert On Left"    wider than 32       4 2034 "Split Horizontaly"  wider than 32
//   1 2031 "Insert On Right"   wider than 32       5 2035 "Split Vertically"   higher than 32
//   2 2032 "Insert Above"      higher than 32      6 a 4-pixel gap             always
//   3 2033 "Insert Below"      higher than 32      7 2036 "Close"              always
// less those the pane forbids (all of 0-3 without a pane), 6 and 7 in the root cell, and
// every button in a read-only panel. A caption too long for the row hides buttons in the
// order 0, 1, 2, 3 with 6, 4, 5 with 6, and finally gets no width itself.
//
// An overlay text (the name of an object dragged over the cell) hides the content and is
// shown in its place until it is cleared. GUI thread only.
#pragma once
#include "base/string.h"
#include "client/panes/panel_element_view.h"
#include "gui/menu.h"

class IPane;
class IWindow;

class PanelCell : public PanelElementView {
public:
  static const int32_t BUTTON_COUNT = 8;
  static const int32_t GAP_BUTTON = 6;
  static const int32_t CLOSE_BUTTON = 7;

  PanelCell(IPanelView* panelView, IPane* content);
  ~PanelCell() override;

  // Destroys the old content's window; shows the new one's and follows its settings.
  virtual void setContent(IPane* content);
  virtual void setTitle(const string& text);
  // The title, else the content's title, else "(unknown)".
  virtual string titleText();
  // Shows (on) or hides button i, within what is allowed.
  virtual void setButton(int32_t index, bool on);
  // Shows the text over the cell in place of its content; an empty text shows the content
  // again.
  virtual void setOverlayText(const string& text);

  PanelElementView* findById(uint32_t id) override;
  PanelElementView* findByContent(IPane* pane) override;
  void collectCells(uint32_t objectId, vector<PanelElementView*>& list) override;
  void layout(IWindow* window, const Rect& rect) override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  PanelElementView* nodeAt(const Rect& rect, Point point) override { return this; }
  void paint(DC* dc, const Rect& rect) override;
  void onMouseDown(const Rect& rect, Point point) override;
  void onMouseUp(const Rect& rect, Point point) override;
  void onMouseMove(const Rect& rect, Point point) override;
  void onMouseTrack(const Rect& rect, Point point) override;
  IWindow* getToolTip(const Rect& rect, Point point) override;

  // The caption's rectangle for the cell's rectangle (empty outside edit mode); may hide
  // buttons that it would overlap.
  Rect computeCaption(const Rect& rect);
  // Button i's 13 x 13 rectangle (empty when it is not shown).
  Rect buttonRect(const Rect& rect, int32_t index);
  // The shown button under the point, -1 for none.
  int32_t buttonAt(const Rect& rect, Point point);
  static const char* buttonToolTip(int32_t index);

  IPane* getContent() const { return content; }
  const string& getOverlayText() const { return overlayText; }
  uint32_t getButtonMask() const { return buttonMask; }
  int32_t getPressedButton() const { return pressedButton; }
  bool isCaptionHot() const { return captionHot; }
  const Rect& getCaptionRect() const { return captionRect; }

private:
  bool editing();
  bool readOnly();
  // The left edge of the shown buttons (the rect's right edge when none is shown).
  int32_t buttonsLeft(const Rect& rect);
  void invalidate(const Rect& r);
  void onContentSettings(IEvent* event);
  void onChoice(IEvent* event);
  void setHot(const Rect& rect, Point point);

  Ptr<IPane> content;
  Ptr<IWindow> contentWindow;
  // The rectangle of the last layout (repainted when the overlay changes).
  Rect lastRect;
  Rect captionRect;
  uint32_t buttonMask;
  int32_t pressedButton;
  string title;
  string overlayText;
  bool captionHot;
  bool captionPressed;
  Ptr<PopupMenuHandle> chooserMenu;
  Ptr<IEnum> chooserChoices;
};
