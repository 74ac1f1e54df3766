// How the router panes show their rows: display subclasses that the router mirrors make
// instead of the row types (same type, same fields) to add state marks and text colours,
// and the tree of a router's files.
//
// Each subclass appends its own flags first and then the base ones (the 'X' "disabled"
// flag of a disabled row).
#pragma once
#include "model/collection.h"
#include "model/router/zib_types.h"

// Red text colour (COLORREF) of invalid rows, grey of disabled addresses.
const uint32_t ZIB_COLOR_INVALID = 0x0000FF;
const uint32_t ZIB_COLOR_DISABLED = 0x808080;

// Red when "invalid"; 'D' when "dynamic", 'I' when "invalid".
class ZibArpRow : public ZibArp {
public:
  uint32_t getTextColor() override;
  void getFlags(vector<Ptr<IMark>>& list) override;
};

// Red when "invalid"; 'D' when "dynamic", 'I' when "invalid".
class ZibSimpleQueueRow : public ZibSimpleQueue {
public:
  uint32_t getTextColor() override;
  void getFlags(vector<Ptr<IMark>>& list) override;
};

// Grey when "disabled", else red when "invalid"; 'I' when invalid and not disabled, 'D'
// when "dynamic".
class ZibIpRow : public ZibIp {
public:
  uint32_t getTextColor() override;
  void getFlags(vector<Ptr<IMark>>& list) override;
};

// 'D' when "dynamic".
class ZibInterfaceRow : public ZibInterface {
public:
  void getFlags(vector<Ptr<IMark>>& list) override;
};

// 'D' when "dynamic".
class ZibDhcpLeaseRow : public ZibDhcpLease {
public:
  void getFlags(vector<Ptr<IMark>>& list) override;
};

// 'D' when "dynamic", 'A' when active, then the source: 2 'C', 3 'S', 4 'r', 6 'o', 8 'b'.
class ZibRouteRow : public ZibRoute {
public:
  void getFlags(vector<Ptr<IMark>>& list) override;
};

// The router's files as a tree: the parent of a file is its "container"; its icon and
// picture are 2127 for "type" 1, 2115 for 5 and 2008 otherwise. The mirror of a router's
// file rows answers these three operations through the functions below; the proxy serves
// any enumeration of "Pallix File" rows.
uint32_t zibFileParentId(BaseObject* file);
uint32_t zibFilePicture(BaseObject* file);
HICON zibFileIcon(BaseObject* file);
IImage* zibFileImage(BaseObject* file);

class ZibFileTree : public EnumProxy {
public:
  explicit ZibFileTree(IEnum* files) : EnumProxy(files) {}
  uint32_t parentId(BaseObject* item) override { return zibFileParentId(item); }
  HICON itemIcon(BaseObject* item) override { return zibFileIcon(item); }
  IImage* itemImage(BaseObject* item) override { return zibFileImage(item); }
};
// A new tree over the file rows (count 0).
IEnum* newZibFileTree(IEnum* files);
