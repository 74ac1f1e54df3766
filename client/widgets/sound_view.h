// The property view of a sound file of the server (the sound of a notification): "Play"
// (which pauses and resumes while the sound plays) and "Stop" for the file, fetched from
// the server when the view is made, and a "Sounds" button that opens the window of the
// sound files. The fixed form plays the bound file and offers no choice; the other form
// (newSoundChoiceView) puts a choice among the server's sound files and "none" in front,
// and plays the chosen one.
//
//   form->addView(newSoundView(session, "Sound", &notification->soundFileID));
//
// The value is a File id. Releasing the view stops its sound. GUI thread only.
#pragma once
#include "client/widgets/composite_view.h"
#include "gui/choiceviews.h"
#include "gui/sound_player.h"

class Session;

// The choice's entry for no file (the default of a notification's "soundFileID").
const uint32_t NO_SOUND_FILE = 0xFFFFFFFFu;

class SoundView : public CompositeView {
public:
  enum : int32_t { SEPARATOR_ITEM = 1, PLAY_ITEM = 2, STOP_ITEM = 3, GAP_ITEM = 4, SOUNDS_ITEM = 5 };

  SoundView(Session* session, const string& name, uint32_t* value, bool fixed);
  ~SoundView() override;
  // 26: the choice's interface (null in the fixed form).
  void* queryInterface(int id) override;

  // The fixed form has nothing to validate, load, save or change; the other form's are the
  // choice's.
  // Null for an empty name, else name + ":".
  IBase* createLabel(IBase* parent) override;
  // The buttons (after the choice in the other form); the fixed form starts fetching the
  // bound file.
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override;
  void refresh() override;
  // The fixed form's caption follows too.
  void enable() override;
  void disable() override;

  // What the buttons, the file and the player do (public for tests).
  // The local copy of the file arrived ("" when it could not be fetched).
  virtual void onFetched(const string& path);
  // Plays, pauses or resumes.
  virtual void onPlay();
  virtual void onStop();
  // The player's report of the end of a sound.
  virtual void onFinished(SoundDoneEvent* event);
  // Brings the window of the sound files to the front, or opens it.
  virtual void onSounds();
  // Another file was chosen: any sound stops and the new file is fetched.
  virtual void onChoice();

  bool isFixed() const { return fixed; }
  bool isFetching() const { return (bool)pendingRead || (bool)waitForFiles; }
  bool isPlaying() const { return playback != SOUND_NO_DEVICE; }
  bool isPaused() const { return paused; }
  uint32_t getPlayback() const { return playback; }
  const string& getPath() const { return path; }
  // The choice (null in the fixed form).
  ChoiceView* getChoice() const { return choice; }

private:
  void fetch(uint32_t fileId);
  void showStopped();
  void stopPlaying();
  void onPlayItem(IEvent* event) { onPlay(); }
  void onStopItem(IEvent* event) { onStop(); }
  void onSoundsItem(IEvent* event) { onSounds(); }
  void onChoiceEvent(IEvent* event) { onChoice(); }

  Ptr<Session> session;
  uint32_t* value;
  bool fixed;
  Ptr<ViewLabel> caption;
  ChoiceView* choice;
  Ptr<IBase> choiceSubscription;
  Ptr<IBase> pendingRead;
  Ptr<IBase> waitForFiles;
  uint32_t fetchingId;
  bool answered;
  Ptr<EventListener> playbackListener;
  string path;
  uint32_t playback;
  bool paused;
};
