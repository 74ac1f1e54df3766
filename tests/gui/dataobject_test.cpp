// The program's OLE data object under Wine's ole32: format lookup and its answers, medium
// copies, the format enumerator, the private window formats, dropped files, the format dump,
// the rich edit's storage, and the OLE clipboard both ways against the X clipboard (xclip).
#include "base/widestring.h"
#include "gui/clipboard.h"
#include "gui/dataobject.h"
#include "tests/host_tools.h"
#include "toolkit_fixture.h"
#include <shlobj.h>
#include <string>
#include <vector>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;

// A drag source of text rows: puts CF_TEXT, or refuses.
struct TextSource : IBase, TableDragSource {
  // The qualified call reaches IBase's count; an unqualified one would call this override again
  // without end.
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  void* queryInterface(int) override { return nullptr; }
  // Counts the call before looking at the text, so a refused copy is counted too. With empty text
  // nothing goes into data and the false answer tells the caller there is nothing to hand over.
  bool prepare(IBase*, DataObject* data) override {
    ++prepared;
    if (text.empty()) return false;
    // The extra byte carries the terminating zero, which TextTarget::drop needs to read the block
    // as a C string.
    return data->setBytes(CF_TEXT, text.c_str(), (uint32_t)text.size() + 1);
  }
  bool confirmDrop(DataObject*) override {
    ++confirmed;
    return true;
  }
  void finished() override { ++finishedCount; }
  std::string text;
  int prepared = 0, confirmed = 0, finishedCount = 0;
};

// A paste target that takes CF_TEXT.
struct TextTarget : IBase, TableDropTarget {
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  void* queryInterface(int) override { return nullptr; }
  // Keeps the point even when it refuses, so a test can check where a paste claims to be. The
  // answer 0 is a refusal, given when the data has no CF_TEXT or when accept itself is 0.
  uint32_t dragOver(IBase*, IDataObject* data, const Point* p) override {
    points.push_back(*p);
    return dataHasFormat(data, CF_TEXT) ? accept : 0;
  }
  bool drop(IBase*, IDataObject* data, const Point*) override {
    STGMEDIUM medium;
    if (!dataGetMedium(data, CF_TEXT, &medium)) return false;
    // The text is copied into dropped while the block is locked; the pointer may not be used after
    // the unlock and the release below.
    dropped = (const char*)GlobalLock(medium.hGlobal);
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return true;
  }
  void leave(IBase*, IDataObject*) override {}
  uint32_t accept = 1;
  std::vector<Point> points;
  std::string dropped;
};

// The caller owns the returned block: it either passes it on through SetData with TRUE or frees it
// with GlobalFree.
HGLOBAL blockOf(const void* bytes, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  memcpy(GlobalLock(h), bytes, n);
  GlobalUnlock(h);
  return h;
}

// GlobalSize may be larger than the size asked for at allocation, so callers compare only a prefix
// of the result. The block stays with its owner.
std::string bytesOf(HGLOBAL h) {
  std::string out((const char*)GlobalLock(h), GlobalSize(h));
  GlobalUnlock(h);
  return out;
}

class DataObjectTest : public Fixture {};

TEST_F(DataObjectTest, LookupAnswersAndMediumCopies) {
  Ptr<TextSource> source(new TextSource);
  DataObject* data = newDataObject(source);
  FORMATETC text = standardFormat(CF_TEXT);
  EXPECT_EQ(data->QueryGetData(&text), E_NOTIMPL) << "empty";
  STGMEDIUM medium = {TYMED_HGLOBAL, {nullptr}, nullptr};
  medium.hGlobal = blockOf("abc", 4);
  // TRUE hands the block to the data object, so the test must not free it. Below, medium.hGlobal
  // serves only to compare handles.
  ASSERT_EQ(data->SetData(&text, &medium, TRUE), S_OK);
  EXPECT_EQ(data->QueryGetData(&text), S_OK);
  FORMATETC asStream = text;
  // The format is present but in another medium, hence DV_E_TYMED; a format that is not found at
  // all answers E_NOTIMPL.
  asStream.tymed = TYMED_ISTREAM;
  EXPECT_EQ(data->QueryGetData(&asStream), DV_E_TYMED);
  FORMATETC both = text;
  both.tymed = TYMED_HGLOBAL | TYMED_ISTREAM;
  EXPECT_EQ(data->QueryGetData(&both), S_OK) << "every TYMED bit of the entry is among the requested";
  FORMATETC other = standardFormat(CF_UNICODETEXT);
  EXPECT_EQ(data->QueryGetData(&other), E_NOTIMPL);
  FORMATETC otherIndex = text;
  // The stored entry has lindex -1, so index 0 counts as a different format and gets E_NOTIMPL,
  // not the medium error.
  otherIndex.lindex = 0;
  EXPECT_EQ(data->QueryGetData(&otherIndex), E_NOTIMPL);
  // GetData hands out a copy of the block.
  STGMEDIUM out;
  ASSERT_EQ(data->GetData(&text, &out), S_OK);
  EXPECT_NE(out.hGlobal, medium.hGlobal);
  EXPECT_EQ(bytesOf(out.hGlobal).substr(0, 4), std::string("abc", 4));
  ReleaseStgMedium(&out);
  EXPECT_EQ(data->GetData(&asStream, &out), DV_E_TYMED);
  // SetData without release copies the caller's medium; a present format is replaced.
  STGMEDIUM mine = {TYMED_HGLOBAL, {nullptr}, nullptr};
  mine.hGlobal = blockOf("xyz", 4);
  // With FALSE the object must take its own copy: the block is freed two lines on, and getBytes
  // still finds "xyz" afterwards.
  ASSERT_EQ(data->SetData(&text, &mine, FALSE), S_OK);
  EXPECT_EQ(bytesOf(mine.hGlobal).substr(0, 3), "xyz") << "still the caller's";
  GlobalFree(mine.hGlobal);
  char buffer[4] = {0};
  EXPECT_TRUE(data->getBytes(CF_TEXT, buffer, 4));
  EXPECT_STREQ(buffer, "xyz");
  EXPECT_EQ(data->entryCount(), 1u);
  // The buffer has room for 4 bytes only, so the object has to refuse before it writes anything.
  EXPECT_FALSE(data->getBytes(CF_TEXT, buffer, 400)) << "a block shorter than asked";
  EXPECT_EQ(data->GetDataHere(&text, &out), E_NOTIMPL);
  EXPECT_EQ(data->DAdvise(&text, 0, nullptr, nullptr), E_NOTIMPL);
  // COM identity.
  IUnknown* unknown = nullptr;
  const IID unknownId = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  EXPECT_EQ(data->QueryInterface(unknownId, (void**)&unknown), S_OK);
  // Gives back the reference QueryInterface added; otherwise the final Release below would not
  // return 0.
  unknown->Release();
  IDropTarget* wrong = nullptr;
  EXPECT_EQ(data->QueryInterface(IID_IDropTarget, (void**)&wrong), E_NOINTERFACE);
  EXPECT_EQ(wrong, nullptr);
  EXPECT_EQ(data->QueryInterface(IID_IDataObject, nullptr), E_POINTER);
  // The source hears of the end once, and only when the object had entries.
  EXPECT_EQ(data->Release(), 0u);
  EXPECT_EQ(source->finishedCount, 1);
  // This object never got an entry, so its end leaves the count at 1.
  newDataObject(source)->Release();
  EXPECT_EQ(source->finishedCount, 1);
}

TEST_F(DataObjectTest, FormatEnumerator) {
  DataObject* data = newDataObject(nullptr);
  uint32_t a = 1, b = 2, c = 3;
  // The enumerator is expected to give the entries in the order they are set here: text, source,
  // target.
  data->setBytes(CF_TEXT, &a, 4);
  data->setBytes(dataSourceFormat(), &b, 4);
  data->setBytes(dataTargetFormat(), &c, 4);
  IEnumFORMATETC* e = nullptr;
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, nullptr), E_POINTER);
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &e), S_OK);
  FORMATETC items[5];
  ULONG fetched = 99;
  EXPECT_EQ(e->Next(0, items, &fetched), S_FALSE);
  EXPECT_EQ(e->Next(1, items, nullptr), S_OK) << "one at a time needs no count";
  EXPECT_EQ(items[0].cfFormat, CF_TEXT);
  // The refused call must not move the position: one of three entries has been taken, and the next
  // call still finds two.
  EXPECT_EQ(e->Next(2, items, nullptr), S_FALSE) << "more than one needs the count";
  // S_FALSE with a partial result: five were asked for, two delivered, so only fetched tells how
  // many items are valid.
  EXPECT_EQ(e->Next(5, items, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u) << "two were left";
  EXPECT_EQ(items[0].cfFormat, (CLIPFORMAT)dataSourceFormat());
  EXPECT_EQ(items[1].cfFormat, (CLIPFORMAT)dataTargetFormat());
  EXPECT_EQ(e->Next(1, items, &fetched), S_FALSE) << "at the end";
  EXPECT_EQ(e->Reset(), S_OK);
  // Skipping exactly to the end still succeeds; only the step beyond it answers S_FALSE.
  EXPECT_EQ(e->Skip(3), S_OK);
  EXPECT_EQ(e->Skip(1), S_FALSE);
  e->Reset();
  e->Skip(1);
  IEnumFORMATETC* clone = nullptr;
  EXPECT_EQ(e->Clone(nullptr), E_POINTER);
  ASSERT_EQ(e->Clone(&clone), S_OK);
  EXPECT_EQ(clone->Next(1, items, &fetched), S_OK);
  EXPECT_EQ(items[0].cfFormat, (CLIPFORMAT)dataSourceFormat()) << "the clone starts where the original stood";
  clone->Release();
  e->Release();
  // The dump names the registered formats.
  LogCapture log;
  dumpFormats(data);
  std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  // CF_TEXT is a predefined format without a registered name, so nothing stands between "=" and
  // the number.
  EXPECT_EQ(lines[0], "clipformat= (1), medium=1, lindex=-1, aspect=1");
  // The number of a registered format is given out at run time, so the expected line is built from
  // it.
  EXPECT_EQ(lines[1], "clipformat=Zelk DataSource (" + std::to_string(dataSourceFormat()) + "), medium=1, lindex=-1, aspect=1");
  data->Release();
}

TEST_F(DataObjectTest, WindowFormatsTellADropOnItsSource) {
  IWindow* top = openTop("source", Rect(100, 100, 300, 200));
  ASSERT_TRUE(top);
  DataObject* data = newDataObject(nullptr);
  EXPECT_FALSE(data->isDropOnSource()) << "no formats";
  data->setSourceWindow(top);
  EXPECT_FALSE(data->isDropOnSource()) << "no target yet";
  // A null window is stored as handle 0, which must not count as a match even though the format is
  // now present.
  data->setTargetWindow(nullptr);
  EXPECT_FALSE(data->isDropOnSource()) << "target 0";
  data->setTargetWindow(top);
  EXPECT_TRUE(data->isDropOnSource());
  // Window handles travel as 8-byte integers, whatever the pointer size.
  uint64_t h = 0;
  EXPECT_TRUE(data->getBytes(dataSourceFormat(), &h, 8));
  EXPECT_EQ(h, (uint64_t)(uintptr_t)top->getHandle());
  data->setSourceWindow(nullptr);
  EXPECT_FALSE(data->isDropOnSource()) << "source 0";
  data->Release();
}

TEST_F(DataObjectTest, DroppedFilesFromAnHdrop) {
  // DROPFILES with two wide names.
  std::vector<uint8_t> block(20, 0);
  DROPFILES* header = (DROPFILES*)block.data();
  // Offset of the first name from the start of the block: the names follow the 20-byte header
  // directly.
  header->pFiles = 20;
  header->fWide = TRUE;
  for (const char* name : {"C:\\temp\\a.txt", "C:\\temp\\b \xC3\xA4.txt"}) {
    WideString w(name);
    const uint8_t* p = (const uint8_t*)w.c_str();
    // Each name goes in with its own terminator, two bytes per unit: 13 characters make 28 bytes.
    // The insert may move the vector's storage, so header must not be used from here on.
    block.insert(block.end(), p, p + (w.length() + 1) * 2);
  }
  // One more wide zero, an empty name, ends the list.
  block.push_back(0);
  block.push_back(0);
  DataObject* data = newDataObject(nullptr);
  ASSERT_TRUE(data->setBytes(CF_HDROP, block.data(), (uint32_t)block.size()));
  Ptr<DroppedFiles> files(newDroppedFiles(static_cast<IDataObject*>(data)));
  EXPECT_EQ(files->total(), 2u);
  EXPECT_EQ(files->next(), string("C:\\temp\\a.txt"));
  EXPECT_EQ(files->next(), string("C:\\temp\\b \xC3\xA4.txt"));
  EXPECT_EQ(files->next(), string());
  files = nullptr;
  data->Release();
  Ptr<DroppedFiles> none(newDroppedFiles(static_cast<IDataObject*>(newDataObject(nullptr))));
  EXPECT_EQ(none->total(), 0u);
  EXPECT_EQ(none->next(), string());
  // The cast picks the HDROP overload; a bare nullptr would fit the IDataObject one as well.
  Ptr<DroppedFiles> nullDrop(newDroppedFiles((HDROP) nullptr));
  EXPECT_EQ(nullDrop->total(), 0u);
}

TEST_F(DataObjectTest, RichEditStorageInMemory) {
  RichEditOleCallback* callback = new RichEditOleCallback;
  IStorage* storage = nullptr;
  ASSERT_EQ(callback->GetNewStorage(&storage), S_OK);
  ASSERT_TRUE(storage);
  IStream* stream = nullptr;
  // Creating a stream shows that the storage is usable, not merely non-null.
  EXPECT_EQ(storage->CreateStream(L"x", STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, 0, &stream), S_OK);
  if (stream) stream->Release();
  storage->Release();
  EXPECT_EQ(callback->QueryInsertObject(nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(callback->GetContextMenu(0, nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(callback->Release(), 0u);
}

TEST_F(DataObjectTest, OleClipboardToAndFromTheXClipboard) {
  ZELK_REQUIRE_TOOLS("xclip");
  IWindow* top = openTop("table", Rect(100, 100, 300, 200));
  Ptr<TextSource> source(new TextSource);
  source->text = "<Device name=\"edge-7\"/>";
  ASSERT_TRUE(copyToClipboard(top, source));
  EXPECT_EQ(source->confirmed, 1);
  std::string seen;
  // The X side may not have the text at the first try, so the read is repeated while messages are
  // pumped. seen keeps the last output for the failure message.
  EXPECT_TRUE(pumpUntil([&] { return (seen = toolkit::shell("timeout 5 xclip -o -selection clipboard")) == source->text; },
                        15000))
      << seen;
  // Back through the OLE clipboard into a target.
  Ptr<TextTarget> target(new TextTarget);
  EXPECT_TRUE(pasteFromClipboard(top, target));
  EXPECT_EQ(target->dropped, source->text);
  ASSERT_FALSE(target->points.empty());
  // A paste has no mouse position, so the target is asked with (-1, -1).
  EXPECT_EQ(target->points[0], Point(-1, -1));
  // A target that refuses gets no drop.
  Ptr<TextTarget> refusing(new TextTarget);
  refusing->accept = 0;
  EXPECT_FALSE(pasteFromClipboard(top, refusing));
  EXPECT_TRUE(refusing->dropped.empty());
  // Text put on the X clipboard by another program. Wine's clipboard manager takes a new
  // owner's text into the Windows clipboard once, when the X selection changes hands, and
  // not at all when the clipboard is open just then (a paste holds it open): the operator's
  // paste comes once the clipboard has changed hands, watched without opening it. An owner
  // that answered the manager too late leaves the clipboard without text: another is tried.
  Ptr<TextTarget> second(new TextTarget);
  bool pasted = false;
  // A new sequence number alone could come from this process, so the owner must be another one
  // too. Without an owner window process stays 0, which also passes as foreign.
  auto changedHands = [](DWORD since) {
    DWORD process = 0;
    if (HWND owner = GetClipboardOwner()) GetWindowThreadProcessId(owner, &process);
    return GetClipboardSequenceNumber() != since && process != GetCurrentProcessId();
  };
  for (int attempt = 0; attempt < 6 && !pasted; ++attempt) {
    // Read before xclip starts, so that its takeover cannot be missed.
    DWORD seen = GetClipboardSequenceNumber();
    // A name of its own for each attempt keeps the delayed rm of an earlier one from deleting the
    // file in use.
    std::string file = "/tmp/zelk-oleclip-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
    toolkit::shell("printf 'from outside' > " + file);
    // The 25 seconds outlast the 15 of the wait below, so the owner is still there to answer while
    // the test tries to paste.
    toolkit::later("timeout 25 xclip -quiet -selection clipboard -i " + file + "; rm -f " + file);
    pumpUntil([&] {
      if (!changedHands(seen)) return false;
      // Moves the mark to the present state: after a failed paste the next try waits for another
      // change.
      seen = GetClipboardSequenceNumber();
      pasted = pasteFromClipboard(top, second) && second->dropped == "from outside";
      return pasted;
    }, 15000);
  }
  EXPECT_TRUE(pasted) << second->dropped;
  // Nothing to copy.
  Ptr<TextSource> empty(new TextSource);
  LogCapture log;
  // prepare refuses because the text is empty, so the copy fails and logs the reason.
  EXPECT_FALSE(copyToClipboard(top, empty));
  EXPECT_NE(log.stop().find("nothing to copy!"), std::string::npos);
  OleFlushClipboard();
}

}  // namespace
