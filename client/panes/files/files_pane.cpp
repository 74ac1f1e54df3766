// The files list panes.
#include "client/panes/files/files_pane.h"
#include "client/panes/rows/file_kinds.h"
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "gui/combobox.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/number_convertors.h"
#include "model/types/file.h"
#include "model/types/textforms.h"

namespace {

// Shows the File mirror as a tree of folders, narrowed by a condition fixed at construction.
// FILE_KIND_UNKNOWN stands for all files and brings a "Type" filter and column; another kind
// limits the list to itself. Changes in the mirror reach onFilesChanged(), which starts a timer,
// and refilter() then refreshes the table. PackageFilesPane adds its columns once the base
// constructor has finished.
const uint32_t TYPE_OFFSET = ZELK_FIELD_OFFSET(File, type);

// A cell of the files that are no folders.
class FileOnlyCell : public OptionalCell {
public:
  explicit FileOnlyCell(TableCell* inner) : OptionalCell(TYPE_OFFSET, inner) {}
  // The cast is unchecked, so the rows have to be File objects. Folders show an empty cell instead
  // of a size.
  bool present(BaseObject* object) override {
    return object && static_cast<File*>(object)->type != FILE_KIND_DIRECTORY;
  }
};

}  // namespace

FilesPane::FilesPane(Session* session, IBase* parent, BaseObject* owner, uint32_t k, ICondition* extra)
    : ListPane(parent, session, session ? session->mirrorOf<File>() : nullptr, owner), kind(k) {
  // Holds a condition passed in with no other reference, so it lives through the constructor and
  // is freed at the end if nothing else has taken it.
  Ptr<ICondition> hold(extra);
  buildCommands();
  AMirror* files = getMirror();
  if (TableView* view = getTableView()) {
    // Folders with their files below them.
    Ptr<IEnum> tree(withParentField(orEmpty(files), ZELK_FIELD_OFFSET(File, parentID)));
    view->setSource(tree);
  }
  uint32_t nameOffset = kind == FILE_KIND_PACKAGE ? ZELK_FIELD_OFFSET(File, packageName) : ZELK_FIELD_OFFSET(File, name);
  addColumn(newStringColumn(nameOffset), "Name", 150, true, false);
  if (Table* table = getTable()) table->setPreferredWidth(250);
  Ptr<ICondition> fixed;
  if (kind == FILE_KIND_UNKNOWN) {
    Ptr<CountingEnum> kinds(
        newCountingEnum(orEmpty(files), getArrayEnum(fileTypeChoices), newFileKindRelation(files), newFileKindRelation(files)));
    // Has to stay the first filter added: kindChosen() reads it as filterCombo(0).
    addFilter("Type", kinds);
    addColumn(newNamedNumberColumn(TYPE_OFFSET, getArrayEnum(fileTypeChoices)), "Type", 80, true, false);
    fixed = newAllFilesCondition();
  } else {
    fixed = newFileKindCondition(files, kind);
  }
  Ptr<TableCell> size(newColumn(ZELK_FIELD_OFFSET(File, size), newBytesConvertor(), nullptr, false));
  addColumn(new FileOnlyCell(size), "Size", 80, true, false);
  if (extra) fixed = andCondition(fixed, extra);
  setFilter(fixed);
  // Packages are left out because PackageFilesPane still adds two columns, and then sets the notes
  // column and the sort order itself.
  if (kind != FILE_KIND_PACKAGE) {
    setDefaultSortOrder({2, 1, 1, 1});  // by "Type", then "Name"
    addNotesColumn();
  }
  if (files) filesSubscription = files->subscribe(EnumCallback(this, &FilesPane::onFilesChanged));
}

FilesPane::~FilesPane() {
  // The timer and the subscription both call back into this pane, so they end before the rest of
  // it is torn down.
  refilterTimer = nullptr;
  filesSubscription = nullptr;
}

bool FilesPane::kindChosen() {
  // A pane of one kind is narrowed from the start; one of all files only once the operator picks a
  // type.
  if (kind != FILE_KIND_UNKNOWN) return true;
  ComboBox* type = getTableView() ? getTableView()->filterCombo(0) : nullptr;
  uint32_t chosen = 0xFFFFFFFFu;
  return type && type->getSelected(&chosen) && chosen != 0xFFFFFFFFu;
}

void FilesPane::onFilesChanged(uint32_t, void*) {
  // A waiting timer stands for all changes until it fires: fifty files arriving in one burst cost
  // one refresh. With no kind chosen none is started.
  if (refilterTimer || !kindChosen()) return;
  refilterTimer = new Timer(0, Timer::Callback(this, &FilesPane::refilter));
}

void FilesPane::refilter() {
  Ptr<FilesPane> self(this);
  // Cleared before the refresh, so that a change reported from then on can start a new timer; left
  // set, it would block every later refresh.
  refilterTimer = nullptr;
  if (TableView* view = getTableView()) view->refresh();
}

PackageFilesPane::PackageFilesPane(Session* session, IBase* parent, BaseObject* owner)
    : FilesPane(session, parent, owner, FILE_KIND_PACKAGE, nullptr) {
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(File, packageVersion)), "Version", 70, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(File, packageArch)), "Architecture", 70, true, false);
  addNotesColumn();
  // Columns count from 1 across both constructors: "Name" 1, "Size" 2, "Version" 3, "Architecture"
  // 4. The base adds no "Type" column for packages, which would shift these.
  setDefaultSortOrder({4, 1, 3, 1});  // by "Architecture", then "Version"
}
