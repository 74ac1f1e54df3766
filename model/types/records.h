// Records that only the server writes, and notes: "History Action" (type id 2, key block
// 3) with the history mirror's HistoryActionRow, "Version" (6, block 28), "Log Entry" (73,
// block 18) and "Note" (9, block 21).
#pragma once
#include "model/objecttype.h"
#include "model/types/textforms.h"

// "status": 0 an action that can be undone, 1 one that can be redone.
#define HISTORY_ACTION_FIELDS(F)                                           \
  F(U32, "status", status, 0x100BB8, KIND_DEFAULT, nullptr, FIELD_USER, 0) \
  F(U32, "time",   time,   0x100BB9, KIND_DEFAULT, nullptr, FIELD_USER, 0)

class HistoryAction : public OrderedObject {
  ZELK_OBJECT_CLASS(HistoryAction)
  HISTORY_ACTION_FIELDS(ZELK_DECLARE_FIELD)
  bool isEditable() override { return false; }
};

class HistoryActionRow : public HistoryAction {
public:
  // 'U' "undoable" for status 0, 'R' "redoable" for status 1, nothing otherwise.
  void getFlags(vector<Ptr<IMark>>& list) override;
};

// Its one field has index 1.
#define VERSION_FIELDS(F)                                                  \
  F(String, "arch", arch, 0x106D61, KIND_DEFAULT, nullptr, FIELD_USER, "")

class Version : public BaseObject {
  ZELK_OBJECT_CLASS(Version)
  VERSION_FIELDS(ZELK_DECLARE_FIELD)
  bool isEditable() override { return false; }
};

#define LOG_ENTRY_FIELDS(F)                                         \
  F(U32, "time", time, 0x104650, KIND_DATE, nullptr, FIELD_USER, 0)

class LogEntry : public BaseObject {
  ZELK_OBJECT_CLASS(LogEntry)
  LOG_ENTRY_FIELDS(ZELK_DECLARE_FIELD)
  bool isEditable() override { return false; }
};

#define NOTE_FIELDS(F)                                                                    \
  F(Id,  "objID",     objID,     0x105208, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(U32, "timeAdded", timeAdded, 0x105209, KIND_DATE,    nullptr, FIELD_USER, 0)

class Note : public BaseObject {
  ZELK_OBJECT_CLASS(Note)
  NOTE_FIELDS(ZELK_DECLARE_FIELD)
};
