// The terminal window of the terminal tool: it owns a VT102 screen model, paints its cells
// in a fixed-pitch font with a 16-colour palette, scrolls through the history with its
// vertical scroll bar, turns keys into VT102 key sequences, selects text with the mouse
// and copies or pastes it through a context menu. The owner feeds the bytes of the remote
// shell in and sends on whatever the output listener hears (TextEvents); it learns of a
// new size in cells through the resize listener.
//
//   Ptr<TerminalView> term(new TerminalView(pane));
//   term->setOutputListener(makeMemberListener(this, &Tool::onTerminalOutput));
//   term->setResizeListener(makeMemberListener(this, &Tool::onTerminalResized));
//   term->feed(received);                       // bytes from the remote side
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "base/ibase.h"
#include "base/string.h"
#include "gui/core/vt102.h"
#include "gui/gdi.h"
#include "gui/menu.h"
#include "gui/window.h"

class DC;

class TerminalView : public WidgetBase {
public:
  // Makes the engine and the canvas window (a child of the parent, with a scroll bar).
  explicit TerminalView(IBase* parent);
  ~TerminalView() override;

  // The engine's output listener: replies of the terminal, typed keys and pasted text.
  virtual void setOutputListener(EventListener* listener);
  // Told (null event) after every resize that measured the window.
  virtual void setResizeListener(EventListener* listener);
  // Processes bytes of the remote side; the changed cells are repainted at once.
  virtual void feed(strview bytes);
  virtual int32_t getCols();
  virtual int32_t getRows();
  // Measures the cell size and gives the engine as many rows and columns as fit.
  virtual void resize();
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void layout() override { resize(); }
  void onWindowDestroyed() override;

  // For tests and the owner.
  TerminalScreen* getEngine() const { return engine.get(); }
  int32_t getCellWidth() const { return cellWidth; }
  int32_t getCellHeight() const { return cellHeight; }
  int32_t getScrollPos() const { return scrollPos; }
  bool isHistoryMode() const { return historyMode; }
  TerminalPos getSelectionStart() const { return selStart; }
  TerminalPos getSelectionEnd() const { return selEnd; }
  // The context menu's commands: 1 Copy, 2 Copy Screen, 3 Copy All, 5 Paste.
  void runCommand(int32_t item);
  // The text a command would copy (without touching the clipboard).
  string selectionText() const;
  string screenText();
  string allText() const;

private:
  void measure(DC* dc);
  Font* normalFont();
  Font* boldFont();
  Brush* backgroundBrush(int32_t index);
  COLORREF backgroundColour(int32_t index);
  TerminalPos cellAt(LPARAM lParam) const;
  void invalidateLines(int32_t first, int32_t last);
  void updateScrollRange();
  void scrollToBottom();
  void scrollBy(int32_t lines);
  void onEngineChange(IEvent* event);
  bool onKeyDown(uint32_t key);
  void showContextMenu(LPARAM lParam);
  void onMenuChoice(MenuChoiceEvent* event);
  bool copyToClipboard(const string& text);
  void paste();
  void paint();
  void paintLine(DC* dc, int32_t row, int32_t firstCol, int32_t lastCol, int32_t right);

  Ptr<TerminalScreen> engine;
  Ptr<Font> normal, bold;
  bool normalMade, boldMade;
  Ptr<Brush> brushes[16];
  int32_t cellWidth, cellHeight;
  TerminalPos selStart, selEnd, anchor, currentEnd;
  bool selecting;
  bool historyMode;
  int32_t scrollPos;
  Ptr<EventListener> resizeListener;
  Ptr<PopupMenuHandle> menuHandle;
  int32_t wheelRemainder;
};

// A terminal view in the parent (count 0).
TerminalView* newTerminalView(IBase* parent);
