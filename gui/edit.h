// The text-entry controls: EditBox over the native "EDIT" control, RichEdit over
// "RichEdit20W", and AddressEdit, an edit box for IPv4 addresses whose tool tip shows the
// host name of the typed address and whose context menu resolves a typed host name into
// an address. The three share one list of operations, so that views drive any of them.
//
//   Ptr<EditBox> name(newEditBox(form, false, false, false, true, nullptr));
//   name->setColumns(20);
//   Ptr<IBase> sub = subscribe(name->getChangeEvents(), makeMemberListener(this, &View::onEdit));
//
// Escape, and Enter in a box without ES_WANTRETURN, are left to the dialog's keyboard
// handling (its default and cancel buttons). GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "base/string.h"
#include "gui/menu.h"
#include "gui/window.h"

class RichEditOleCallback;
class ToolTip;

// One WM_CHAR of an edit control, fired before the control handles the character.
class CharEvent : public IEvent {
public:
  CharEvent(IBase* s, uint32_t c, uint64_t k) : source(s), character(c), keyData(k) {}
  Ptr<IBase> source;
  uint32_t character;  // wParam
  uint64_t keyData;    // lParam
};

class EditBox : public WidgetBase {
public:
  EditBox(IBase* parent, bool multiLine, bool noWantReturn, bool password, bool clientEdge, Font* font);
  ~EditBox() override;
  // 1 the window, 2 the edit box itself.
  void* queryInterface(int id) override;

  // Sets the text keeping the selection and the first visible line.
  virtual void setTextKeepSelection(const string& text);
  virtual void setBackground(COLORREF colour);
  virtual void reserved() {}
  virtual void setColumns(int32_t n);
  virtual void setLines(int32_t n);
  virtual string getText();
  virtual string getTrimmedText();
  virtual void enable(bool on);
  virtual bool isEnabled();
  virtual void setEditable(bool on);
  virtual bool isEditable();
  virtual void setModified(bool on);
  // (window, WM_COMMAND, EN_CHANGE) and (window, WM_CHAR, 0) of the registry.
  virtual Dependee* getChangeEvents();
  virtual Dependee* getCharEvents();
  virtual void setSelection(int32_t start, int32_t end);
  virtual void getSelection(int32_t* start, int32_t* end);
  virtual void undo();
  virtual void cut();
  virtual void copy();
  virtual void paste();
  virtual void clear();

  COLORREF getBackgroundColor() override;
  COLORREF getWidgetTextColor() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  int32_t getColumns() const { return columns; }
  int32_t getLines() const { return lines; }

protected:
  EditBox();  // for RichEdit: no window made
  // Measures the cached size once (tmHeight x lines + 7 by "W" x columns + 7).
  void measure();
  // Escape and a plain Enter go to the dialog; the rest to the control.
  bool routeKeys(LPARAM lParam, LRESULT* result);

  int32_t columns, lines;
  int32_t cachedWidth, cachedHeight;
  COLORREF background;
};

class RichEdit : public EditBox {
public:
  RichEdit(IBase* parent, bool clientEdge);
  ~RichEdit() override;
  // Does nothing in a rich edit.
  void setModified(bool on) override {}
  Size getPreferredSize(int32_t width, int32_t height) override;

private:
  RichEditOleCallback* oleCallback;
};

class AddressEdit : public EditBox {
public:
  explicit AddressEdit(IBase* parent);
  ~AddressEdit() override;
  // The typed address in dotted form, and its host name once the reverse look-up has
  // answered; null when the text is no address.
  IWindow* getToolTip(Point* point) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void onWindowDestroyed() override;

  // The context menu's command "Lookup Address": resolves the text as a host name.
  void lookupAddress();
  bool isNameLookupRunning() const { return nameLookup != nullptr; }
  bool isAddressLookupRunning() const { return addressLookup != nullptr; }
  ToolTip* getShownToolTip() { return toolTip; }
  // The context menu being shown (null when none), for tests.
  IMenu* getMenu() { return menu; }
  // Runs one command of the context menu (its item ids 1 to 10).
  void runMenuCommand(int32_t id);

private:
  void showContextMenu();
  void onMenuChoice(MenuChoiceEvent* event);
  void onLookupDone(IMsgEvent* event);
  void onToolTipGone(IEvent* event);
  // The private message of the look-ups, bound on first use; -1 when none is free.
  int32_t lookupMessage();
  void cancelLookups();

  // Host entries of the name and the address look-up.
  char nameBuffer[256];
  char addressBuffer[256];
  int32_t messageId;
  Ptr<ToolTip> toolTip;
  HANDLE nameLookup, addressLookup;  // Winsock task handles, null when none runs
  Ptr<IMenu> menu;
  Ptr<IBase> menuHandle;
  Ptr<IWindow> toolTipWindow;
  Ptr<IBase> toolTipSubscription;
};

EditBox* newEditBox(IBase* parent, bool multiLine, bool noWantReturn, bool password, bool clientEdge, Font* font);
RichEdit* newRichEdit(IBase* parent, bool clientEdge);
AddressEdit* newAddressEdit(IBase* parent);
