// The program's status line: a row of sunken fields, each sized in characters, showing a
// text or a progress bar, with a tool tip for texts that do not fit. The main window and
// most tool windows show one.
//
//   Ptr<StatusBar> status(newStatusBar(frame));
//   status->addField(1);
//   status->setFieldWidth(1, 18);
//   status->setFieldText(1, "connected");
//   status->addProgressField(2, 100);
//   status->setFieldProgress(2, 40);
//
// The last field reaches to the right edge whatever its width. Ids that match no field are
// ignored; every change repaints. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/window.h"

struct StatusField {
  int32_t id;
  uint32_t isProgress;
  string text;
  COLORREF textColor;
  uint32_t progressMax;
  uint32_t progressValue;
  int32_t widthChars;
  Ptr<EventListener> listener;
};

class StatusBar : public WidgetBase {
public:
  explicit StatusBar(IBase* parent);
  ~StatusBar() override;

  // Replaces a field with the id by a new text field at the end: empty, black, 6 characters.
  virtual void addField(int32_t id);
  // The same for a progress field of the maximum, at 0.
  virtual void addProgressField(int32_t id, uint32_t maximum);
  virtual void removeField(int32_t id);
  virtual void clearFields();
  // The client width in characters of "W" of the default GUI font.
  virtual int32_t getWidthInChars();
  virtual void setFieldText(int32_t id, const string& text);
  virtual void setFieldProgress(int32_t id, uint32_t value);
  virtual void setFieldTextColor(int32_t id, COLORREF colour);
  virtual void setFieldWidth(int32_t id, int32_t characters);
  // The listener gets an IMsgEvent {the bar's window, WM_LBUTTONDBLCLK} when the field is
  // double-clicked.
  virtual void setFieldListener(int32_t id, EventListener* listener);
  // Clears the field's listener only when it is that listener.
  virtual void removeFieldListener(int32_t id, EventListener* listener);

  Size getPreferredSize(int32_t width, int32_t height) override;
  IWindow* getToolTip(Point* point) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  uint32_t fieldCount() const { return fields.size(); }
  const StatusField* findField(int32_t id) const;
  // The drawn rectangle of the field at the index (the last one reaching the right edge).
  Rect fieldRect(uint32_t index);
  // The index of the field under a client point, -1 in the margins and outside; with
  // toRightEdge the last field reaches to the right edge.
  int32_t fieldAt(Point point, bool toRightEdge);

private:
  StatusField* field(int32_t id);
  int32_t indexOf(int32_t id) const;
  void paint();
  int32_t charWidth();

  vector<StatusField> fields;
};

// A status bar in a new child window of the parent (count 1: its window holds it).
StatusBar* newStatusBar(IBase* parent);
