// Tools and functions.
#include "model/types/tool.h"
#include "model/collection.h"
#include "model/marks.h"

ZELK_DEFINE_OBJECT_TYPE(Tool, BaseObject, 4, "Tool", TOOL_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(Function, BaseObject, 57, "Function", FUNCTION_FIELDS)

void ClientTool::getFlags(vector<Ptr<IMark>>& list) {
  if (builtin) list.push_back(Ptr<IMark>(builtinFlag()));
}

uint32_t toolPictureId(uint32_t type) {
  // Indexed by the numbers of toolTypeChoices; the 0 holds the place of kind 2, which has no
  // picture.
  static const uint32_t pictures[] = {2071, 2072, 0, 2074, 2075, 2111, 2112, 2113, 2114, 2106, 2076};
  // The bound also catches the default type 0xFFFFFFFF, which is unsigned and gives 0.
  return type < sizeof pictures / sizeof pictures[0] ? pictures[type] : 0;
}

IImage* ClientTool::getImage() {
  // The resource cache loads each picture once and keeps it.
  uint32_t id = toolPictureId(type);
  // A missing loader gives no picture, just as id 0 does.
  return id && ResourcePictures::image ? ResourcePictures::image(id) : nullptr;
}

void ClientFunction::getFlags(vector<Ptr<IMark>>& list) {
  if (builtin) list.push_back(Ptr<IMark>(builtinFlag()));
}
