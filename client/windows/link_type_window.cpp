// The link type's property window.
#include "client/windows/link_type_window.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/template.h"
#include "model/types/netmap.h"

namespace {

// The snmpType value that stands for the "any" entry; withExtraEntry below ties the two together.
const uint32_t ANY = 0xFFFFFFFFu;

}  // namespace

LinkTypeWindow::LinkTypeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, true, true, true) {
  // Every row below edits a field of this working copy, so the rows need it before the form loads.
  LinkType* type = static_cast<LinkType*>(getWorkingCopy());
  Form* form = getForm();
  if (!form) return;
  form->addView(newTextView("Name", &type->name, 1, NO_LIMIT));
  form->addView(newChoiceView("Style", &type->style, getArrayEnum(linkStyleChoices), false));
  form->addView(newNumberView("Thickness", &type->thickness, 10, 1, 100));
  // The "any" entry is added around the fixed interface types, so a link type can be stored
  // without naming one.
  Ptr<IEnum> interfaceTypes(withExtraEntry(getArrayEnum(interfaceTypeChoices), ANY, "any"));
  form->addView(newChoiceView("Snmp Type", &type->snmpType, interfaceTypes, false));
  form->addView(newCheckedU64View("Speed", &type->snmpSpeed), "bps");
  // Loaded last, once every row has been added.
  form->load();
}

ObjectWindow* newLinkTypeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new LinkTypeWindow(parent, session, mirror, objects);
}
