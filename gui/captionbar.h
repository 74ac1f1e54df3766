// A titled section: an etched line across the top carrying an optional icon and the
// caption, with one content child (the first window added) laid out below it. A click
// completed on the caption strip fires the bar's Dependee.
//
//   Ptr<CaptionBar> bar(newCaptionBar(pane, "Advanced"));
//   Ptr<FormPane> form(newFormPane(bar, ...));          // becomes the content
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/string.h"
#include "gui/layout.h"
#include "gui/window.h"

class CaptionBar : public WidgetBase, public ILabelColumn {
public:
  CaptionBar(IBase* parent, const string& text);
  ~CaptionBar() override;
  // 1 the window; 13 the label column, only while the content has one.
  void* queryInterface(int id) override;

  virtual void setIcon(Icon* icon);
  // Fired with an ObjectEvent of the bar when a click on the caption strip completes.
  virtual Dependee* getEvents() { return events; }
  void onChildAdded(IWindow* child) override;
  void onChildRemoved(IWindow* child) override;
  int32_t getLabelColumnWidth() override;
  void setLabelColumnWidth(int32_t width) override;
  // The content below the caption, over the whole client width.
  void layout() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The caption's size: the text extent of " text " plus 8, by the font's height.
  Size captionSize();
  // Where the etched line runs, below the top of the client rectangle.
  int32_t lineHeight();
  IWindow* getContent() { return content; }

private:
  void paint();

  string text;
  Ptr<IWindow> content;
  ILabelColumn* contentLabelColumn;
  Ptr<Icon> icon;
  Ptr<Dependee> events;
  bool pressed;
};

CaptionBar* newCaptionBar(IBase* parent, const string& text);
