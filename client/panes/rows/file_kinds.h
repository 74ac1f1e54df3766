// What the file lists know of the kinds of the server's files ("type" of a File): the
// title of the window that lists one kind, the condition of a kind that keeps the folders
// holding such files at any depth, and the condition of the "All" list, which leaves out
// the kinds an operator has no use for.
//
//   Ptr<ICondition> pictures(newFileKindCondition(files, FILE_KIND_IMAGE));
//   pictures->test(folder);      // true when an image lies somewhere below it
//   fileKindTitle(2)             // "Sounds"
//
// The folders come from the server: a parent chain that loops ends the walk, and each
// folder is looked into once.
#pragma once
#include "base/string.h"
#include <cstdint>

class ICondition;
class IEnum;
class ObjectRelation;

// The window title of a kind: 1 "Images", 2 "Sounds", 3 "Certificates", 6 "Packages",
// 12 "Fonts", any other "Files".
string fileKindTitle(uint32_t kind);
// The kind's name ("image" ...), or its number in decimal for a kind this client does not
// know.
string fileKindName(uint32_t kind);
// A file of the kind, or a folder (kind 11) that holds one below it in the files.
ICondition* newFileKindCondition(IEnum* files, uint32_t kind);
// The relation of the "Type" filter: a file is counted under its own kind; choosing a
// kind keeps its files and the folders that hold them (newFileKindCondition).
ObjectRelation* newFileKindRelation(IEnum* files);
// Files of every kind but "compressed" (7) and "executable" (8).
ICondition* newAllFilesCondition();
