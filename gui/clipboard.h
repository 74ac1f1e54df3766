// The Win32 clipboard of the process: the client copies objects as XML text through it,
// pastes text from it, offers files on it, and watches it through the clipboard-viewer
// chain so that Paste commands can follow its contents.
//
//   getClipboard()->setText(xml);                 // other programs read it as text
//   string text = getClipboard()->getText();      // "" when the clipboard holds no text
//   Ptr<IBase> sub = subscribe(getClipboard()->getChangeEvent(), listener);
//
// Texts are UTF-8 in the program and travel as CF_UNICODETEXT beside CF_TEXT, so that
// other programs receive them unchanged. GUI thread only: the clipboard's owner and viewer
// is the shared message window.
#pragma once
#include "base/event.h"
#include "base/files.h"
#include "base/message_window.h"
#include "base/string.h"
#include "base/vector.h"
#include <windows.h>

// The program's registered clipboard formats, registered on first use and kept for the
// process: the 8-byte window handle where a drag started and where it is now, the drop
// effect the source prefers, and the shell's flag of a drag in its own loop.
uint32_t dataSourceFormat();         // "Zelk DataSource"
uint32_t dataTargetFormat();         // "Zelk DataTarget"
uint32_t preferredDropEffectFormat();  // "Preferred DropEffect"
uint32_t inShellDragLoopFormat();    // "InShellDragLoop"

class Clipboard : public IBase {
public:
  Clipboard();
  ~Clipboard() override;

  // Fires (with a null event) whenever the clipboard's contents change.
  virtual Dependee* getChangeEvent();
  // Replaces the clipboard's contents by one block of the format; false when the clipboard
  // cannot be opened or the block cannot be made.
  virtual bool setData(uint32_t format, const void* bytes, uint32_t length);
  // The text as CF_UNICODETEXT and CF_TEXT (the ANSI form).
  virtual bool setText(const string& text);
  // Moves the files into a new temporary directory and offers them there (CF_HDROP); the
  // files live until the clipboard changes again. False when no file could be moved or
  // the clipboard refused them.
  virtual bool setFiles(const vector<string>& paths);
  // The block of the format (owned by the clipboard and valid until it changes), or null.
  virtual HGLOBAL getData(uint32_t format);
  // The text on the clipboard as UTF-8; empty when there is none.
  virtual string getText();
  virtual bool empty();

  // The directory of the files offered last (empty when none).
  string getFileDirectory() const;
  // Joins the clipboard-viewer chain (getClipboard does, once the object is held).
  void joinViewerChain();

private:
  struct Block {
    uint32_t format;
    const void* bytes;
    uint32_t length;
  };
  bool put(const Block* blocks, uint32_t count);
  bool open();
  void onChangeChain(IMsgEvent* event);
  void onDrawClipboard(IMsgEvent* event);

  Ptr<Dependee> changed;
  Ptr<MessageWindow> window;  // the shared message window the chain and ownership use
  HWND nextViewer;
  Ptr<TempDirectory> fileDirectory;
  uint32_t filesSequence;  // the clipboard's sequence number when the files were offered
};

// The process's clipboard, made on first use (and joining the viewer chain then).
Clipboard* getClipboard();
// Leaves the viewer chain and drops the clipboard object; at exit, before the shared
// message window goes.
void releaseClipboard();

// Opens the clipboard for the window, retrying briefly while another process holds it.
bool openClipboardFor(HWND owner);
// Empties the clipboard (opened by the caller) and puts the text there as CF_UNICODETEXT
// and CF_TEXT; false when a block could not be made or placed.
bool putClipboardText(const string& text);
