// The kinds of the server's files.
#include "client/panes/rows/file_kinds.h"
#include "base/enum.h"
#include "base/format.h"
#include "client/session/file_operator.h"
#include "model/condition.h"
#include "model/enum.h"
#include "model/objecttype.h"
#include "model/types/file.h"
#include "model/types/textforms.h"

namespace {

// Decides what the file lists show for a kind of file: titles, names and the conditions that pick
// the rows. A kind's condition first compares the file's own type and only for a folder goes on to
// search the list of files. The relation builds that same condition for a chosen kind, but counts
// by own type alone.
const uint32_t TYPE_OFFSET = ZELK_FIELD_OFFSET(File, type);

class FileKindCondition : public ICondition {
public:
  FileKindCondition(IEnum* files, uint32_t kind) : files(files), kind(kind) {}
  bool test(const BaseObject* object) override {
    if (!object) return false;
    const File* file = static_cast<const File*>(object);
    if (file->type == kind) return true;
    // A sound asked for under kind 1 ends here without a search. Asking for the folder kind itself
    // never gets this far, since each folder already matched on its type.
    if (file->type != FILE_KIND_DIRECTORY || !files) return false;
    return carriesId(files, const_cast<BaseObject*>(object), TYPE_OFFSET, kind);
  }

private:
  Ptr<IEnum> files;
  uint32_t kind;
};

class FileKindRelation : public ObjectRelation {
public:
  explicit FileKindRelation(IEnum* files) : files(files) {}
  ICondition* conditionFor(uint32_t kind) override { return new FileKindCondition(files, kind); }
  // Narrower than conditionFor: a folder with sounds in it passes the condition for kind 2, yet is
  // not counted under 2.
  bool holds(const BaseObject* object, uint32_t kind) override {
    return object && static_cast<const File*>(object)->type == kind;
  }

private:
  Ptr<IEnum> files;
};

}  // namespace

string fileKindTitle(uint32_t kind) {
  switch (kind) {
    case FILE_KIND_IMAGE: return string("Images");
    case FILE_KIND_SOUND: return string("Sounds");
    case FILE_KIND_CERTIFICATE: return string("Certificates");
    case FILE_KIND_PACKAGE: return string("Packages");
    case FILE_KIND_FONT: return string("Fonts");
    default: return string("Files");
  }
}

string fileKindName(uint32_t kind) {
  for (const MapEntry* e = fileTypeChoices; e->name; ++e)
    if (e->id == kind) return string(e->name);
  return decimalText(kind);
}

ICondition* newFileKindCondition(IEnum* files, uint32_t kind) { return new FileKindCondition(files, kind); }

ObjectRelation* newFileKindRelation(IEnum* files) { return new FileKindRelation(files); }

ICondition* newAllFilesCondition() {
  // A row of type 7 or 8 makes the inner condition true and is dropped; folders, type 11, stay.
  return notCondition(
      orCondition(fieldEquals(TYPE_OFFSET, FILE_KIND_COMPRESSED), fieldEquals(TYPE_OFFSET, FILE_KIND_EXECUTABLE)));
}
