// One batch of changes on its way to the server through the Confirmer: the messages added
// (one per object), the texts that describe it to the operator and in the server's history,
// and the command-14 containers that carry the flattened messages when the batch travels
// as a server transaction.
//
// On the wire (replies in brackets):
//   one message:               the message [reply]
//   several, a copy, a paste:  15 [transaction id in 0x1003EF] -> 14 with STD_OBJS, once per
//                              container [reply each] -> 16 with STD_DESCR [reply]; a copy
//                              repeats 16 until the reply's 0x1003F0 is set.
//
//   ConfirmTexts t = makeConfirmTexts(nv::CMD_REMOVEOBJ, "Device", 3);
//   // "Confirm More Than One Device Remove", "Are you sure you want to remove these 3 Devices",
//   // "3 objects of type Device removed"
//   vector<nv::message> containers = packContainers(messages);
#pragma once
#include "base/event.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "message/message.h"
#include "model/file_writer.h"
#include <cstdint>

class Confirmer;

// The commands and keys of server transactions, undo and redo (all on the root list
// [103, 1]).
const uint32_t CMD_TX_UNDO = 10;
const uint32_t CMD_TX_REDO = 11;
const uint32_t CMD_TX_CONTAINER = 14;
const uint32_t CMD_TX_BEGIN = 15;
const uint32_t CMD_TX_FINISH = 16;
const uint32_t TX_ID_KEY = 0x1003EF;          // u32, the server's transaction id
const uint32_t TX_COPY_DONE_KEY = 0x1003F0;   // bool, the last batch of a copy's objects
const uint32_t TX_COPY_KEY = 0x1003F1;        // bool, the finish command of a copy
const uint32_t TX_PASTE_KEY = 0x1003F2;       // bool, the finish command of a paste
const uint32_t TX_PASTE_TARGET_KEY = 0x100411;  // u32, where a paste goes
const uint32_t TX_NO_ID = 0xFFFFFFFFu;
// What one container may carry: its flat messages add up to at most this, less the 1000
// bytes counted for the container itself.
const uint32_t TX_CONTAINER_LIMIT = 0xFFFF;
const uint32_t TX_CONTAINER_OVERHEAD = 1000;

struct ConfirmTexts {
  string title;     // the caption of the question
  string question;  // the question to the operator
  string result;    // the description of the step in the server's history (STD_DESCR)
};

// The texts of a batch of n messages whose first operation is op, about objects of type T.
ConfirmTexts makeConfirmTexts(uint32_t firstOperation, const string& typeName, uint32_t count);

// The command-14 containers {SYS_TO = [103, 1], SYS_CMD = 14, STD_OBJS = flat messages}
// for the messages, in order: a message that would take a container past the limit starts
// the next one, so a single message larger than the limit gets a container of its own
// (leaving the first one empty when it is the first message).
vector<nv::message> packContainers(const vector<nv::message>& messages);

// The root list's path [103, 1].
vector<uint32_t> rootListPath();

class ConfirmTransaction : public IBase {
public:
  typedef function<void(nv::message&)> Completion;

  ConfirmTransaction(Confirmer* confirmer, EventListener* listener, const Completion& completion);
  ~ConfirmTransaction() override;

  // Not counted: the confirmer holds its transactions and outlives them.
  Confirmer* confirmer;
  vector<nv::message> messages;
  vector<nv::message> containers;
  vector<nv::message> results;
  Ptr<EventListener> listener;
  Completion completion;
  bool quiet;
  bool copy;
  bool paste;
  uint32_t pasteTarget;
  uint32_t firstOperation;
  string typeName;
  string title;
  string question;
  string result;
  Ptr<EventListener> answerHandler;
  Ptr<IBase> dialog;
  uint32_t transactionId;
  bool finishing;
  // The contents of the pasted File records: written when the paste is carried out, dropped
  // with the transaction otherwise.
  vector<ImportedContents> files;
};
