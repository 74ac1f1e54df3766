// The paste of a list pane on any clipboard text: the clipboard watcher reads the type of
// the first record (the paste button follows it), and the confirmer turns the records of an
// export into add requests and packs them into transaction containers. A broken export
// pastes nothing and shows its error; otherwise every request carries no command and names
// its type's list when the type has one, and the containers carry exactly the requests, in
// order, each within the container limit unless it holds a single request.
#include "base/globals.h"
#include "base/ostream.h"
#include "base/streambuf.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/confirmer.h"
#include "client/session/transaction.h"
#include "fuzz/fuzz_support.h"
#include "message/string_map.h"
#include "message/vocabulary.h"
#include "model/objectinterface.h"
#include "model/objecttype.h"
#include "model/types/registry.h"
#include "model/xml.h"
#include <cstdint>
#include <cstdlib>

namespace {

class QuietUi : public ConfirmerUi {
public:
  IBase* askYesNo(IWindow*, const string&, const string&, EventListener*) override { return nullptr; }
  void closeQuestion(IBase*) override {}
  void showError(const string&, const string& text) override {
    ++errors;
    lastError = text;
  }
  bool setClipboardText(const string&) override { return false; }
  uint32_t errors = 0;
  string lastError;
};

const uint32_t PASTE_TARGET = 7;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  new BaseGlobals;
  registerObjectTypes();
  fuzzsupport::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x20000) return 0;
  string text(reinterpret_cast<const char*>(data), (uint32_t)size);

  // The watcher over a clipboard that gets the text.
  Ptr<ClipboardSource> clipboard(newMemoryClipboard());
  Ptr<ClipboardWatcher> watcher(new ClipboardWatcher(clipboard));
  clipboard->setText(text);
  string typeName = watcher->getTypeName();
  {
    Ptr<IXmlStore> first(newXmlStoreFromText(text));
    Ptr<StringMap> record;
    bool got = first->next(record);
    bool readable = got && first->errorText().empty();
    if (typeName.length()) {
      if (!readable) abort();
      const string* type = record->find(strview(XML_TYPE_KEY));
      if (!type || !(*type == typeName)) abort();
    }
  }

  // The paste through the confirmer, up to its containers (nothing is sent).
  Ptr<QuietUi> ui(new QuietUi);
  Ptr<Confirmer> confirmer(new Confirmer(nullptr, ui));
  confirmer->begin(nullptr, ConfirmTransaction::Completion());
  Ptr<IXmlStore> store(watcher->openStore());
  confirmer->paste(store, PASTE_TARGET);
  ConfirmTransaction* t = confirmer->getCurrent();
  if (!t || !t->paste || t->pasteTarget != PASTE_TARGET) abort();
  bool broken = !store->errorText().empty();
  if (broken != (ui->errors == 1) || ui->errors > 1) abort();
  if (broken && (!t->messages.empty() || !(ui->lastError == store->errorText()))) abort();
  for (const nv::message& m : t->messages) {
    vector<uint32_t> to = m.getU32Array(nv::SYS_TO);
    // Types kept in a device's tables have no list of their own: no path then.
    if (!to.empty() && (to.size() != 2 || to[0] != 103)) abort();
    if (m.getU32(nv::SYS_CMD, 0xFFFFFFFFu) != 0xFFFFFFFFu) abort();
  }
  confirmer->prepareTexts(t);
  uint32_t next = 0;
  for (const nv::message& c : t->containers) {
    if (c.getU32(nv::SYS_CMD, 0) != CMD_TX_CONTAINER) abort();
    vector<nv::bytes> flats;
    c.findMessageArray(nv::STD_OBJS, flats);
    uint32_t bytes = 0;
    for (const nv::bytes& flat : flats) {
      bool ok = false;
      nv::message m(flat, &ok);
      if (!ok || next >= t->messages.size() || !(m == t->messages[next])) abort();
      ++next;
      bytes += flat.size();
    }
    if (flats.size() > 1 && bytes > TX_CONTAINER_LIMIT - TX_CONTAINER_OVERHEAD) abort();
  }
  if (next != t->messages.size()) abort();
  confirmer = nullptr;
  watcher = nullptr;
  return 0;
}
