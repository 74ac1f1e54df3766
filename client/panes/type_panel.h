// The "Contents" pane: everything the operator can open (the server's lists whose panes
// are listed in the pane registry, then every panel, network map and chart, each under the
// entry of its list), the undo and redo of the server's history, and "Settings", which
// opens the server configuration window. It is the pane of the root list ("Object List")
// and stands at the top left of the main window:
//
//   Ptr<IPane> contents(getPaneRegistry()->createPane(session, area, rootListEntry));
//   contents->setOpenListener(opener);     // a click or double click on a row
//   contents->setDragListener(dragger);    // a row dragged out
//
// A row is opened by a single click when the server configuration's
// "contentsPaneBehavior" is 0, else by a double click; the event carries the row's object
// and no pane. Tool bar: 500 "Undo" and 501 "Redo" (the confirmer's undo and redo; their
// tooltips name the step they would undo or redo, following the "History Action" list),
// 503 "Settings" (enabled while the configuration list holds its object). Row menu: "Open
// Separately" (505) opens the row in a panel window of its own. No panel-cell action is
// offered on its cell. GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class TypePanel : public ListPane {
public:
  enum : int32_t {
    ITEM_UNDO = 500,
    ITEM_REDO = 501,
    ITEM_UNDO_GAP = 502,
    ITEM_SETTINGS_BUTTON = 503,
    ITEM_END_GAP = 504,
    ITEM_OPEN_SEPARATELY = 505,
  };

  TypePanel(Session* session, IWindow* parent);
  ~TypePanel() override;

  // IPane and ListPane.
  string getTitle() override;
  uint32_t getForbiddenCellActions() override { return 0xFFu; }
  uint32_t getFlags() override { return NO_FLAG; }

  // The buttons' handlers and the mirrors' events (public for tests).
  void onUndo(IEvent* event);
  void onRedo(IEvent* event);
  void onSettings(IEvent* event);
  void onLoaded();
  void onHistoryEvent(uint32_t code, void* object);
  void onConfigEvent(uint32_t code, void* object);
  // The row menu (TableMenuBinding's members).
  void fillTableMenu(TableMenuEvent* event);
  void onTableMenuCommand(MenuChoiceEvent* event);

  // "contentsPaneBehavior" of the configuration: 0 single click open, 1 double click
  // open, 2 double click insert top (1 without a configuration).
  uint32_t contentsBehavior();
  bool isLoaded() const { return loaded; }
  AMirror* getHistoryMirror() const { return historyMirror; }
  AMirror* getConfigMirror() const { return configMirror; }

protected:
  // The contents are no list to print.
  bool offersExport() override { return false; }

private:
  void onClick(TableRowEvent* event);
  void onDoubleClick(TableRowEvent* event);
  void onDrag(TableRowEvent* event);
  // Undo and redo from the history list as it stands (ignoring the action being removed).
  void updateUndoRedo(BaseObject* leaving);
  // "Settings" while the configuration list holds an object other than the leaving one.
  void updateSettings(BaseObject* leaving);
  BaseObject* configObject(BaseObject* leaving);

  Ptr<MirrorRefresher> refresher;
  Ptr<IBase> menuSubscriptions;
  Ptr<SubscriptionList> typeSubscriptions;
  Ptr<AMirror> configMirror;
  Ptr<AMirror> historyMirror;
  Ptr<IEnum> choices;
  bool loaded;
};

// The registry's factory for "Object List" (the object is not used: the pane always shows
// the session's contents).
IPane* makeTypePanel(Session* session, IWindow* parent, BaseObject* object);
void registerTypePanel(PaneRegistry* registry);
