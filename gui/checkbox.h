// The check box and the radio button of forms and dialogs. The CheckBox is painted by the
// program from four small pictures (box, pressed box, tick, grey tick) and handles mouse
// and keyboard itself; the RadioButton is the native radio button.
//
//   Ptr<CheckBox> box(newCheckBox(pane, "Enabled"));
//   Ptr<IBase> sub = subscribe(box->getEvents(), makeMemberListener(this, &Form::onToggle));
//   // Form::onToggle(IEvent*): the user toggled it; box->isChecked() tells the value.
//
// Space toggles, "+" checks and "-" clears (on the key's release); setChecked fires
// nothing. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/string.h"
#include "gui/textview.h"
#include "gui/window.h"

class CheckBox : public WidgetBase, public ITextLabel {
public:
  CheckBox(IBase* parent, const string& text);
  ~CheckBox() override;

  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  // 1 the window, 3 the text label, 4 the check box itself.
  void* queryInterface(int id) override;

  void setTextColor(COLORREF colour) override;
  virtual void setToolTip(const string& text);
  // Shows the value; fires nothing.
  virtual void setChecked(bool on);
  virtual bool isChecked() { return checked; }
  virtual void enable(bool on);
  virtual bool isEnabled();
  virtual void setCheckIcons(Icon* icon, Icon* disabledIcon);
  // Fired with an ObjectEvent of the box after every change by mouse or keyboard.
  virtual Dependee* getEvents() { return events; }
  // 13 x 13 without text; else the text extent + 20 wide, at least 13 high.
  Size getPreferredSize(int32_t width, int32_t height) override;
  // Stores the text without repainting.
  void setText(const string& text) override;
  // Check boxes keep the system background.
  void setBackground(COLORREF colour) override {}
  IWindow* getToolTip(Point* point) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  const string& getText() const { return text; }
  COLORREF getTextColor() const { return textColor; }
  bool isPressedLook() const { return (mouseDown && hot) || keyDownCount != 0; }
  int32_t heldKeys() const { return keyDownCount; }

private:
  void paint();
  void changed();

  COLORREF textColor;
  string text, toolTip;
  bool checked, mouseDown, hot;
  int32_t keyDownCount;
  Ptr<Icon> checkIcon, disabledCheckIcon;
  Ptr<Dependee> events;
};

class RadioButton : public WidgetBase {
public:
  // The first button of a group carries WS_GROUP.
  RadioButton(IBase* parent, const string& text, bool firstOfGroup);
  ~RadioButton() override;
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  // Answers no id.
  void* queryInterface(int id) override { return nullptr; }

  virtual void setChecked(bool on);
  virtual bool isChecked();
  // WM_COMMAND BN_CLICKED of the button (no reference added).
  virtual Dependee* getClickEvents();
  // Measured once: the check glyph's width + text width + 6, at least the glyph high.
  Size getPreferredSize(int32_t width, int32_t height) override;

private:
  int32_t preferredWidth, preferredHeight;
};

CheckBox* newCheckBox(IBase* parent, const string& text);
RadioButton* newRadioButton(IBase* parent, const string& text, bool firstOfGroup);
