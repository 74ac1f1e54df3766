// Popup menus built from enumerations: one item per entry (its id, its name, its picture
// or its mark as a check), flat or nested by the entries' parent ids.
//
//   Ptr<IMenu> menu(createEnumMenu(getServicePortEnum()));
//   Ptr<IMenu> tree(createTreeEnumMenu(panelContentChoices(session), true));
//   popup = showPopupMenu(tree, makeMemberListener(this, &Cell::onChoice), nullptr, 0);
//
// GUI thread only.
#pragma once
#include "gui/menu.h"
#include "model/enum.h"

class IImage;

// One item per entry in enumeration order: a picture item for an entry with a picture,
// else a text item checked by the entry's mark. Null when no menu could be made.
IMenu* createEnumMenu(IEnum* enumeration);

// Items nested into submenus by the entries' parent ids (0xFFFFFFFF: the top level). A
// parent entry becomes the submenu of its children, listed where the parent sits; with
// replaceParents its own plain item is removed, otherwise it stays beside the submenu.
// Parents are expected before their children; an entry whose parent is not in the
// enumeration goes to the top level, and children listed before their parent get the
// parent's submenu at the top level.
IMenu* createTreeEnumMenu(IEnum* enumeration, bool replaceParents);

// The 16 x 16 menu picture of an image, on the menu colour; null for no image.
Bitmap* menuPicture(IImage* image);
