// The process's watch on the clipboard: whenever the clipboard changes, its text is read as
// an XML export and the type of the first object in it is remembered, so that list panes
// and the map editor can offer "Paste" only for objects of their own type and can open the
// text as an XML store for Confirmer::paste.
//
//   ClipboardWatcher* w = getClipboardWatcher();
//   Ptr<IBase> sub = subscribe(w->getDependee(), makeMemberListener(this, &Pane::onClipboard));
//   if (w->getTypeName() == "Device") ... Ptr<IXmlStore> store(w->openStore()); ...
//
// The clipboard itself is reached through a ClipboardSource: the product's is the process
// clipboard of the GUI toolkit; natively (and in tests) an in-memory one. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/string.h"

class IXmlStore;

// The text side of a clipboard and its change event.
class ClipboardSource : public IBase {
public:
  // The clipboard's text (UTF-8); empty when it holds none or cannot be opened.
  virtual string getText() = 0;
  // Replaces the contents by the text; false when the clipboard refused it.
  virtual bool setText(const string& text) = 0;
  // Fires (with a null event) whenever the contents change.
  virtual EventSource* getChangeEvent() = 0;
};

// A clipboard in memory: setText stores the text and fires the change event. New, count 0.
ClipboardSource* newMemoryClipboard();
// The process's clipboard: the toolkit's (product) or one in memory (native), made on first
// use; no reference added.
ClipboardSource* processClipboard();
// Drops the process's clipboard source (at exit; a later call of processClipboard makes a
// new one).
void releaseProcessClipboard();

class ClipboardWatcher : public IBase {
public:
  // Subscribes to the clipboard's changes and reads it once.
  explicit ClipboardWatcher(ClipboardSource* clipboard);
  ~ClipboardWatcher() override;

  // Fired (null event) when the clipboard got a readable export.
  virtual Dependee* getDependee() { return listeners; }
  // The "sys-type-name-stripped" of the first record on the clipboard ("Device",
  // "NetworkMap"...); empty when the clipboard holds no readable export.
  virtual string getTypeName() { return typeName; }
  // A new store (count 0) over the clipboard's current text.
  virtual IXmlStore* openStore();

  // The clipboard changed (public for tests).
  void onClipboardChanged(IEvent* event);

private:
  Ptr<ClipboardSource> clipboard;
  Ptr<IBase> subscription;
  Ptr<Dependee> listeners;
  string typeName;
};

// The process's watcher over processClipboard(), made on first use; no reference added.
ClipboardWatcher* getClipboardWatcher();
// Drops it (at exit, before the clipboard goes).
void releaseClipboardWatcher();
