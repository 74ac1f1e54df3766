// The "Mac Mappings" pane: the IPv4 addresses the server mapped to MAC addresses, by
// address, MAC (with its vendor), the device the mapping was read from and how it was read,
// with a filter by source type and "Refresh" (also F5 and R), which asks the server to
// read the mappings again and does not wait for an answer. The rows' device menu works on
// the address and on the source device. A tab of the devices pane.
//
//   Ptr<IPane> pane = new MacMappingsPane(session, tabControl, nullptr);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"
#include "model/enum.h"

// "sourceType": 0 "none" .. 9 "zib wireless registration", in value order.
extern const MapEntry macSourceTypeChoices[];

class MacMappingsPane : public ListPane {
public:
  enum : int32_t { ITEM_REFRESH_GAP = 500, ITEM_REFRESH = 501 };
  MacMappingsPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Mac Mappings"); }
  uint32_t getFlags() override { return 0; }
  // Command 30 to the Mac Mapping list, without a reply.
  void refresh();

protected:
  void runCommand(int32_t id) override;
};
