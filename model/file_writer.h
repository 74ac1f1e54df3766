// The text form of the File type's local "data" field: importing a File record reads its
// contents. Reading a text only keeps it with the object; whoever carries the import out
// takes it off the object (takeImportedFile) and writes it once the import is done
// (writeImportedFile), and whoever drops the import drops it (discardPendingFileData).
// Files are written only inside one dedicated directory: a name that is absolute, has a
// drive, a device name, an empty, "." or ".." part, or any character Windows does not
// allow in names is refused.
//
//   ObjectInterface* file = ...;                       // "File": data at offset 0
//   file->add("data", 0, nullptr, KIND_OPAQUE, newFileWriterConvertor(importedFilesDirectory()), FIELD_USER);
//   ... the import reads records (fromString keeps the data with each object) ...
//   ImportedContents taken;
//   if (takeImportedFile(object, taken) && !taken.relative.empty()) keep taken with the import;
//   ... once the import is carried out: writeImportedFile(taken);
#pragma once
#include "base/string.h"
#include "model/convertor.h"

class BaseObject;

// The directory imported files go to: "files" in the data directory ("data\files" of the
// program directory, which is the current directory).
string importedFilesDirectory();
// The File object's "data" convertor writing below root.
IConvertor* newFileWriterConvertor(const string& root);

// The contents of one imported File, taken off its object, and where they go.
struct ImportedContents {
  string root;             // the convertor's
  string relative;         // below root (importedFilePath); empty when the name is refused
  bool directory = false;  // "type" 11: the directory alone is made
  string contents;
};

// The relative path (backslash-separated) of a File object: its "fullName" with slashes
// turned into backslashes, or its name; false when it is empty or would leave the
// directory it is placed in.
bool importedFilePath(BaseObject* file, string& relative);
// A text is waiting for the object.
bool hasPendingFileData(BaseObject* file);
// Takes the object's waiting text off it (it waits no more), with the place its name gives
// it (importedFilePath) and its "type": false when none waits. A refused name leaves
// "relative" empty, with a line to cout.
bool takeImportedFile(BaseObject* file, ImportedContents& taken);
void discardPendingFileData(BaseObject* file);
// The objects whose texts wait.
uint32_t pendingFileDataCount();
// Writes an imported file below its root: for a directory, makes it; otherwise makes its
// parent directories and writes the contents as the whole file (binary, truncated). False,
// with a line to cout, when the name was refused, a directory cannot be made or the file
// cannot be written ("cannot write " and the path).
bool writeImportedFile(const ImportedContents& file);
