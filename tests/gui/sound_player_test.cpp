// The sound player through Wine's audio driver into a private PulseAudio server with a null
// sink: what it plays is recorded from the sink's monitor and measured with sox, two files
// play at once each to its own listener, stopping tells no one, closing the last device leaves
// the audio driver loaded (its playback thread may still be in it), and a file that cannot be
// played is refused with the system's text. The speech voice's path is taken as far as the
// system has one.
#include "gui/sound_player.h"
#include "gui/speech_voice.h"
#include "base/member_listener.h"
#include "base/widestring.h"
#include "pulse_server.h"
#include "toolkit_fixture.h"
#include <mmsystem.h>
#include <set>

namespace sound_player_test {

using namespace toolkit;
using namespace pulsetest;

namespace {

// Keeps every completion it hears.
struct Done : EventListener {
  void onEvent(IEvent* e) override {
    SoundDoneEvent* d = static_cast<SoundDoneEvent*>(e);
    devices.push_back(d->getDevice());
    successes.push_back(d->isSuccessful());
  }
  std::vector<uint32_t> devices;
  std::vector<bool> successes;
};

class SoundPlayerTest : public Fixture {
protected:
  static void SetUpTestSuite() {
    pulse = new PulseServer;
    if (!pulse->start()) problem = pulse->error();
  }
  static void TearDownTestSuite() {
    releaseSoundPlayer();
    delete pulse;
    pulse = nullptr;
  }
  void SetUp() override {
    Fixture::SetUp();
    ASSERT_EQ(problem, "") << "the private PulseAudio server";
  }
  void TearDown() override {
    releaseSoundPlayer();
    Fixture::TearDown();
  }
  // A wave file of a sine tone made by sox; answers its Windows path.
  static std::string tone(const char* name, double seconds, int hertz) {
    std::string path = pulse->directory() + "/" + name;
    run("sox -n -r 44100 -c 1 -b 16 " + path + " synth " + std::to_string(seconds) + " sine " + std::to_string(hertz) +
        " vol 0.5 2>&1");
    return windowsPath(path);
  }
  static std::string file(const char* name, const std::string& content) {
    std::string path = pulse->directory() + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
      fwrite(content.data(), 1, content.size(), f);
      fclose(f);
    }
    return windowsPath(path);
  }
  static PulseServer* pulse;
  static std::string problem;
};

PulseServer* SoundPlayerTest::pulse = nullptr;
std::string SoundPlayerTest::problem;

TEST_F(SoundPlayerTest, TheSinkHearsTheToneThatWasPlayed) {
  std::string path = tone("a1000.wav", 1.5, 1000);
  PulseRecorder recorder(*pulse);
  Ptr<Done> done = new Done;
  uint32_t device = getSoundPlayer()->play(string(path.c_str()), done);
  ASSERT_NE(device, SOUND_NO_DEVICE);
  ASSERT_TRUE(pumpUntil([&] { return done->devices.size() == 1; }, 10000)) << "no completion";
  EXPECT_EQ(done->devices[0], device);
  EXPECT_TRUE(done->successes[0]) << "played to its end";
  EXPECT_EQ(getSoundPlayer()->listenerCount(), 0u);
  ASSERT_TRUE(recorder.levelReaches(0.2, 5000)) << "the monitor stayed silent";
  recorder.stop();
  // The recorded tone, without the silence before it: sox's zero-crossing estimate.
  std::string out = run("sox -t raw -r 44100 -e signed -b 16 -c 1 " + recorder.path() +
                        " -n silence 1 0.01 2% trim 0 0.3 stat 2>&1");
  size_t at = out.find("Rough   frequency:");
  ASSERT_NE(at, std::string::npos) << out;
  int hertz = atoi(out.c_str() + at + 18);
  EXPECT_NEAR(hertz, 1000, 50) << out;
  at = out.find("Maximum amplitude:");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NEAR(atof(out.c_str() + at + 18), 0.5, 0.1) << "the level the file holds";
}

TEST_F(SoundPlayerTest, TwoFilesAtOnceGiveTwoDevicesAndTwoCompletionsToTheirOwnListeners) {
  // Wine's audio driver starts a stream only once about 0.7 s are buffered: tones long
  // enough to be heard at the sink.
  std::string a = tone("a.wav", 1.2, 440), b = tone("b.wav", 1.6, 880);
  PulseRecorder recorder(*pulse);
  Ptr<Done> first = new Done, second = new Done;
  uint32_t da = getSoundPlayer()->play(string(a.c_str()), first);
  uint32_t db = getSoundPlayer()->play(string(b.c_str()), second);
  ASSERT_NE(da, SOUND_NO_DEVICE);
  ASSERT_NE(db, SOUND_NO_DEVICE);
  EXPECT_NE(da, db);
  EXPECT_EQ(getSoundPlayer()->listenerCount(), 2u);
  ASSERT_TRUE(pumpUntil([&] { return first->devices.size() + second->devices.size() == 2; }, 10000));
  ASSERT_EQ(first->devices.size(), 1u);
  ASSERT_EQ(second->devices.size(), 1u);
  EXPECT_EQ(first->devices[0], da);
  EXPECT_EQ(second->devices[0], db);
  EXPECT_TRUE(first->successes[0]);
  EXPECT_TRUE(second->successes[0]);
  EXPECT_EQ(getSoundPlayer()->listenerCount(), 0u);
  EXPECT_TRUE(recorder.levelReaches(0.2, 5000)) << "the sink heard them";
  // Both devices were closed by their notifications: their streams left the sink.
  EXPECT_TRUE(pumpUntil([&] { return pulse->sinkInputs() == 0; }, 5000));
}

TEST_F(SoundPlayerTest, StopSendsNoCompletionAndEndsTheStream) {
  std::string longTone = tone("long.wav", 8, 600), shortTone = tone("short.wav", 0.2, 700);
  PulseRecorder recorder(*pulse);
  Ptr<Done> stopped = new Done, after = new Done;
  uint32_t device = getSoundPlayer()->play(string(longTone.c_str()), stopped);
  ASSERT_NE(device, SOUND_NO_DEVICE);
  ASSERT_TRUE(recorder.levelReaches(0.2, 5000)) << "it plays";
  getSoundPlayer()->stop(device);
  EXPECT_EQ(getSoundPlayer()->listenerCount(), 0u);
  EXPECT_TRUE(pumpUntil([&] { return pulse->sinkInputs() == 0; }, 5000)) << "the stream ends with the stop";
  // Whatever the stop posted arrives before the completion of a later playback.
  uint32_t next = getSoundPlayer()->play(string(shortTone.c_str()), after);
  ASSERT_NE(next, SOUND_NO_DEVICE);
  ASSERT_TRUE(pumpUntil([&] { return after->devices.size() == 1; }, 10000));
  EXPECT_TRUE(stopped->devices.empty()) << "a stopped device tells no one";
}

TEST_F(SoundPlayerTest, PauseAndResumeStillEndNormally) {
  std::string path = tone("pause.wav", 1.5, 500);
  PulseRecorder recorder(*pulse);
  Ptr<Done> done = new Done;
  uint32_t device = getSoundPlayer()->play(string(path.c_str()), done);
  ASSERT_NE(device, SOUND_NO_DEVICE);
  ASSERT_TRUE(recorder.levelReaches(0.2, 5000));
  getSoundPlayer()->pause(device);
  EXPECT_TRUE(done->devices.empty());
  EXPECT_EQ(getSoundPlayer()->listenerCount(), 1u) << "a paused device keeps its listener";
  getSoundPlayer()->resume(device);
  ASSERT_TRUE(pumpUntil([&] { return done->devices.size() == 1; }, 10000));
  EXPECT_TRUE(done->successes[0]);
}

// The driver's playback thread posts the completion before it has left the driver's code,
// and a stop waits only for the playback: the device closed either way, the driver's
// module must stay where that thread returns to.
TEST_F(SoundPlayerTest, TheDriverStaysLoadedWhenTheLastDeviceCloses) {
  std::string shortTone = tone("end.wav", 0.3, 650), longTone = tone("stop.wav", 8, 750);
  WCHAR driver[MAX_PATH] = {0};
  DWORD size = sizeof driver - sizeof driver[0];
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\MCI32", L"waveaudio",
                   RRF_RT_REG_SZ, nullptr, driver, &size) != ERROR_SUCCESS)
    lstrcpyW(driver, L"mciwave.dll");
  struct Case {
    const char* how;
    std::string path;
    bool stop;
  } cases[] = {{"closed by its completion", shortTone, false}, {"stopped", longTone, true}};
  for (const Case& c : cases) {
    Ptr<Done> done = new Done;
    uint32_t device = getSoundPlayer()->play(string(c.path.c_str()), done);
    ASSERT_NE(device, SOUND_NO_DEVICE) << c.how;
    ASSERT_TRUE(GetModuleHandleW(driver)) << c.how << ": the driver plays";
    if (c.stop) {
      ASSERT_TRUE(pumpUntil([&] { return pulse->sinkInputs() > 0; }, 10000)) << c.how << ": it plays";
      getSoundPlayer()->stop(device);
    } else {
      ASSERT_TRUE(pumpUntil([&] { return done->devices.size() == 1; }, 10000)) << c.how;
    }
    EXPECT_EQ(getSoundPlayer()->listenerCount(), 0u) << c.how;
    EXPECT_TRUE(GetModuleHandleW(driver)) << c.how << ": the driver was unloaded with the last device";
    // Each case with a player of its own.
    releaseSoundPlayer();
  }
}

TEST_F(SoundPlayerTest, NotificationsOtherThanSuccessAndForUnknownDevices) {
  std::string path = tone("super.wav", 3, 300);
  Ptr<Done> done = new Done;
  uint32_t device = getSoundPlayer()->play(string(path.c_str()), done);
  ASSERT_NE(device, SOUND_NO_DEVICE);
  // A superseded device: the listener hears false, once.
  getSoundPlayer()->onNotify(MCI_NOTIFY_SUPERSEDED, device);
  ASSERT_EQ(done->devices.size(), 1u);
  EXPECT_EQ(done->devices[0], device);
  EXPECT_FALSE(done->successes[0]);
  // Its late notification, and one for a device never played, find nobody.
  getSoundPlayer()->onNotify(MCI_NOTIFY_ABORTED, device);
  getSoundPlayer()->onNotify(MCI_NOTIFY_SUCCESSFUL, 4711);
  pumpMessages(0);
  EXPECT_EQ(done->devices.size(), 1u);
  EXPECT_EQ(getSoundPlayer()->listenerCount(), 0u);
}

// The texts the system has for MCI errors.
std::set<std::string> systemErrorTexts() {
  std::set<std::string> texts;
  for (uint32_t code = MCIERR_BASE; code < MCIERR_BASE + 512; ++code) {
    WCHAR text[1024] = {0};
    if (mciGetErrorStringW(code, text, 1024) && text[0]) texts.insert(utf16ToUtf8((const wchar16*)text).c_str());
  }
  return texts;
}

TEST_F(SoundPlayerTest, FilesThatCannotBePlayedAreRefusedWithTheSystemsText) {
  std::set<std::string> texts = systemErrorTexts();
  ASSERT_FALSE(texts.empty());
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing", windowsPath(pulse->directory() + "/missing.wav")},
      {"not audio", file("garbage.wav", std::string("this is not a wave file\n", 24))},
      {"empty", file("empty.wav", std::string())},
      {"truncated header", file("cut.wav", std::string("RIFF\x10\0\0\0WAVEfmt ", 16))},
  };
  for (const Case& c : cases) {
    Ptr<Done> done = new Done;
    LogCapture log;
    uint32_t device = getSoundPlayer()->play(string(c.path.c_str()), done);
    std::vector<std::string> lines = log.lines();
    EXPECT_EQ(device, SOUND_NO_DEVICE) << c.what;
    ASSERT_EQ(lines.size(), 1u) << c.what;
    ASSERT_EQ(lines[0].compare(0, 5, "err: "), 0) << c.what << ": " << lines[0];
    EXPECT_TRUE(texts.count(lines[0].substr(5))) << c.what << ": " << lines[0];
    pumpMessages(0);
    EXPECT_TRUE(done->devices.empty()) << c.what;
    EXPECT_EQ(getSoundPlayer()->listenerCount(), 0u) << c.what;
  }
}

TEST_F(SoundPlayerTest, TheSpeechVoiceFailsCleanlyWhereTheSystemHasNone) {
  LogCapture log;
  Ptr<SpeechVoice> voice = new SpeechVoice;
  voice->speak(string(), 10, 100);
  voice->speak(string("Router down"), 10, 100);
  std::vector<std::string> lines = log.lines();
  if (!voice->hasVoice()) {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].compare(0, 5, "cci: "), 0) << lines[0];
    EXPECT_NE(atoi(lines[0].c_str() + 5), 0) << "the failing result code";
  } else {
    // A voice object without an engine refuses to speak and says so; nothing else is logged.
    for (const std::string& l : lines) EXPECT_EQ(l.compare(0, 7, "speak: "), 0) << l;
  }
  // The process's voice is made once.
  EXPECT_EQ(getSpeechVoice(), getSpeechVoice());
  releaseSpeechVoice();
}

}  // namespace

}  // namespace sound_player_test
