// The MIB panes.
#include "client/panes/snmp/mib_panes.h"
#include "client/panes/files/files_pane.h"
#include "client/panes/pane_registry.h"
#include "client/panes/rows/mib_texts.h"
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/collection.h"
#include "model/types/mib.h"
#include "gui/tabbedpane.h"

namespace {

// Shows the MIB as three tabs: a tree of nodes, a table of modules and the MIB files. The panes
// take their rows from the session's mirrors and describe each column by a field's offset; three
// cell classes cover what the stock columns do not, namely a name joined with its number, text
// forced onto one line, and ids turned into module names. The makers at the end of the anonymous
// namespace are handed to the registry, where nodes get the whole tab pane and modules only their
// table.
MibNode* nodeOf(BaseObject* o) { return static_cast<MibNode*>(o); }

// "name - number", ordered by the number.
class MibNodeCell : public TextCell {
public:
  MibNodeCell() : TextCell(true) {}
  string text(BaseObject* object) override { return object ? mibNodeText(*nodeOf(object)) : string(); }
  // Orders by the number and not by the text shown, so 9 comes before 10, where a comparison of
  // texts would put "10" first.
  bool less(BaseObject* a, BaseObject* b) override { return nodeOf(a)->oid < nodeOf(b)->oid; }
  // Gives the same order as less, as a plain number; the two must be changed together. A null
  // object gets key 0.
  bool sortKey(BaseObject* object, uint64_t& key) override {
    key = object ? nodeOf(object)->oid : 0;
    return true;
  }
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return ZELK_FIELD_OFFSET(MibNode, oid); }
};

// A text member on one line: line breaks and tabs become blanks.
class OneLineCell : public TextCell {
public:
  // The offset must be that of a string member: text casts the address without any check of the
  // type.
  explicit OneLineCell(int32_t offset) : TextCell(true), offset(offset) {}
  string text(BaseObject* object) override {
    if (!object) return string();
    // Works on a copy, so the object keeps its line breaks.
    string s(*reinterpret_cast<const string*>(reinterpret_cast<const char*>(object) + offset));
    // The pair has to go first. "a\r\nb" becomes "a b"; were the single characters replaced first,
    // it would end up with two blanks.
    s.replaceAll("\r\n", " ");
    s.replaceAll("\n", " ");
    s.replaceAll("\r", " ");
    s.replaceAll("\t", " ");
    return s;
  }
  // Compares the cleaned texts, so the order agrees with what is shown, at the price of building
  // two strings for each comparison.
  bool less(BaseObject* a, BaseObject* b) override { return text(a).compare(text(b)) < 0; }
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return offset; }

private:
  int32_t offset;
};

// The names of the modules of a list of ids.
class ModuleNamesCell : public TextCell {
public:
  // The offset must be that of a vector of uint32_t ids, as text casts to that type unchecked.
  ModuleNamesCell(int32_t offset, IEnum* modules) : TextCell(true), offset(offset), modules(modules) {}
  string text(BaseObject* object) override {
    if (!object) return string();
    return namesOfIds(modules, *reinterpret_cast<const vector<uint32_t>*>(reinterpret_cast<const char*>(object) + offset));
  }
  // Orders by the joined names and not by the ids, so rows follow what the reader sees.
  bool less(BaseObject* a, BaseObject* b) override { return text(a).compare(text(b)) < 0; }
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return offset; }

private:
  int32_t offset;
  // A counted reference, so the cell can go on looking up names for as long as it lives.
  Ptr<IEnum> modules;
};

IPane* makeMibsPane(Session* session, IWindow* parent, BaseObject* list) { return new MibsPane(session, parent, list); }
IPane* makeMibModulesPane(Session* session, IWindow* parent, BaseObject* list) {
  return new MibModulesPane(session, parent, list);
}

}  // namespace

MibNodesPane::MibNodesPane(Session* session, IBase* parent, BaseObject*)
    : ListPane(parent, session, session ? session->mirrorOf<MibNode>() : nullptr, nullptr) {
  buildCommands();
  AMirror* nodes = getMirror();
  if (TableView* view = getTableView()) {
    // The nodes under their parents, with the MIB's pictures.
    Ptr<IEnum> tree(newMibNodeTreeEnum(orEmpty(nodes)));
    // Puts the tree in as the view's source, built over the same mirror that the pane was given.
    // Without a session the mirror is null, which is why it goes through orEmpty.
    view->setSource(tree);
  }
  IEnum* modules = orEmpty(session ? session->mirrorOf<MibModule>() : nullptr);
  addFieldFilter("Module", ZELK_FIELD_OFFSET(MibNode, moduleIDs), modules, true);
  addFieldFilter("Type", ZELK_FIELD_OFFSET(MibNode, type), getArrayEnum(mibTypeChoices), false);
  addFieldFilter("Access", ZELK_FIELD_OFFSET(MibNode, access), getArrayEnum(mibAccessChoices), false);
  addFieldFilter("Status", ZELK_FIELD_OFFSET(MibNode, status), getArrayEnum(mibStatusChoices), false);
  // Hidden at first, since the "Node" column already shows the number beside the name.
  addColumn(newUIntColumn(ZELK_FIELD_OFFSET(MibNode, oid), 10), "Oid", 30, false, false);
  addColumn(new MibNodeCell, "Node", 350, true, false);
  addColumn(newNamedNumberColumn(ZELK_FIELD_OFFSET(MibNode, type), getArrayEnum(mibTypeChoices)), "Type", 80, true, false);
  addColumn(newNamedNumberColumn(ZELK_FIELD_OFFSET(MibNode, access), getArrayEnum(mibAccessChoices)), "Access", 80, true,
            false);
  addColumn(newNamedNumberColumn(ZELK_FIELD_OFFSET(MibNode, status), getArrayEnum(mibStatusChoices)), "Status", 80, true,
            false);
  // Descriptions in MIB files often run over several lines, which a table row has no room for.
  addColumn(new OneLineCell(ZELK_FIELD_OFFSET(MibNode, description)), "Description", 300, true, false);
}

MibModulesPane::MibModulesPane(Session* session, IBase* parent, BaseObject*)
    : ListPane(parent, session, session ? session->mirrorOf<MibModule>() : nullptr, nullptr) {
  buildCommands();
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(MibModule, name)), "Name", 150, true, false);
  // Imports are modules themselves, so the pane's own mirror serves as the lookup for their names.
  addColumn(new ModuleNamesCell(ZELK_FIELD_OFFSET(MibModule, importIDs), orEmpty(getMirror())), "Imports", 300, true,
            false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(MibModule, missingImports)), "Missing Imports", 300, true, false);
}

MibsPane::MibsPane(Session* session, IBase* parent, BaseObject* list) : TabPane(parent) {
  // The list is passed on to both node and module panes, but their constructors leave it unnamed
  // and take their rows from the session.
  addTab("Tree", new MibNodesPane(session, getTabControl(), list));
  addTab("Module", new MibModulesPane(session, getTabControl(), list));
  addTab("File", new FilesPane(session, getTabControl(), nullptr, FILE_KIND_MIB, nullptr));
}

void registerMibPanes(PaneRegistry* registry) {
  registry->registerPane(string("Mib Node"), &makeMibsPane, true);
  registry->registerPane(string("Mib Module"), &makeMibModulesPane, false);
}
