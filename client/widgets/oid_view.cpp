/*
 * Edits an SNMP identifier as text, or takes it from a MIB node picked in a popup. Both ways work
 * on copy, which the edit is bound to, and value is written only by save. A picked node is turned
 * into a path by walking its parents, then shown by reloading the edit. The caption carries the
 * changed mark for a pick, and isChanged combines it with the edit's own state.
 */
#include "client/widgets/oid_view.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "client/tools/snmp/mib_convertors.h"
#include "client/tools/snmp/mib_node_row.h"
#include "client/tools/snmp/oid.h"
#include "gui/popupchooser.h"
#include "gui/table_cells.h"
#include "model/collection.h"
#include "model/text_convertors.h"
#include "model/types/mib.h"

OidView::OidView(const string& n, vector<uint32_t>* v, Session* s, bool i)
    : CompositeView(n, nullptr), session(s), instance(i), value(v), copy(*v), edit(nullptr), viewId(0) {
  // The same enumeration serves the text convertor, the popup tree and the parent walk; without a
  // session it is empty.
  AMirror* nodes = session ? session->mirrorOf<MibNode>() : nullptr;
  mib = nodes ? static_cast<IEnum*>(nodes) : emptyEnum();
  edit = new EditView(string(), &copy, newSnmpOidConvertor(mib));
  inner = edit;
}

OidView::~OidView() {}

IBase* OidView::createLabel(IBase* parent) {
  caption = static_cast<ViewLabel*>(CompositeView::createLabel(parent));
  // The id returned here names this view in later setState and isChanged calls on the caption.
  if (caption) viewId = caption->addView();
  return caption.get();
}

IBase* OidView::createWidget(IBase* parent, IBase* captionObject) {
  // If createLabel already registered the view, a second addView would hand out another id; the
  // passed caption is used only when there is none yet.
  if (!caption) {
    caption = getViewLabel(captionFor(captionObject));
    if (caption) viewId = caption->addView();
  }
  if (!buttons.create(parent, false)) return buttons.pane.get();
  Ptr<IBase> widget(edit->createWidget(buttons.row, caption.get()));
  buttons.createBar(false);
  buttons.addIcon(SELECT_ITEM, "Select Oid", 2014, makeMemberListener(this, &OidView::onSelectItem));
  return buttons.pane.get();
}

void OidView::setState(LabelState state) {
  if (caption) caption->setState(viewId, state);
}

void OidView::load() {
  copy = *value;
  edit->load();
  setState(LABEL_UNCHANGED);
}

void OidView::save() {
  edit->save();
  *value = copy;
  setState(LABEL_UNCHANGED);
}

void OidView::refresh() {
  // Reloading would overwrite copy and the edit, so pending input keeps its place.
  if (!isChanged()) load();
}

bool OidView::isChanged() { return (caption && caption->isChanged(viewId)) || edit->isChanged(); }

void OidView::onSelectOid() {
  if (!isEnabled() || !edit->isEnabled()) return;
  IWindow* from = buttons.pane ? buttons.pane->getWindow() : nullptr;
  if (!from) return;
  // The nodes with a dense name under their dense parents; a row's id is its node's.
  Ptr<IEnum> tree(newMibNodeRowTree(mib));
  chooser = newPopupChooser(from, tree, makeMemberListener(this, &OidView::onRowChosen),
                            new FieldCell(ZELK_FIELD_OFFSET(MibNodeRow, text), newTextConvertor(0, 0xFFFFFFFFu), true));
}

void OidView::onNodeChosen(BaseObject* node) {
  if (!node) return;
  vector<uint32_t> path;
  uint32_t id = (uint32_t)node->getId();
  // From the chosen node up to a root; a missing ancestor leaves everything as it was.
  for (;;) {
    MibNode* at = static_cast<MibNode*>(mib->find(id));
    if (!at) return;
    // Ancestors go in at the front. For a node 6 under 3 under a root 1 the path grows as {6}, {3,
    // 6}, {1, 3, 6}, and the instance flag makes it {1, 3, 6, 0}.
    path.insert(path.begin(), at->oid);
    if (at->parentID == 0xFFFFFFFFu) break;
    id = at->parentID;
    // A parent chain longer than any identifier is a loop.
    if (path.size() > 4096) return;
  }
  cout << "selected: " << OID(path) << endl;
  if (instance) path.push_back(0);
  // Reached only with a complete path, so the early returns leave copy alone. The mark is set
  // after the edit shows the new path, and value waits for save.
  copy = path;
  edit->load();
  setState(LABEL_CHANGED);
}
