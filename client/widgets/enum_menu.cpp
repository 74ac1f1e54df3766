// Menus from enumerations.
#include "client/widgets/enum_menu.h"
#include "base/map.h"
#include "base/ostream.h"
#include "client/draw/image.h"
#include "gui/dib_section.h"
#include <cairo.h>

namespace {

const uint32_t TOP_LEVEL = 0xFFFFFFFFu;
const int32_t PICTURE_SIZE = 16;

// Appends one entry to the menu as createEnumMenu does.
void addEntry(IMenu* menu, IEnum* enumeration, BaseObject* entry) {
  int32_t id = (int32_t)entry->getId();
  string name = enumeration->itemName(entry);
  Ptr<Bitmap> picture(menuPicture(enumeration->itemImage(entry)));
  if (picture)
    menu->addImageItem(id, name.c_str(), picture);
  else
    menu->addItem(id, name.c_str(), enumeration->itemMark(entry));
}

}  // namespace

Bitmap* menuPicture(IImage* image) {
  if (!image) return nullptr;
  void* bits = nullptr;
  HBITMAP handle = createTopDownDibSection(nullptr, PICTURE_SIZE, PICTURE_SIZE, &bits);
  if (!handle) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create_for_data((unsigned char*)bits, CAIRO_FORMAT_ARGB32, PICTURE_SIZE,
                                                                 PICTURE_SIZE, PICTURE_SIZE * 4);
  cairo_t* cr = cairo_create(surface);
  // Opaque on the menu colour, so that menus without alpha show it right.
  COLORREF menu = GetSysColor(COLOR_MENU);
  cairo_set_source_rgb(cr, GetRValue(menu) / 255.0, GetGValue(menu) / 255.0, GetBValue(menu) / 255.0);
  cairo_paint(cr);
  Size natural = image->getSize();
  if (natural.width > 0 && natural.height > 0) image->draw(cr, Size(PICTURE_SIZE, PICTURE_SIZE));
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    cout << "menu picture: cairo failed: " << cairo_status_to_string(cairo_status(cr)) << endl;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return newBitmap(handle);
}

IMenu* createEnumMenu(IEnum* enumeration) {
  IMenu* menu = newMenu();
  if (!menu || !enumeration) return menu;
  for (BaseObject* entry = enumeration->next(nullptr); entry; entry = enumeration->next(entry))
    addEntry(menu, enumeration, entry);
  return menu;
}

IMenu* createTreeEnumMenu(IEnum* enumeration, bool replaceParents) {
  // The root goes to the caller with count 0; every submenu is held by the menu it hangs in.
  IMenu* root = newMenu();
  if (!root) return nullptr;
  root->clear();
  if (!enumeration) return root;
  map<uint32_t, IMenu*> menus;
  menus[TOP_LEVEL] = root;
  for (BaseObject* entry = enumeration->next(nullptr); entry; entry = enumeration->next(entry)) {
    uint32_t p = enumeration->parentId(entry);
    auto found = menus.find(p);
    if (found == menus.end()) {
      BaseObject* parent = enumeration->find(p);
      if (!parent) {
        // A parent the enumeration does not hold: the entry stays at the top level.
        menus[p] = root;
      } else {
        IMenu* submenu = newMenu();
        if (!submenu) break;
        auto holder = menus.find(enumeration->parentId(parent));
        // A parent not placed yet (listed after its children): its submenu goes to the top.
        IMenu* into = holder != menus.end() ? holder->value : root;
        int32_t parentId = (int32_t)p;
        if (replaceParents) into->remove(parentId);
        Ptr<Bitmap> picture(menuPicture(enumeration->itemImage(parent)));
        into->addSubmenu(parentId, enumeration->itemName(parent).c_str(), submenu, picture);
        menus[p] = submenu;
      }
      found = menus.find(p);
    }
    addEntry(found->value, enumeration, entry);
  }
  return root;
}
