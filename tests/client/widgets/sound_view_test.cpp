// The sound views over notifications of the test server's demo and wave files (made by sox)
// that the server keeps, played through Wine's audio driver into a private PulseAudio
// server whose null sink is recorded: "Play" disabled until the file has been fetched,
// real clicks that play, pause, resume and stop, the end of a sound returning the buttons
// to their first state, the choice form stopping the sound when another file is chosen,
// "none" for no file, the sound stopped with the view, a file the server cannot deliver,
// and "Sounds".
#include "live_views_fixture.h"  // first: Winsock's headers before the C library's
#include "client/widgets/session_view_factories.h"
#include "gui/sound_player.h"
#include "model/types/file.h"
#include "tests/gui/pulse_server.h"
#include <sys/stat.h>

namespace sound_view_test {

using namespace liveviews;
using namespace pulsetest;

namespace {

// Runs the sound views against a live server and checks button states, player listeners and the
// streams that reach PulseAudio. One audio server is shared by the whole suite through a static
// pointer, while every test gets its own notification, form and three File records. The server
// must be running before a view first plays, so the suite setup starts it and each test's setup
// refuses to go on if that failed. A typical test sets soundFileID, adds a view, pumps messages
// until the fetch enables Play, and then drives the view by clicks or by onPlay.
class SoundViewTest : public NotificationViewsTest {
protected:
  static void SetUpTestSuite() {
    pulse = new PulseServer;
    // Only the text is kept here; SetUp asserts on it, so a failed start is reported by each test
    // with its reason.
    if (!pulse->start()) problem = pulse->error();
  }
  static void TearDownTestSuite() {
    // The player goes before the audio server it plays into.
    releaseSoundPlayer();
    delete pulse;
    pulse = nullptr;
  }

  AMirror* files = nullptr;
  std::string dataDir;

  void SetUp() override {
    ASSERT_EQ(problem, "") << "the private PulseAudio server";
    NotificationViewsTest::SetUp();
    // A skip or fatal failure in the base setup only returns from that function, so it has to be
    // checked before anything here uses the connection.
    if (IsSkipped() || HasFatalFailure()) return;
    files = loaded<File>();
    ASSERT_TRUE(files);
    dataDir = control("data-dir");
    // The result is ignored because the directory may already exist; if it is really missing, the
    // stat in addTone fails.
    mkdir((dataDir + "/files").c_str(), 0755);
    // Six seconds leave room to pause, resume and stop before the sound ends by itself; the 1.2
    // second file is for waiting until the end.
    addTone(3101, "long.wav", 6, 440);
    addTone(3102, "short.wav", 1.2, 880);
    // A File whose contents the server does not have.
    control("add 5 id=3103 name=lost.wav fullName=lost.wav type=2 size=100");
    // The records reach the client's mirror asynchronously. Without this wait a view could be
    // built before its file is known.
    ASSERT_TRUE(pump([&] { return files->find(3101) && files->find(3102) && files->find(3103); }));
  }
  void TearDown() override {
    // The views are torn down first, while the player they listen to still exists.
    NotificationViewsTest::TearDown();
    releaseSoundPlayer();
  }
  // Writes a mono 16-bit sine wave with sox, then registers it under the id with the size stat
  // reports, so record and file agree. A failed assertion leaves only this helper; SetUp then
  // fails at its wait, since the record was never added.
  void addTone(uint32_t id, const char* name, double seconds, int hertz) {
    std::string path = dataDir + "/files/" + name;
    run("sox -n -r 44100 -c 1 -b 16 '" + path + "' synth " + std::to_string(seconds) + " sine " +
        std::to_string(hertz) + " vol 0.5 2>&1");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    control("add 5 id=" + std::to_string(id) + " name=" + name + " fullName=" + name + " type=2 size=" +
            std::to_string(st.st_size));
  }
  ButtonBarItem* item(SoundView* v, int32_t id) { return v->getButtons()->findItem(id); }
  bool enabled(SoundView* v, int32_t id) { return item(v, id)->enabled; }
  // Compares icon pointers, not pictures, so it relies on resourceIcon giving the same object for
  // the same id.
  bool showsIcon(SoundView* v, uint32_t iconId) { return item(v, SoundView::PLAY_ITEM)->icon.get() == resourceIcon(iconId); }
  // Waits for the file, then plays it.
  void startPlaying(SoundView* v) {
    // Calls onPlay directly, so the tests using it don't depend on the mouse to start. Its
    // assertions return only from here, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(pump([&] { return enabled(v, SoundView::PLAY_ITEM); })) << "the file arrives";
    v->onPlay();
    ASSERT_TRUE(v->isPlaying());
  }
  // Clicks the middle of the item: a rectangle from 10 to 30 is hit at 20. The short settle
  // doesn't prove the click was handled, so callers pump for its effect.
  void clickItem(SoundView* v, int32_t id) {
    ButtonBar* bar = v->getButtons();
    Rect r = bar->itemRect(id);
    formtest::xdoMove(bar->getWindow()->clientToScreen(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
    formtest::xdo("click 1");
    settle(100);
  }

  static PulseServer* pulse;
  static std::string problem;
};

PulseServer* SoundViewTest::pulse = nullptr;
std::string SoundViewTest::problem;

TEST_F(SoundViewTest, PlayPausesResumesAndStopsTheFetchedFile) {
  notification->soundFileID = 3101;
  SoundView* view = newSoundView(session, "Sound", &notification->soundFileID);
  // Layout and load are called by hand further down, so that the next checks see the view before
  // the form has loaded.
  form->addView(view);
  // Fetching has begun: nothing to play yet.
  EXPECT_TRUE(view->isFetching());
  EXPECT_FALSE(enabled(view, SoundView::PLAY_ITEM));
  EXPECT_FALSE(enabled(view, SoundView::STOP_ITEM));
  top->getWindow()->layout();
  form->load();
  ASSERT_TRUE(pump([&] { return enabled(view, SoundView::PLAY_ITEM); })) << "the file arrives";
  EXPECT_FALSE(enabled(view, SoundView::STOP_ITEM));
  EXPECT_TRUE(showsIcon(view, 2068));
  EXPECT_FALSE(view->isChanged());
  EXPECT_TRUE(view->isValid());

  // Recording starts before the click, so the beginning of the tone isn't missed.
  PulseRecorder recorder(*pulse);
  clickItem(view, SoundView::PLAY_ITEM);
  ASSERT_TRUE(pump([&] { return view->isPlaying(); }, 3000));
  EXPECT_TRUE(enabled(view, SoundView::STOP_ITEM));
  EXPECT_TRUE(showsIcon(view, 2069)) << "Play shows pause";
  // The tone is made at half volume, well above 0.2, while silence stays near zero.
  ASSERT_TRUE(recorder.levelReaches(0.2, 5000)) << "the sink hears it";
  // A click reaches the program when the X server delivers it: a loaded machine does so late.
  clickItem(view, SoundView::PLAY_ITEM);
  ASSERT_TRUE(pump([&] { return view->isPaused(); }, 3000));
  EXPECT_TRUE(showsIcon(view, 2068));
  clickItem(view, SoundView::PLAY_ITEM);
  ASSERT_TRUE(pump([&] { return !view->isPaused(); }, 3000));
  // A stopped sound isn't paused either, so this tells resuming from stopping.
  EXPECT_TRUE(view->isPlaying());
  EXPECT_TRUE(showsIcon(view, 2069));
  clickItem(view, SoundView::STOP_ITEM);
  ASSERT_TRUE(pump([&] { return !view->isPlaying(); }, 3000));
  EXPECT_TRUE(enabled(view, SoundView::PLAY_ITEM));
  EXPECT_FALSE(enabled(view, SoundView::STOP_ITEM));
  EXPECT_TRUE(showsIcon(view, 2068));
  EXPECT_EQ(getSoundPlayer()->listenerCount(), 0u);
  // The stream closes some time after the view has stopped, hence the wait.
  EXPECT_TRUE(pump([&] { return pulse->sinkInputs() == 0; }, 5000)) << "the stream ends";
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(notification->soundFileID, 3101u) << "the fixed form changes nothing";
}

TEST_F(SoundViewTest, TheEndOfTheSoundReturnsTheButtonsToTheirFirstState) {
  notification->soundFileID = 3102;
  SoundView* view = add(newSoundView(session, "Sound", &notification->soundFileID));
  ASSERT_NO_FATAL_FAILURE(startPlaying(view));
  EXPECT_TRUE(enabled(view, SoundView::STOP_ITEM));
  ASSERT_TRUE(pump([&] { return !view->isPlaying(); }, 10000)) << "no end reported";
  EXPECT_TRUE(enabled(view, SoundView::PLAY_ITEM));
  EXPECT_FALSE(enabled(view, SoundView::STOP_ITEM));
  EXPECT_TRUE(showsIcon(view, 2068));
  // And it plays again.
  view->onPlay();
  EXPECT_TRUE(view->isPlaying());
}

TEST_F(SoundViewTest, ChoosingAnotherFileStopsTheSoundAndFetchesTheNewOne) {
  notification->soundFileID = 3101;
  SoundView* view = add(newSoundChoiceView(session, "Sound", &notification->soundFileID));
  ASSERT_TRUE(view->getChoice());
  EXPECT_NE(view->queryInterface(IID_EDIT_VIEW), nullptr);
  EXPECT_TRUE(view->getButtons()->findItem(SoundView::SEPARATOR_ITEM));
  ASSERT_NO_FATAL_FAILURE(startPlaying(view));
  EXPECT_EQ(text(view->getChoice()->getCombo()->getText()), "long.wav");
  // Among the offered names only short.wav begins with "s".
  ASSERT_TRUE(choose(view->getChoice()->getCombo(), "s"));
  ASSERT_TRUE(pump([&] { return text(view->getChoice()->getCombo()->getText()) == "short.wav"; }, 3000));
  // Checked without pumping: the sound must have stopped by the time the new name shows, not when
  // the new file arrives.
  EXPECT_FALSE(view->isPlaying()) << "the old sound stops";
  EXPECT_EQ(getSoundPlayer()->listenerCount(), 0u);
  ASSERT_TRUE(pump([&] { return enabled(view, SoundView::PLAY_ITEM); })) << "the new file arrives";
  EXPECT_FALSE(enabled(view, SoundView::STOP_ITEM));
  EXPECT_TRUE(view->isChanged());
  EXPECT_EQ(view->getChoice()->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(notification->soundFileID, 3101u) << "nothing before apply";
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(notification->soundFileID, 3102u);
}

TEST_F(SoundViewTest, NoFileShowsNoneAndStaysWithoutAChoice) {
  ASSERT_EQ(notification->soundFileID, NO_SOUND_FILE) << "the demo's notification has no sound";
  SoundView* view = add(newSoundChoiceView(session, "Sound", &notification->soundFileID));
  ASSERT_TRUE(view->getChoice());
  EXPECT_EQ(text(view->getChoice()->getCombo()->getText()), "none");
  EXPECT_FALSE(view->isChanged()) << "nothing the saving would change";
  EXPECT_FALSE(enabled(view, SoundView::PLAY_ITEM));
  EXPECT_FALSE(view->isFetching());
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(notification->soundFileID, NO_SOUND_FILE);
  // "none" is offered among the files (in name order).
  std::vector<std::string> offered;
  ComboBox* combo = view->getChoice()->getCombo();
  for (uint32_t i = 0; i < combo->rowIds().size(); ++i) offered.push_back(text(combo->rowText(i)));
  // Plain name order: "long" precedes "lost" because n comes before s, and "none" falls between
  // the wave files.
  EXPECT_EQ(offered, (std::vector<std::string>{"long.wav", "lost.wav", "none", "short.wav"}));
}

TEST_F(SoundViewTest, ReleasingTheViewStopsItsSound) {
  notification->soundFileID = 3101;
  SoundView* view = add(newSoundView(session, "Sound", &notification->soundFileID));
  ASSERT_NO_FATAL_FAILURE(startPlaying(view));
  // Shows that the view was registered, which gives the later count of zero its meaning.
  EXPECT_EQ(getSoundPlayer()->listenerCount(), 1u);
  form->getLayout()->getWindow()->destroy();
  // Drops the test's reference to the form as well; the raw view pointer must not be used from
  // here on.
  form = nullptr;
  settle();
  EXPECT_EQ(getSoundPlayer()->listenerCount(), 0u) << "stopped with the view";
  EXPECT_TRUE(pump([&] { return pulse->sinkInputs() == 0; }, 5000));
}

TEST_F(SoundViewTest, AFileTheServerCannotDeliverLeavesPlayDisabled) {
  notification->soundFileID = 3103;
  // Capturing starts before the view exists, because adding it begins the fetch that logs the
  // error.
  LogCapture log;
  SoundView* view = add(newSoundView(session, "Sound", &notification->soundFileID));
  // A failed fetch also ends the fetching state, so this wait finishes without a file.
  ASSERT_TRUE(pump([&] { return !view->isFetching(); }));
  settle();
  EXPECT_NE(log.stop().find("SoundView: cannot fetch sound file 3103"), std::string::npos);
  EXPECT_FALSE(enabled(view, SoundView::PLAY_ITEM));
  // Bypasses the disabled button to show that onPlay itself does nothing without a fetched file.
  view->onPlay();
  EXPECT_FALSE(view->isPlaying());
  // "Sounds" opens the window of the sound files.
  clickItem(view, SoundView::SOUNDS_ITEM);
  EXPECT_TRUE(pump([&] { return !Opened::get().calls.empty(); }, 3000));
  // Comparing the whole list also catches a second window opened by the same click.
  EXPECT_EQ(Opened::get().calls, std::vector<std::string>{"files 2"});
}

}  // namespace

}  // namespace sound_view_test
