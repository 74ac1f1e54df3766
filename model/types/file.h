// Files kept by the server: "File" (type id 5, key block 27, indexes from 1), with the
// file mirror's ClientFile. Every field but "parentID" is server status; "data" travels
// only in XML (the file's contents, written below the data directory on import).
#pragma once
#include "model/objecttype.h"
#include "model/types/textforms.h"

#define FILE_FIELDS(F)                                                                                                                \
  F(String, "fullName",         fullName,         0x106979, KIND_DEFAULT, nullptr,                          FIELD_STATUS, "")         \
  F(Id,     "parentID",         parentID,         0x10697A, KIND_DEFAULT, nullptr,                          FIELD_USER,   0xFFFFFFFF) \
  F(U32,    "type",             type,             0x10697B, KIND_DEFAULT, choiceConvertor(fileTypeChoices), FIELD_STATUS, 0)          \
  F(U32,    "size",             size,             0x10697C, KIND_DEFAULT, nullptr,                          FIELD_STATUS, 0)          \
  F(U32,    "creationTime",     creationTime,     0x10697D, KIND_DATE,    nullptr,                          FIELD_STATUS, 0)          \
  F(U32,    "modificationTime", modificationTime, 0x10697E, KIND_DATE,    nullptr,                          FIELD_STATUS, 0)          \
  F(FileData, "data",           id,               0,        KIND_OPAQUE,  fileDataConvertor(),              FIELD_USER,   0)          \
  F(String, "packageName",      packageName,      0x106980, KIND_DEFAULT, nullptr,                          FIELD_STATUS, "")         \
  F(String, "packageVersion",   packageVersion,   0x106981, KIND_DEFAULT, nullptr,                          FIELD_STATUS, "")         \
  F(String, "packageArch",      packageArch,      0x106982, KIND_DEFAULT, nullptr,                          FIELD_STATUS, "")

class File : public BaseObject {
  ZELK_OBJECT_CLASS(File)
  FILE_FIELDS(ZELK_DECLARE_FIELD)
};

class ClientFile : public File {
public:
  // The icon of the file's "type": 1 image 2133, 2 sound 2131, 3 certificate 2130, 5 log
  // 2047, 6 package 2127, 9 mib 2074, 10 pdf 2129, 11 directory 2115, 12 font 2132, 13 ps
  // 2128; none for the other types.
  HICON getIcon() override;
};
// The icon resource of a file type, or 0 for none.
uint32_t fileIconId(uint32_t type);
