// The notes of an object over the test server's demo seed: the notes window ("<name> <type>
// Notes", one per object), its list of the object's notes only (following a note moved to
// another object), a note added there belonging to the object (what the server receives),
// the note's window with its 5000-character limit, and the opener's "Note" row.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/list_pane.h"
#include "client/windows/note_window.h"
#include "client/windows/notes_pane.h"
#include "client/windows/notes_window.h"
#include "client/windows/object_window_opener.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/table.h"
#include "gui/textviews.h"
#include "model/types/device.h"
#include "model/types/records.h"

using namespace panetest;

namespace {

const uint32_t CORE_ROUTER = 2000;
const uint32_t OTHER_DEVICE = 2017;
const uint32_t FAN_NOTE = 1800;

class NotesTest : public PanePeerTest {
protected:
  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    devices = session->mirrorOf<Device>();
    notes = session->mirrorOf<Note>();
    ASSERT_TRUE(devices && notes);
    ASSERT_TRUE(pump([&] { return devices->isSynced() && notes->isSynced(); }));
    session->setObjectOpener(new ObjectWindowOpener(session));
    registerStandardObjectWindows();
  }
  void TearDown() override {
    clearObjectWindowFactories();
    if (session) session->setObjectOpener(nullptr);
    devices = nullptr;
    notes = nullptr;
    PanePeerTest::TearDown();
  }
  WindowManager* windows() { return session->windowManager(); }
  // The notes window of the device, opened the way the panes and the Notes button do.
  NotesWindow* openNotes(uint32_t deviceId) {
    BaseObject* device = devices->find(deviceId);
    if (!device) return nullptr;
    if (windows()->activate(string(NOTES_WINDOW_KIND), (int32_t)deviceId, true)) return nullptr;
    Ptr<NotesWindow> w(newNotesWindow(session, top->getWindow(), device));
    windows()->open(w.get(), string(NOTES_WINDOW_KIND), (int32_t)deviceId, nullptr);
    settle(100);
    return w.get();
  }
  static std::vector<uint32_t> shownIds(NotesPane* pane) {
    Table* table = pane->getTable();
    table->rows->rebuildIfPending();
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < table->rows->shownCount(); ++i) ids.push_back(table->rows->shownAt(i)->id());
    return ids;
  }
  Ptr<AMirror> devices, notes;
};

TEST_F(NotesTest, TheNotesWindowListsTheObjectsNotesOnceAndFollowsAMove) {
  NotesWindow* w = openNotes(CORE_ROUTER);
  ASSERT_TRUE(w);
  Ptr<NotesWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "core-router Device Notes");
  NotesPane* pane = w->getPane();
  ASSERT_TRUE(pane);
  EXPECT_EQ(text(pane->getTitle()), "Notes");
  EXPECT_EQ(pane->getFlags(), 0xEu);
  EXPECT_EQ(shownIds(pane), (std::vector<uint32_t>{FAN_NOTE}));
  // Again: raised, not made anew.
  EXPECT_EQ(openNotes(CORE_ROUTER), nullptr);
  EXPECT_EQ(windows()->size(), 1u);

  // The server moves the note to another device: it leaves this list for that one.
  NotesWindow* other = openNotes(OTHER_DEVICE);
  ASSERT_TRUE(other);
  EXPECT_EQ(shownIds(other->getPane()).size(), 1u);
  control("set 9 1800 objID=2017");
  ASSERT_TRUE(pump([&] { return shownIds(pane).empty(); }));
  EXPECT_TRUE(pump([&] { return shownIds(other->getPane()).size() == 2; }));
}

TEST_F(NotesTest, ANoteAddedThereBelongsToTheObject) {
  NotesWindow* w = openNotes(CORE_ROUTER);
  ASSERT_TRUE(w);
  Ptr<NotesWindow> hold(w);
  // "Add" opens "New Note" (kept as ("Note", -1)).
  w->getPane()->addObject();
  settle(100);
  ASSERT_TRUE(windows()->activate(string("Note"), -1, false));
  bool titled = false;
  for (uint32_t i = 0; i < windows()->size(); ++i)
    if (text(windows()->windowAt(i)->getText()) == "New Note") titled = true;
  EXPECT_TRUE(titled);
  windows()->closeAll();
  w = openNotes(CORE_ROUTER);
  ASSERT_TRUE(w);
  Ptr<NotesWindow> again(w);

  // The window the pane makes for a new note, typed into and confirmed like the operator.
  Ptr<Note> fresh(new Note);
  Ptr<ObjectWindow> note(dynamic_cast<ObjectWindow*>(w->getPane()->createSettingsWindow(new ObjectArray(fresh))));
  ASSERT_TRUE(note);
  EXPECT_EQ(fresh->objID, CORE_ROUTER) << "the owner is set before anything is sent";
  windows()->open(note.get(), string("Note"), -1, nullptr);
  settle(100);
  EditView* textView = dynamic_cast<EditView*>(note->getForm()->getViewGroup()->getViews()[1].get());
  ASSERT_TRUE(textView);
  IWindow* box = textView->getEdit()->getWindow();
  SetForegroundWindow(note->getWindow()->getHandle());
  settle(100);
  click(box, Point(5, 5));
  // A new note is prefilled with the type's name: replaced.
  EXPECT_EQ(text(box->getText()), "Note");
  run("xdotool key End shift+Home Delete");
  run("xdotool type --delay 20 'Check the PSU'");
  ASSERT_TRUE(pump([&] { return textView->isChanged(); }, 5000));
  uint32_t count = notes->size();
  size_t from = received().size();
  ButtonBar* bar = note->getButtons();
  Rect r = bar->itemRect(ObjectWindow::BUTTON_OK);
  click(bar->getWindow(), Point(r.left + r.width() / 2, r.top + r.height() / 2));
  ASSERT_TRUE(pump([&] { return notes->size() == count + 1; }));
  EXPECT_TRUE(pump([&] { return note->isClosed(); }));
  const Received* add = nullptr;
  std::vector<Received> all = received();
  for (size_t i = from; i < all.size(); ++i)
    if (all[i].cmd == std::to_string(nv::CMD_ADDOBJ)) add = &all[i];
  ASSERT_TRUE(add);
  EXPECT_EQ(add->to, "103, 9");
  EXPECT_TRUE(add->has("0x08105208", "2000")) << add->body;
  EXPECT_TRUE(add->has("STD_NAME", "\"Check the PSU\"")) << add->body;
  EXPECT_TRUE(pump([&] { return shownIds(w->getPane()).size() == 2; }));
}

TEST_F(NotesTest, TheNoteWindowCapsTheTextAt5000Characters) {
  BaseObject* note = notes->find(FAN_NOTE);
  ASSERT_TRUE(note);
  session->objectOpener()->openById(notes, FAN_NOTE, nullptr);
  ASSERT_TRUE(windows()->activate(string("Note"), (int32_t)FAN_NOTE, false));
  bool titled = false;
  for (uint32_t i = 0; i < windows()->size(); ++i)
    if (text(windows()->windowAt(i)->getText()) == "Replace the fan - Note") titled = true;
  EXPECT_TRUE(titled) << "titled by the note's text";
  // The views: the time added, read-only, and the text.
  Ptr<Note> copy(new Note);
  copy->id = FAN_NOTE;
  copy->objID = CORE_ROUTER;
  Ptr<NoteWindow> own(new NoteWindow(top->getWindow(), session, notes, new ObjectArray(copy)));
  ASSERT_TRUE(own->getForm());
  const vector<Ptr<View>>& views = own->getForm()->getViewGroup()->getViews();
  ASSERT_EQ(views.size(), 2u);
  EditView* textView = dynamic_cast<EditView*>(views[1].get());
  ASSERT_TRUE(textView);
  EXPECT_FALSE(own->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
  EXPECT_TRUE(own->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  EXPECT_TRUE(own->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
  struct Case {
    uint32_t length;
    bool valid;
  };
  for (const Case& c : {Case{0, true}, Case{5000, true}, Case{5001, false}}) {
    static_cast<Note*>(own->getWorkingCopy())->name = string(std::string(c.length, 'n').c_str());
    own->getForm()->load();
    string errors;
    own->getForm()->getErrorText(errors);
    EXPECT_EQ(errors.empty(), c.valid) << c.length << ": " << text(errors);
  }
  own->close();
}

}  // namespace

namespace {

// The notes window opens at the size its list takes: every column whole (the "Time Added"
// and "Note" widths are the list's own), so the note "Replace the fan" reads whole.
TEST_F(NotesTest, TheNotesWindowOpensWideEnoughForItsColumns) {
  NotesWindow* w = openNotes(CORE_ROUTER);
  ASSERT_TRUE(w);
  Ptr<NotesWindow> hold(w);
  settle(300);
  Table* table = w->getPane()->getTable();
  TableHeader* header = table->rows->header;
  int32_t columns = 0;
  for (uint32_t i = 0; i < header->count(); ++i)
    if (header->column(i)->visible) columns += header->column(i)->width;
  Rect window = w->getWindow()->getRect();
  EXPECT_GE(table->getWindow()->getClientRect().width(), columns)
      << "the window opens " << window.width() << " x " << window.height() << ": the columns take " << columns;
  TableColumn* note = header->column(header->count() - 1);
  EXPECT_EQ(text(note->title), "Note");
  BaseObject* fan = notes->find(FAN_NOTE);
  ASSERT_TRUE(fan);
  EXPECT_EQ(text(note->cell->text(fan)), "Replace the fan");
  EXPECT_LE(table->columnLeft(header->count() - 1) + note->width, table->getWindow()->getClientRect().width());
}

}  // namespace
