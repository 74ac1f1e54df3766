// Display rows of the router panes and the file tree.
#include "model/router/zib_rows.h"
#include "model/marks.h"

namespace {
// Wrapping the raw mark in a Ptr makes the list hold a counted reference to it.
void add(vector<Ptr<IMark>>& list, IMark* mark) { list.push_back(Ptr<IMark>(mark)); }
}  // namespace

uint32_t ZibArpRow::getTextColor() { return invalid ? ZIB_COLOR_INVALID : ZibArp::getTextColor(); }

// Appends without clearing the list, and the row's own marks go in ahead of those of the base
// class.
void ZibArpRow::getFlags(vector<Ptr<IMark>>& list) {
  if (dynamic) add(list, dynamicFlag());
  if (invalid) add(list, invalidFlag());
  ZibArp::getFlags(list);
}

uint32_t ZibSimpleQueueRow::getTextColor() { return invalid ? ZIB_COLOR_INVALID : ZibSimpleQueue::getTextColor(); }

void ZibSimpleQueueRow::getFlags(vector<Ptr<IMark>>& list) {
  if (dynamic) add(list, dynamicFlag());
  if (invalid) add(list, invalidFlag());
  ZibSimpleQueue::getFlags(list);
}

// Disabled wins over invalid: a row that is both gets ZIB_COLOR_DISABLED, and getFlags likewise
// leaves out its invalid mark.
uint32_t ZibIpRow::getTextColor() {
  if (disabled) return ZIB_COLOR_DISABLED;
  return invalid ? ZIB_COLOR_INVALID : ZibIp::getTextColor();
}

void ZibIpRow::getFlags(vector<Ptr<IMark>>& list) {
  if (invalid && !disabled) add(list, invalidFlag());
  if (dynamic) add(list, dynamicFlag());
  ZibIp::getFlags(list);
}

void ZibInterfaceRow::getFlags(vector<Ptr<IMark>>& list) {
  if (dynamic) add(list, dynamicFlag());
  ZibInterface::getFlags(list);
}

void ZibDhcpLeaseRow::getFlags(vector<Ptr<IMark>>& list) {
  if (dynamic) add(list, dynamicFlag());
  ZibDhcpLease::getFlags(list);
}

void ZibRouteRow::getFlags(vector<Ptr<IMark>>& list) {
  if (dynamic) add(list, dynamicFlag());
  if (active) add(list, activeFlag());
  // At most one origin mark is added; a value without a case, such as 5, adds none and the base
  // marks still follow.
  switch (source) {
    case 2: add(list, connectedFlag()); break;
    case 3: add(list, staticFlag()); break;
    case 4: add(list, ripFlag()); break;
    case 6: add(list, ospfFlag()); break;
    case 8: add(list, bgpFlag()); break;
    default: break;
  }
  ZibRoute::getFlags(list);
}

// ---- file tree -------------------------------------------------------------------------------

namespace {
// Indexed by pictureSlot; the icon and image caches below need the same length.
const uint32_t FILE_PICTURES[] = {2127, 2115, 2008};

// Comparing interface pointers makes the cast below valid, since a type getter keeps returning one
// interface. Null and objects of other types share slot 2.
uint32_t pictureSlot(BaseObject* file) {
  if (!file || file->getInterface() != ZibFile::typeInterface()) return 2;
  uint32_t type = static_cast<ZibFile*>(file)->type;
  // Type 1 gives picture 2127, type 5 gives 2115 and the rest 2008.
  return type == 1 ? 0 : type == 5 ? 1 : 2;
}
}  // namespace

// 0xFFFFFFFF is the id that means no object.
uint32_t zibFileParentId(BaseObject* file) {
  if (!file || file->getInterface() != ZibFile::typeInterface()) return 0xFFFFFFFFu;
  return static_cast<ZibFile*>(file)->container;
}

uint32_t zibFilePicture(BaseObject* file) { return FILE_PICTURES[pictureSlot(file)]; }

// Each picture is asked of the program's pictures once and then kept.
HICON zibFileIcon(BaseObject* file) {
  static HICON icons[3] = {};
  uint32_t slot = pictureSlot(file);
  // A null result is not remembered, so a missing hook or failed load is tried again on the next
  // call.
  if (!icons[slot] && ResourcePictures::icon) icons[slot] = ResourcePictures::icon(FILE_PICTURES[slot]);
  return icons[slot];
}

// The cached pointer is raw and shared by all files of a slot, so the image must outlive later
// calls.
IImage* zibFileImage(BaseObject* file) {
  static IImage* images[3] = {};
  uint32_t slot = pictureSlot(file);
  if (!images[slot] && ResourcePictures::image) images[slot] = ResourcePictures::image(FILE_PICTURES[slot]);
  return images[slot];
}

IEnum* newZibFileTree(IEnum* files) { return new ZibFileTree(files); }
