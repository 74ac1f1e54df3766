/*
 * Writes to and reads from the Win32 clipboard and tells listeners when its contents change.
 * Writers open it, empty it, place one block per format and close it; getText copies the text out
 * while it is open. The process-wide object made by getClipboard uses the shared message window
 * both as clipboard owner and as a link in the viewer chain, so its handlers must pass chain
 * messages on. setFiles also keeps a temporary directory alive until the sequence number shows
 * that the contents have changed.
 */
#include "gui/clipboard.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "base/widestring.h"
#include "gui/shell_headers.h"
#include <cstring>

// setFiles copies this header byte by byte in front of the paths and gives its size as their
// offset.
static_assert(sizeof(DROPFILES) == 20, "DROPFILES is 20 bytes");

namespace {

// A slot of 0 means not registered yet, so a failed registration is tried again on the next call.
uint32_t registerFormat(uint32_t& slot, const wchar_t* name) {
  if (!slot) {
    slot = RegisterClipboardFormatW(name);
    if (!slot) {
      string text;
      cout << "ERROR: RegisterClipboardFormatW failed error=" << lastErrorText(text) << endl;
    }
  }
  return slot;
}

uint32_t sourceFormat = 0, targetFormat = 0, effectFormat = 0, loopFormat = 0;

Clipboard* theClipboard = nullptr;

// A movable block holding the bytes; null when it cannot be made.
HGLOBAL makeBlock(const void* bytes, uint32_t length) {
  // At least one byte is requested: a movable block of size 0 comes back discarded and could not
  // be locked.
  HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, length ? length : 1);
  if (!block) return nullptr;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  if (length) memcpy(p, bytes, length);
  GlobalUnlock(block);
  return block;
}

bool placeBlock(uint32_t format, const void* bytes, uint32_t length) {
  HGLOBAL block = makeBlock(bytes, length);
  if (!block) {
    string text;
    cout << "ERROR: GlobalAlloc failed error=" << lastErrorText(text) << endl;
    return false;
  }
  // Once SetClipboardData succeeds the system owns the block, so it is freed here only on failure.
  if (!SetClipboardData(format, block)) {
    string text;
    cout << "ERROR: SetClipboardData failed error=" << lastErrorText(text) << endl;
    GlobalFree(block);
    return false;
  }
  return true;
}

// The file name of a path: the text after the last backslash, a trailing one ignored.
string fileNameOf(const string& path) {
  // For "C:\logs\a.txt" end is 13 and start walks back to 8, which gives "a.txt". "C:\logs\" gives
  // "logs", and a path of backslashes alone gives an empty name, which setFiles skips.
  uint32_t end = path.length();
  while (end > 0 && path[end - 1] == '\\') --end;
  uint32_t start = end;
  while (start > 0 && path[start - 1] != '\\') --start;
  return path.substr(start, end - start);
}

HWND ownerWindow(MessageWindow* w) { return w ? (HWND)w->getWindow() : nullptr; }

}  // namespace

uint32_t dataSourceFormat() { return registerFormat(sourceFormat, L"Zelk DataSource"); }
uint32_t dataTargetFormat() { return registerFormat(targetFormat, L"Zelk DataTarget"); }
uint32_t preferredDropEffectFormat() { return registerFormat(effectFormat, L"Preferred DropEffect"); }
uint32_t inShellDragLoopFormat() { return registerFormat(loopFormat, L"InShellDragLoop"); }

bool openClipboardFor(HWND owner) {
  // Another process (the system's own clipboard bridge included) may hold the clipboard
  // for a moment.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(owner)) return true;
    // Twenty tries with 5 ms pauses block the calling thread for about a tenth of a second before
    // the open is given up.
    Sleep(5);
  }
  string text;
  cout << "ERROR: OpenClipboard failed error=" << lastErrorText(text) << endl;
  return false;
}

bool putClipboardText(const string& text) {
  if (!EmptyClipboard()) return false;
  // The unit count includes the terminator: "ab" takes 3 units, so 6 bytes are placed. An empty
  // text is handled apart as a single 0.
  uint32_t units = text.empty() ? 1 : utf8ToUtf16(text, nullptr);
  if (units == 0xFFFFFFFF) return false;
  vector<wchar16> wide(units);
  wide[0] = 0;
  if (!text.empty()) utf8ToUtf16(text, wide.data());
  bool ok = placeBlock(CF_UNICODETEXT, wide.data(), units * 2);
  string ansi = convertCodePage(text, CODE_PAGE_UTF8, CODE_PAGE_ANSI);
  // placeBlock stands before ok so that the ANSI form is placed even when the Unicode one failed;
  // the result is true only if both went in.
  return placeBlock(CF_TEXT, ansi.c_str(), ansi.length() + 1) && ok;
}

Clipboard::Clipboard() : changed(new Dependee), window(messageWindow), nextViewer(nullptr), filesSequence(0) {
  if (!window) return;
  window->setListener(WM_CHANGECBCHAIN, makeMemberListener(this, &Clipboard::onChangeChain));
  window->setListener(WM_DRAWCLIPBOARD, makeMemberListener(this, &Clipboard::onDrawClipboard));
}

void Clipboard::joinViewerChain() {
  // Joining sends the first WM_DRAWCLIPBOARD at once: the object must already be held.
  if (HWND h = ownerWindow(window)) {
    // SetClipboardViewer returns null both on failure and when no other viewer follows. Clearing
    // the last error first is what tells the two apart.
    SetLastError(0);
    nextViewer = SetClipboardViewer(h);
    if (!nextViewer && GetLastError()) {
      string text;
      cout << "ERROR: SetClipboardViewer failed error=" << lastErrorText(text) << endl;
    }
  }
}

Clipboard::~Clipboard() {
  if (window) {
    // Leaves the chain while the handlers are still installed, and hands over nextViewer so that
    // the viewer before this one can be linked to it.
    if (HWND h = ownerWindow(window)) ChangeClipboardChain(h, nextViewer);
    window->removeListener(WM_CHANGECBCHAIN);
    window->removeListener(WM_DRAWCLIPBOARD);
  }
}

Dependee* Clipboard::getChangeEvent() { return changed; }

bool Clipboard::open() { return openClipboardFor(ownerWindow(window)); }

bool Clipboard::put(const Block* blocks, uint32_t count) {
  if (!open()) return false;
  // Emptying also makes the window that opened the clipboard its owner, so it has to precede
  // placing. The first failing block ends the loop, but the clipboard is closed either way.
  bool ok = EmptyClipboard() != 0;
  for (uint32_t i = 0; ok && i < count; ++i) ok = placeBlock(blocks[i].format, blocks[i].bytes, blocks[i].length);
  CloseClipboard();
  return ok;
}

bool Clipboard::setData(uint32_t format, const void* bytes, uint32_t length) {
  Block block = {format, bytes, length};
  return put(&block, 1);
}

bool Clipboard::setText(const string& text) {
  if (!open()) return false;
  bool ok = putClipboardText(text);
  CloseClipboard();
  return ok;
}

bool Clipboard::setFiles(const vector<string>& paths) {
  Ptr<TempDirectory> directory(new TempDirectory(string("clipboard")));
  vector<string> moved;
  for (const string& path : paths) {
    string name = fileNameOf(path);
    if (name.empty()) continue;
    string target = directory->path();
    target.append(name);
    if (moveFile(path, target)) moved.push_back(target);
  }
  if (moved.empty()) return false;
  // DROPFILES, then every path in UTF-16 with its terminator, then one more 0.
  vector<uint8_t> block;
  DROPFILES header;
  memset(&header, 0, sizeof header);
  // The paths start right after the header, at byte 20. One path of 30 UTF-16 units gives 20 + 62
  // + 2 = 84 bytes in all.
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  const uint8_t* h = (const uint8_t*)&header;
  for (uint32_t i = 0; i < sizeof header; ++i) block.push_back(h[i]);
  for (const string& path : moved) {
    uint32_t units = utf8ToUtf16(path, nullptr);
    if (units == 0xFFFFFFFF) continue;
    vector<wchar16> wide(units);
    utf8ToUtf16(path, wide.data());
    const uint8_t* w = (const uint8_t*)wide.data();
    for (uint32_t i = 0; i < units * 2; ++i) block.push_back(w[i]);
  }
  block.push_back(0);
  block.push_back(0);
  if (!setData(CF_HDROP, block.data(), block.size())) return false;
  // Replaced only after the new offer is in place, so a failed call leaves the directory of an
  // earlier offer held.
  fileDirectory = directory;
  filesSequence = GetClipboardSequenceNumber();
  return true;
}

HGLOBAL Clipboard::getData(uint32_t format) {
  if (!open()) return nullptr;
  HGLOBAL data = GetClipboardData(format);
  CloseClipboard();
  return data;
}

string Clipboard::getText() {
  if (!open()) return string();
  string text;
  if (HGLOBAL unicode = GetClipboardData(CF_UNICODETEXT)) {
    // The block may come from another program and lack a terminator, so its size bounds the scan:
    // in 6 bytes at most 3 units are read.
    SIZE_T size = GlobalSize(unicode);
    if (const wchar16* p = (const wchar16*)GlobalLock(unicode)) {
      uint32_t n = 0;
      while ((SIZE_T)(n + 1) * 2 <= size && p[n]) ++n;
      text = utf16ToUtf8(p, (int)n);
      GlobalUnlock(unicode);
    }
  } else if (HGLOBAL ansi = GetClipboardData(CF_TEXT)) {
    SIZE_T size = GlobalSize(ansi);
    if (const char* p = (const char*)GlobalLock(ansi)) {
      uint32_t n = 0;
      while (n < size && p[n]) ++n;
      text = convertCodePage(string(p, n), CODE_PAGE_ANSI, CODE_PAGE_UTF8);
      GlobalUnlock(ansi);
    }
  }
  CloseClipboard();
  return text;
}

// Clears the clipboard; the result tells whether that worked, not whether it held anything.
bool Clipboard::empty() {
  if (!open()) return false;
  bool ok = EmptyClipboard() != 0;
  CloseClipboard();
  return ok;
}

string Clipboard::getFileDirectory() const { return fileDirectory ? fileDirectory->path() : string(); }

void Clipboard::onChangeChain(IMsgEvent* event) {
  HWND removed = (HWND)event->wordParam, next = (HWND)event->pointerParam;
  // Only the link to the direct neighbour is kept here. If that window leaves, the link skips it;
  // otherwise the message travels on to the viewer it concerns.
  if (removed == nextViewer)
    nextViewer = next;
  else if (nextViewer)
    SendMessageW(nextViewer, WM_CHANGECBCHAIN, (WPARAM)removed, (LPARAM)next);
}

void Clipboard::onDrawClipboard(IMsgEvent* event) {
  // Viewers further down hear of the change only if each one passes it on.
  if (nextViewer) SendMessageW(nextViewer, WM_DRAWCLIPBOARD, (WPARAM)event->wordParam, (LPARAM)event->pointerParam);
  // A listener may release the clipboard object while the event fires, so both it and the event
  // source are held until the end.
  Ptr<Clipboard> hold(this);
  Ptr<Dependee> source = changed;
  source->fire(nullptr);
  // The files offered last go with the next change (the notice of their own placing may
  // arrive after setFiles has returned).
  if (fileDirectory && GetClipboardSequenceNumber() != filesSequence) fileDirectory = nullptr;
}

Clipboard* getClipboard() {
  if (!theClipboard) {
    theClipboard = new Clipboard;
    // The reference must exist before joining: onDrawClipboard takes and drops one of its own
    // during that call, which would otherwise delete the object.
    theClipboard->addRef();
    theClipboard->joinViewerChain();
  }
  return theClipboard;
}

void releaseClipboard() {
  Clipboard* c = theClipboard;
  // Cleared before the release so that nothing running during destruction can reach the dying
  // object through this pointer.
  theClipboard = nullptr;
  if (c) c->release();
}
