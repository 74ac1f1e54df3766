// Files.
#include "model/types/file.h"
#include "model/collection.h"

// Defines the file type and finds a file's icon in two steps: fileIconId maps the type number to a
// resource id, and getIcon turns that id into a handle.
ZELK_DEFINE_OBJECT_TYPE(File, BaseObject, 5, "File", FILE_FIELDS)

uint32_t fileIconId(uint32_t type) {
  switch (type) {
    case 1: return 2133;   // image
    case 2: return 2131;   // sound
    case 3: return 2130;   // certificate
    case 5: return 2047;   // log
    case 6: return 2127;   // package
    case 9: return 2074;   // mib
    case 10: return 2129;  // pdf
    case 11: return 2115;  // directory
    case 12: return 2132;  // font
    case 13: return 2128;  // ps
    // Types without an icon, such as 4, 7 and 8, give 0, which getIcon takes as none.
    default: return 0;
  }
}

HICON ClientFile::getIcon() {
  uint32_t id = fileIconId(type);
  // ResourcePictures::icon is tested before the call, so while it is null files simply have no
  // icon.
  return id && ResourcePictures::icon ? ResourcePictures::icon(id) : nullptr;
}
