// The text form of the File type's local "data" field: importing a File record reads its
// contents. Reading a text only stores it with the object; the file is written when the
// import is carried out (writePendingFileData), and only inside one dedicated directory:
// a name that is absolute, has a drive, a device name, an empty, "." or ".." part, or any
// character Windows does not allow in names is refused.
//
//   ObjectInterface* file = ...;                       // "File": data at offset 0
//   file->add("data", 0, nullptr, KIND_OPAQUE, newFileWriterConvertor(importedFilesDirectory()), FIELD_USER);
//   ... the import reads records (fromString keeps the data with each object) ...
//   for each object the operator confirmed: writePendingFileData(object);
//   otherwise: discardPendingFileData(object);
#pragma once
#include "base/string.h"
#include "model/convertor.h"

class BaseObject;

// The directory imported files go to: "files" in the data directory ("data\files" of the
// program directory, which is the current directory).
string importedFilesDirectory();
// The File object's "data" convertor writing below root.
IConvertor* newFileWriterConvertor(const string& root);

// The relative path (backslash-separated) of a File object: its "fullName" with slashes
// turned into backslashes, or its name; false when it is empty or would leave the
// directory it is placed in.
bool importedFilePath(BaseObject* file, string& relative);
// A text is waiting to be written for the object.
bool hasPendingFileData(BaseObject* file);
// Writes the object's waiting text (a directory for "type" 11): true when written; false,
// with a line to cout, when the name is refused or the write fails. The text is dropped
// either way.
bool writePendingFileData(BaseObject* file);
void discardPendingFileData(BaseObject* file);
