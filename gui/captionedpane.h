// The captioned pane: a heading over one block of a form. A caption on an etched line, an
// optional header widget before the caption (a check box, say), small icon buttons at the
// right end of the line, and one content pane below:
//
//   Ptr<CaptionedPane> rates = newCaptionedPane(form, "Signal");
//   rates->setContent(newFormLayout(rates));
//   rates->addButton(icon, makeMemberListener(this, &Window::onAddRate));
//
// It passes the label column of its content through (interface id 13) and recolours its
// caption through the text-label interface (id 3) like any caption. The counter pane is a
// captioned pane whose minus and plus buttons step a count between a minimum and a
// maximum. GUI thread only.
#pragma once
#include "base/event.h"
#include "gui/formlayout.h"
#include "gui/textview.h"
#include "gui/view.h"

// The event of a pane's button or of a counter step: the pane it comes from.
class PaneSourceEvent : public IEvent {
public:
  explicit PaneSourceEvent(IBase* source) : source(source) {}
  Ptr<IBase> source;
};

class CaptionedPane : public WidgetBase, public ILabelColumn, public ITextLabel {
public:
  explicit CaptionedPane(const string& caption);
  ~CaptionedPane() override;
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  // 1 the window, 3 the text label, 11 the pane, 13 the label column while the content
  // has one.
  void* queryInterface(int id) override;

  // {left, top, right, bottom}; 6, 6, 5, 5 at construction.
  virtual void setMargins(const Rect& margins);
  void setTextColor(COLORREF colour) override;
  // Appends a visible button; the listener hears a PaneSourceEvent when it is clicked.
  virtual void addButton(Icon* icon, EventListener* listener);
  // Out-of-range indexes are ignored.
  virtual void setButtonVisible(int32_t index, bool visible);
  // Each keeps the window the object answers for interface id 1 (the content also its
  // label column); null clears.
  virtual void setHeaderWidget(IBase* widget);
  virtual void setContent(IBase* content);
  virtual void setCaption(const string& caption);
  // ITextLabel: the text is the caption; the background is the system's.
  void setText(const string& text) override { setCaption(text); }
  void setBackground(COLORREF) override {}

  // The content's column plus the left margin and 2; a new width less both (at least 0)
  // goes to the content.
  int32_t getLabelColumnWidth() override;
  void setLabelColumnWidth(int32_t width) override;

  // IWidget.
  void layout() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  void create(IBase* parent);
  const string& getCaption() const { return caption; }
  COLORREF getTextColor() const { return textColor; }
  IWindow* getContent() const { return content.get(); }
  IWindow* getHeaderWidget() const { return header.get(); }
  const Rect& getMargins() const { return margins; }
  // The rectangle of a button in client pixels (empty when hidden or out of range).
  Rect buttonRect(int32_t index);
  int32_t getPressed() const { return pressed; }
  // Header width and height (with the header widget unless told otherwise).
  Size headerSize(bool withWidget);

private:
  struct Button {
    Ptr<Icon> icon;
    Ptr<EventListener> listener;
    bool visible;
  };
  void paint();
  int32_t buttonAt(Point p);
  bool headerWidgetShown();
  // Where the content starts: the left margin and 2, the indent the label column assumes.
  int32_t contentIndent();
  // The content's label column, asked through its window each time (null once it is gone).
  ILabelColumn* contentColumn();

  string caption;
  Rect margins;
  COLORREF textColor;
  Ptr<IWindow> content;
  Ptr<IWindow> header;
  Size headerWidgetSize;
  vector<Button> buttons;
  int32_t pressed;
  bool over;
};

CaptionedPane* newCaptionedPane(IBase* parent, const string& caption);

// A captioned pane with a minus and a plus button and a form layout as its content. The
// buttons are shown while a step is allowed (minus while minimum < count, plus while
// count < maximum); increment and decrement themselves do not check the bounds.
class CounterPane : public IBase {
public:
  CounterPane(IBase* parent, const string& caption);
  ~CounterPane() override;
  // 29 the counter, 28 its caption's ViewLabel (made on first request); the rest is the
  // captioned pane's.
  void* queryInterface(int id) override;

  // Store the bound and update the buttons; the count is left as it is.
  virtual void setMinimum(uint32_t minimum);
  virtual void setMaximum(uint32_t maximum);
  // One step up or down: the zero (or non-zero) events, then the increment (or decrement)
  // events. A decrement at 0 does nothing.
  virtual void increment();
  virtual void decrement();
  // Decrements until the count is 0.
  virtual void reset();
  virtual void setMargins(const Rect& margins);
  virtual FormLayout* getContent();
  virtual Dependee* getIncrementEvents() { return incrementEvents; }
  virtual Dependee* getDecrementEvents() { return decrementEvents; }
  virtual Dependee* getZeroEvents() { return zeroEvents; }
  virtual Dependee* getNonZeroEvents() { return nonZeroEvents; }

  uint32_t getCount() const { return count; }
  CaptionedPane* getPane() const { return pane.get(); }

private:
  class Step;
  void step(int32_t delta);
  void updateButtons();

  Ptr<CaptionedPane> pane;
  Ptr<FormLayout> content;
  uint32_t count, minimum, maximum;
  Ptr<ViewLabel> captionLabel;
  Ptr<Dependee> incrementEvents, decrementEvents, zeroEvents, nonZeroEvents;
  Ptr<Step> minus, plus;
};

CounterPane* newCounterPane(IBase* parent, const string& caption);
