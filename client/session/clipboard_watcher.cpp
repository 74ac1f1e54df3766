/*
 * Reads the clipboard's text as an XML export at each change, keeps the type name of its first
 * record and then tells the listeners. The constructor subscribes and runs the change handler once
 * itself, so text that was there earlier is known too. The process's watcher is made on first use
 * and stays in a slot until it is released.
 */
#include "client/session/clipboard_watcher.h"
#include "base/member_listener.h"
#include "message/string_map.h"
#include "model/xml.h"

namespace {

class MemoryClipboard : public ClipboardSource {
public:
  MemoryClipboard() : changed(new Dependee) {}
  string getText() override { return text; }
  bool setText(const string& t) override {
    text = t;
    // The text is already stored when the event fires, so a handler that calls getText gets the
    // new one.
    Ptr<Dependee> hold(changed);
    hold->fire(nullptr);
    return true;
  }
  EventSource* getChangeEvent() override { return changed; }

private:
  string text;
  Ptr<Dependee> changed;
};

Ptr<ClipboardWatcher>& watcherSlot() {
  // The slot is never deleted, so no static destructor drops the watcher at exit;
  // releaseClipboardWatcher does that.
  static Ptr<ClipboardWatcher>* slot = new Ptr<ClipboardWatcher>;
  return *slot;
}

}  // namespace

ClipboardSource* newMemoryClipboard() { return new MemoryClipboard; }

ClipboardWatcher::ClipboardWatcher(ClipboardSource* c) : clipboard(c), listeners(new Dependee) {
  if (clipboard)
    subscription = subscribe(clipboard->getChangeEvent(), makeMemberListener(this, &ClipboardWatcher::onClipboardChanged));
  onClipboardChanged(nullptr);
}

ClipboardWatcher::~ClipboardWatcher() { subscription = nullptr; }

IXmlStore* ClipboardWatcher::openStore() { return newXmlStoreFromText(clipboard ? clipboard->getText() : string()); }

void ClipboardWatcher::onClipboardChanged(IEvent*) {
  // Cleared first, so that unreadable text leaves an empty name and not the previous one.
  typeName = string();
  if (!clipboard) return;
  Ptr<IXmlStore> store(newXmlStoreFromText(clipboard->getText()));
  Ptr<StringMap> record;
  store->next(record);
  if (!store->errorText().empty()) return;  // no export: nobody is told
  if (record) {
    if (const string* type = record->find(strview(XML_TYPE_KEY))) typeName = *type;
  }
  Ptr<Dependee> hold(listeners);
  hold->fire(nullptr);
}

ClipboardWatcher* getClipboardWatcher() {
  Ptr<ClipboardWatcher>& slot = watcherSlot();
  if (!slot) slot = new ClipboardWatcher(processClipboard());
  return slot;
}

void releaseClipboardWatcher() { watcherSlot() = nullptr; }
