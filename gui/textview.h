// The program's text label. Every caption of a property form, every static text of a
// dialog and many read-only values are TextViews: one line cut with "..." when it is too
// long, or a word-wrapped block. In its framed form the user selects part of the text with
// the mouse and copies it; every text view has a context menu with "Copy" and "Copy All".
//
//   Ptr<TextView> caption(newPlainTextView(form, "Name", false));
//   caption->setTextColor(RGB(0, 0, 255));            // a changed value
//   Ptr<TextView> value(newFramedTextView(pane, address, 18));
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "gui/menu.h"
#include "gui/window.h"

// The text-label interface (interface id 3): text views, check boxes and captioned panes
// answer it, and captions colour themselves through it. The IBase operations come first.
class ITextLabel {
public:
  virtual ~ITextLabel() {}
  virtual void addRef() = 0;
  virtual void release() = 0;
  virtual void* queryInterface(int id) = 0;
  virtual void setText(const string& text) = 0;
  virtual void setTextColor(COLORREF colour) = 0;
  virtual void setBackground(COLORREF colour) = 0;
};

// Flags of the TextView constructor.
const uint32_t TEXTVIEW_MULTILINE = 1;  // a word-wrapped block
const uint32_t TEXTVIEW_FRAMED = 2;     // sunken frame, mouse selection, double clicks

class TextView : public WidgetBase, public ITextLabel {
public:
  // A view in a new canvas window of the parent; widthChars 0 sizes it by its text.
  TextView(IBase* parent, const string& text, uint32_t flags, int32_t widthChars = 0);
  ~TextView() override;

  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  void* queryInterface(int id) override;

  // ITextLabel: the text (re-measured and re-fitted), its colour and the background.
  void setText(const string& text) override;
  void setTextColor(COLORREF colour) override;
  void setBackground(COLORREF colour) override;

  // IWidget.
  Size getPreferredSize(int32_t width, int32_t height) override;
  void layout() override;
  IWindow* getToolTip(Point* point) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  const string& getText() const { return text; }
  // The text as last fitted to the width ("" until fitted).
  const string& getShownText() const { return shown; }
  // The selection as positions in the shown text (UTF-16 units; equal: none).
  int32_t getAnchor() const { return anchor; }
  int32_t getCaret() const { return caret; }
  void setSelection(int32_t anchor, int32_t caret);
  // The shown character under a client x (the rule of mouse selection).
  int32_t charAt(int32_t x);
  // Copies the selection (to the end of the full text when it reaches the end of the shown
  // text) to the clipboard; false when nothing is selected or the clipboard refused.
  bool copySelection();
  // The text copySelection would place.
  string selectedText();

private:
  void paint();
  void fit(int32_t width);
  void showContextMenu();
  void onMenuChoice(MenuChoiceEvent* event);
  // The shown text, fitted to the client width when it has not been fitted yet.
  const string& shownText();

  int32_t cachedWidth, cachedHeight;
  COLORREF textColor, background;
  string text, shown;
  int32_t widthChars;
  bool framed, multiLine;
  bool mouseDown;
  int32_t anchor, caret;
  Ptr<PopupMenuHandle> menuHandle;
};

// A label of one line or a word-wrapped block, without frame.
TextView* newPlainTextView(IBase* parent, const string& text, bool multiLine);
// A framed, selectable single line of widthChars characters.
TextView* newFramedTextView(IBase* parent, const string& text, int32_t widthChars);
