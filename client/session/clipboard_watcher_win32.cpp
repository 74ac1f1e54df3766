// The product's process clipboard: the toolkit's Clipboard (the Win32 clipboard, watched
// through the clipboard-viewer chain).
#include "client/session/clipboard_watcher.h"
#include "gui/clipboard.h"

namespace {

class ToolkitClipboard : public ClipboardSource {
public:
  string getText() override { return getClipboard()->getText(); }
  bool setText(const string& text) override { return getClipboard()->setText(text); }
  EventSource* getChangeEvent() override { return getClipboard()->getChangeEvent(); }
};

Ptr<ClipboardSource>& clipboardSlot() {
  static Ptr<ClipboardSource>* slot = new Ptr<ClipboardSource>;
  return *slot;
}

}  // namespace

ClipboardSource* processClipboard() {
  Ptr<ClipboardSource>& slot = clipboardSlot();
  if (!slot) slot = new ToolkitClipboard;
  return slot;
}

void releaseProcessClipboard() { clipboardSlot() = nullptr; }
