// The MIB node's property window.
#include "client/windows/snmp/mib_node_window.h"
#include "client/panes/rows/mib_texts.h"
#include "client/session/session.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/choice_convertors.h"
#include "model/collection.h"
#include "model/list_convertors.h"
#include "model/text_convertors.h"
#include "model/types/mib.h"
#include "model/valuetype.h"

namespace {

// The value ranges: signed decimal pairs.
class RangesConvertor : public IConvertor {
public:
  // The pointer is cast without a check, so this convertor fits only a field that is a vector of
  // uint32_t, as the "Ranges" row passes it.
  void toString(string& out, const void* value) override {
    out = mibRangesText(*static_cast<const vector<uint32_t>*>(value));
  }
};

// The names of a list of ids.
IConvertor* namesOf(IEnum* objects) {
  // Each id is looked up in the given collection, so the same helper names modules and nodes;
  // which names appear depends on the enum passed in.
  return newListConvertor(newU32ValueType(), newSelectionConvertor(objects), false, false, false);
}

}  // namespace

// The first flag makes the window tabbed, and the three false ones leave out "Copy", "Notes" and
// "Remove". Each row is bound to the address of a field in the working copy, and the rows are
// filled together at the end.
MibNodeWindow::MibNodeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, true, false, false, false) {
  MibNode* node = static_cast<MibNode*>(getWorkingCopy());
  Form* form = getForm();
  // Must come before the first row, because the rows take addresses inside the node.
  if (!node || !form) return;
  // Without a session both collections are empty, so the window still opens. The nodes serve four
  // rows: parent, indexes, augments and varbinds.
  IEnum* nodes = orEmpty(session ? session->mirrorOf<MibNode>() : nullptr);
  IEnum* modules = orEmpty(session ? session->mirrorOf<MibModule>() : nullptr);

  form->addTabPage("General", 1);
  form->addView(newTextInfoView("Name", &node->name));
  form->addView(newObjectNameView("Parent", &node->parentID, nodes));
  form->addView(newNumberInfoView("Number", &node->oid, 10));
  form->addView(newInfoView("Modules", &node->moduleIDs, namesOf(modules), 0, 1));
  form->addView(newNamedNumberInfoView("Type", &node->type, getArrayEnum(mibTypeChoices)));
  form->addView(newNamedNumberInfoView("Access", &node->access, getArrayEnum(mibAccessChoices)));
  form->addView(newNamedNumberInfoView("Status", &node->status, getArrayEnum(mibStatusChoices)));
  form->addView(newMultiLineTextInfoView("Description", &node->description, 0, 6));

  form->addTabPage("Advanced", 1);
  form->addView(newTextInfoView("Hint", &node->hint));
  form->addView(newTextInfoView("Unit", &node->unit));
  form->addView(newTextInfoView("Default Value", &node->defaultValue));
  form->addView(newInfoView("Indexes", &node->indexes, namesOf(nodes), 0, 1));
  // No augmented node: a blank.
  Ptr<IEnum> augmented(withExtraEntry(nodes, 0xFFFFFFFFu, " "));
  // An id of 0xFFFFFFFF finds the extra entry and shows a single space; another id is looked up
  // among the nodes.
  form->addView(newObjectNameView("Augments", &node->augments, augmented));
  form->addView(newInfoView("Varbinds", &node->varbinds, namesOf(nodes), 0, 1));
  form->addView(newInfoView("Ranges", &node->ranges, new RangesConvertor, 0, 1));
  form->addView(newInfoView("Enums", &node->enumStrings,
                            newListConvertor(newStringValueType(), newTextConvertor(0, 0xFFFFFFFFu), true, false, false),
                            0, 4));
  // Comes last, so that the rows of both pages are there to be filled.
  form->load();
}

ObjectWindow* newMibNodeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new MibNodeWindow(parent, session, mirror, objects);
}
