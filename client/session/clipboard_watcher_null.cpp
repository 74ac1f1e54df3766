// The native process clipboard: a text in memory.
#include "client/session/clipboard_watcher.h"

namespace {
Ptr<ClipboardSource>& clipboardSlot() {
  static Ptr<ClipboardSource>* slot = new Ptr<ClipboardSource>;
  return *slot;
}
}  // namespace

ClipboardSource* processClipboard() {
  Ptr<ClipboardSource>& slot = clipboardSlot();
  if (!slot) slot = newMemoryClipboard();
  return slot;
}

void releaseProcessClipboard() { clipboardSlot() = nullptr; }
