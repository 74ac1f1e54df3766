/*
 * An edit field for code, with buttons that insert variables and OID calls or open the list of
 * functions. The user edits a private copy of the text, and save() writes it to the caller's
 * string. Each insertion starts from a menu or popup, whose choice arrives later through a
 * listener and ends in insertText(). Because the field may have changed in the meantime, the
 * handlers check again that it takes input.
 */
#include "client/widgets/code_editor_field.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "client/tools/snmp/mib_node_row.h"
#include "client/tools/snmp/node_path.h"
#include "client/tools/snmp/snmp_walk_view.h"
#include "client/widgets/core/code_text.h"
#include "client/widgets/enum_menu.h"
#include "client/widgets/view_openers.h"
#include "gui/buttonbar.h"
#include "gui/edit.h"
#include "gui/gdi.h"
#include "gui/layout.h"
#include "gui/popupchooser.h"
#include "gui/table_cells.h"
#include "message/string_map.h"
#include "model/collection.h"
#include "model/objecttype.h"
#include "model/template.h"
#include "model/text_convertors.h"
#include "model/types/mib.h"
#include "model/types/tool.h"

namespace {

const char LOG_PREFIX[] = "CodeEditorField: ";

// The columns and opened branches of the MIB tree popup, shared by every code editor of
// the process.
StringMap::Holder& mibChooserState() {
  static StringMap::Holder state;
  return state;
}

}  // namespace

// The caller's string is read here already, so it must not be null, and it must outlive the field.
// A lookup function takes precedence over the fixed device number; without one, the number is
// wrapped in a function so that later code has one way to ask.
CodeEditorField::CodeEditorField(const string& name, string* v, TemplateContext* c, Session* s, int32_t device,
                                 const function<int32_t()>& lookUp)
    : CompositeView(name, nullptr), context(c), session(s),
      deviceOf(lookUp ? lookUp : function<int32_t()>([device] { return device; })), value(v), copy(*v), edit(nullptr) {
  if (session) mib = session->mirrorOf<MibNode>();
  Ptr<Font> font(createFont(11, false, true, DEFAULT_CHARSET));
  edit = new EditView(string(), &copy, newTextConvertor(0, 0xFFFFFFFFu), 30, 5, 0, false, font.get());
  inner = edit;
}

CodeEditorField::~CodeEditorField() {}

// An unnamed field gets no label at all, not an empty one.
IBase* CodeEditorField::createLabel(IBase* parent) {
  if (name.empty()) return nullptr;
  return CompositeView::createLabel(parent);
}

IBase* CodeEditorField::createWidget(IBase* parent, IBase* captionObject) {
  subscriptions = createSubscriptionList();
  buttons.pane = newBorderPane(parent, 0, 0);
  if (!buttons.pane || !buttons.pane->getWindow()) return buttons.pane.get();
  Ptr<IBase> label(captionFor(captionObject));
  caption = getViewLabel(label.get());
  Ptr<IBase> box(edit->createWidget(buttons.pane, label.get()));
  buttons.pane->setCenter(box);
  buttons.bar = newButtonBar(buttons.pane, false);
  if (!buttons.bar) return buttons.pane.get();
  buttons.bar->setMargins(0, 2, 0, 0);
  buttons.bar->addItem(INSERT_VARIABLE, string("Insert Variable"), nullptr, nullptr, string());
  buttons.bar->setItemArrow(INSERT_VARIABLE, true);
  // Both buttons work on the session's data, so without a session just Insert Variable is offered.
  if (session) {
    buttons.bar->addItem(INSERT_OID, string("Insert Oid"), nullptr, nullptr, string());
    buttons.bar->addItem(FUNCTIONS, string("Functions..."), nullptr, nullptr, string());
  }
  // The loop relies on the three ids being consecutive, with INSERT_VARIABLE first and FUNCTIONS
  // last. Items left out above are skipped by the lookup.
  for (int32_t id = INSERT_VARIABLE; id <= FUNCTIONS; ++id)
    if (buttons.bar->findItem(id))
      subscriptions->add(buttons.bar->getItemEvents(id), makeMemberListener(this, &CodeEditorField::onButton));
  buttons.pane->setSouth(buttons.bar);
  return buttons.pane.get();
}

void CodeEditorField::load() {
  // The copy is refreshed first because the edit view loads from it, not from the caller's string.
  copy = *value;
  edit->load();
}

void CodeEditorField::save() {
  // The edit view writes into the copy, so the caller's string can be assigned only after this.
  edit->save();
  *value = copy;
}

void CodeEditorField::refresh() {
  if (edit->isChanged()) return;  // the user's unsaved text stays
  load();
}

bool CodeEditorField::isChanged() { return edit->isChanged(); }

// True when the field and its edit view are enabled and the edit box has a window, which
// insertText() needs in order to set the text.
bool CodeEditorField::takesInput() {
  EditBox* box = edit->getEdit();
  return isEnabled() && edit->isEnabled() && box && box->getWindow();
}

void CodeEditorField::onButton(ButtonBarEvent* event) {
  switch (event->getId()) {
    case INSERT_VARIABLE: onInsertVariable(event->getPoint()); break;
    case INSERT_OID: onInsertOid(); break;
    case FUNCTIONS: onFunctions(); break;
  }
}

void CodeEditorField::onInsertVariable(Point at) {
  if (!context) return;
  // The menu and its popup are kept in members because the choice arrives after this method has
  // returned.
  variableMenu = createEnumMenu(context);
  if (!variableMenu) return;
  popup = showPopupMenu(variableMenu, makeMemberListener(this, &CodeEditorField::onMenuChoice), &at, 0);
}

void CodeEditorField::onMenuChoice(MenuChoiceEvent* event) { onVariableChosen(event->itemId()); }

void CodeEditorField::onVariableChosen(int32_t id) {
  // Zero and negative ids name no variable. This test must precede the cast, which would turn -1
  // into 4294967295.
  if (id <= 0 || !context) return;
  TemplateVariable* variable = context->get((uint32_t)id);
  if (!variable || !takesInput()) return;
  insertText(variableCode(variable->name));
}

void CodeEditorField::onInsertOid() {
  if (!session || !takesInput()) return;
  IWindow* from = buttons.pane ? buttons.pane->getWindow() : nullptr;
  if (!from) return;
  // The device is asked for at each click, so a lookup function can follow a selection that
  // changes while the field is open.
  int32_t device = deviceOf();
  // With no device there is nothing to walk, so the names come from the MIB tree instead.
  if (device == -1) {
    if (!mib) return;
    // The nodes with a dense name under their dense parents; a row's id is its node's.
    Ptr<IEnum> tree(newMibNodeRowTree(mib));
    chooser = newPopupChooser(from, tree, makeMemberListener(this, &CodeEditorField::onMibRow),
                              new FieldCell(ZELK_FIELD_OFFSET(MibNodeRow, text), newTextConvertor(0, 0xFFFFFFFFu), true),
                              &mibChooserState());
    return;
  }
  // The picker is kept between clicks and replaced when the device differs. For example, clicks
  // for devices 7, 7 and 9 make two pickers.
  if (!picker || pickerDevice != device) {
    picker = new OidPicker(session, (uint32_t)device, -1);
    pickerDevice = device;
  }
  Ptr<IEnum> rows(newWalkTree(picker->treeRows()));
  chooser = newPopupChooser(from, rows, makeMemberListener(this, &CodeEditorField::onWalkRow),
                            new FieldCell(ZELK_FIELD_OFFSET(SnmpWalkNode, text), newTextConvertor(0, 0xFFFFFFFFu), true));
}

void CodeEditorField::onMibNodeChosen(BaseObject* node) {
  if (!node || !takesInput()) return;
  string path;
  // The row's id is also the node's id, so it can be looked up in the mirror directly. A broken
  // chain of parents yields no path, and then nothing is inserted.
  PathResult result = mibNamePath(mib, (uint32_t)node->getId(), path);
  if (result != PATH_OK) {
    cout << LOG_PREFIX << "no identifier for MIB node " << node->getId()
         << (result == PATH_CYCLE ? ": its parents go round in a circle" : ": an ancestor is unknown") << endl;
    return;
  }
  // The tree names an object, not an instance of it. In SNMP the suffix .0 is the instance of a
  // scalar, so a path "a.b" is inserted as "a.b.0".
  path += ".0";
  insertOidCall(path);
}

void CodeEditorField::onWalkRowChosen(BaseObject* row) {
  if (!row || !picker || !takesInput()) return;
  string path;
  // Row ids belong to the picker's own tree, so the picker resolves them. Unlike the MIB branch,
  // this one adds no suffix to the path.
  if (!picker->pathOf((uint32_t)row->getId(), path)) return;
  insertOidCall(path);
}

void CodeEditorField::insertOidCall(const string& identifier) { insertText(oidCallCode(identifier)); }

void CodeEditorField::onFunctions() {
  if (!session) return;
  AMirror* functions = session->mirrorOf<Function>();
  if (!functions) {
    cout << LOG_PREFIX << "the server has no list of functions" << endl;
    return;
  }
  // The panel is found by the id of the mirrored list itself, not by that of a function in it.
  openPanelWindow(session, (uint32_t)functions->getId(), LOG_PREFIX);
}

void CodeEditorField::insertText(const string& text) {
  if (!takesInput()) return;
  EditBox* box = edit->getEdit();
  int32_t start = 0, end = 0;
  // The selection is read before the text is replaced, and the new caret is set afterwards,
  // because its position refers to the new text. Equal start and end positions leave a plain caret
  // with nothing selected.
  box->getSelection(&start, &end);
  string result;
  int32_t caret = 0;
  replaceSelection(box->getText(), start, end, text, result, caret);
  box->getWindow()->setText(result);
  box->setSelection(caret, caret);
  // A multi-line edit box reports no change for text set by the program: the field marks
  // itself changed, as typing would.
  if (ViewLabel* label = edit->getCaption()) label->setState(edit->getViewId(), LABEL_CHANGED);
}

CodeEditorField* newFunctionEditView(const string& caption, string* value, TemplateContext* context) {
  // With no session the field offers variables alone, and the device number is never consulted.
  return new CodeEditorField(caption, value, context, nullptr, -1);
}

CodeEditorField* newFunctionEditView(const string& caption, string* value, TemplateContext* context,
                                     Session* session, int32_t deviceId) {
  return new CodeEditorField(caption, value, context, session, deviceId);
}

CodeEditorField* newFunctionEditView(const string& caption, string* value, TemplateContext* context,
                                     Session* session, const function<int32_t()>& deviceOf) {
  // The -1 has no effect when deviceOf holds a function; an empty one falls back to it, and Insert
  // Oid then shows the MIB tree.
  return new CodeEditorField(caption, value, context, session, -1, deviceOf);
}
