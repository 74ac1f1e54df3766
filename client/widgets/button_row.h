// The layout of the composite views of a session (object references, OIDs, images,
// sounds): a border pane holding a row (a flow pane) for an inner view's widget, and a bar
// of icon buttons either on the pane's east side or at the end of the row. Icon items are
// 21 pixels high and carry a tooltip and a picture of the program's resources.
//
//   ButtonRow r;
//   if (!r.create(parent, false)) return nullptr;
//   Ptr<IBase> w(inner->createWidget(r.row, caption));
//   r.createBar(false);
//   r.addIcon(1, "Edit", 2018, makeMemberListener(this, &MyView::onEdit));
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "gui/buttonbar.h"
#include "gui/layout.h"
#include <cstdint>

struct ButtonRow {
  // A border pane (gaps 0) in the parent with the row (gap 0, the last child not
  // stretched) in its centre, or with onTop at its north side; false when the panes
  // cannot be made.
  bool create(IBase* parent, bool onTop);
  // The horizontal bar: in the row (margins 2, 1, 0, 2), else on the pane's east side
  // (margins 2, 0, 0, 0). Made after what the row holds before it.
  void createBar(bool inRow);
  // An icon item whose click goes to the listener; nothing without a bar.
  void addIcon(int32_t id, const char* toolTip, uint32_t iconId, EventListener* listener);
  // Shows the resource picture on an item.
  void setIcon(int32_t id, uint32_t iconId);
  void setEnabled(int32_t id, bool on);
  bool isEnabled(int32_t id);

  Ptr<BorderPane> pane;
  Ptr<FlowPane> row;
  Ptr<ButtonBar> bar;
  Ptr<SubscriptionList> subscriptions;
};

// The icon of a resource id from the process's cache (null before it exists).
Icon* resourceIcon(uint32_t id);
