/*
 * Turns a batch of changes into the words for the operator and into the containers that carry it
 * to the server. makeConfirmTexts() takes its wording from the first operation alone, even if
 * later messages do something else. packContainers() fills containers greedily in message order
 * and addresses each with rootListPath(). The transaction object holds the state of one batch; its
 * constructor only stores the arguments and sets the starting values.
 */
#include "client/session/transaction.h"
#include "base/format.h"
#include "client/session/confirmer.h"
#include "message/vocabulary.h"

namespace {

struct OperationWords {
  const char* capital;
  const char* verb;
  const char* past;
};

OperationWords wordsOf(uint32_t operation) {
  switch (operation) {
    case nv::CMD_SETOBJ: return {"Change", "change", "changed"};
    case nv::CMD_ADDOBJ: return {"Add", "add", "added"};
    case nv::CMD_REMOVEOBJ: return {"Remove", "remove", "removed"};
    case nv::CMD_MOVEOBJ: return {"Move", "move", "moved"};
    // Any other command gets neutral words, such as "Confirm Device Operation" and "1 object of
    // type Device operated".
    default: return {"Operation", "perform operation on", "operated"};
  }
}

}  // namespace

ConfirmTexts makeConfirmTexts(uint32_t firstOperation, const string& typeName, uint32_t count) {
  OperationWords w = wordsOf(firstOperation);
  const char* type = typeName.c_str();
  ConfirmTexts t;
  t.title = formatString("Confirm %s%s %s", count > 1 ? "More Than One " : "", type, w.capital);
  if (count <= 1)
    t.question = formatString("Are you sure you want to %s this %s", w.verb, type);
  else
    t.question = formatString("Are you sure you want to %s these %u %ss", w.verb, count, type);
  t.result = formatString("%u %s %s %s", count, count <= 1 ? "object of type" : "objects of type", type, w.past);
  return t;
}

vector<uint32_t> rootListPath() { return nv::makePath(103, 1, 0xFFFFFFFFu); }

vector<nv::message> packContainers(const vector<nv::message>& messages) {
  vector<nv::message> containers;
  auto newContainer = [&containers]() {
    nv::message c;
    c.setU32Array(nv::SYS_TO, rootListPath());
    c.setU32(nv::SYS_CMD, CMD_TX_CONTAINER);
    containers.push_back(c);
  };
  // Opened before the loop, so an empty list still yields one container, without objects.
  newContainer();
  uint64_t total = TX_CONTAINER_OVERHEAD;
  for (const nv::message& m : messages) {
    nv::bytes flat = m.flat();
    // Messages of 40000 and 30000 bytes: the first brings the total to 41000, the second would
    // make 71000, above 65535, so it opens a new container whose total becomes 31000.
    if (flat.size() + total > TX_CONTAINER_LIMIT) {
      newContainer();
      total = TX_CONTAINER_OVERHEAD;
    }
    containers[containers.size() - 1].addMessage(nv::STD_OBJS, flat);
    total += flat.size();
  }
  return containers;
}

ConfirmTransaction::ConfirmTransaction(Confirmer* c, EventListener* l, const Completion& done)
    : confirmer(c),
      listener(l),
      completion(done),
      quiet(true),
      copy(false),
      paste(false),
      pasteTarget(0xFFFFFFFFu),
      firstOperation(0),
      transactionId(TX_NO_ID),
      finishing(false) {}

ConfirmTransaction::~ConfirmTransaction() {}
