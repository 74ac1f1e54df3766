// Playback of sound files (notification actions, the sound field of property forms)
// through the system's multimedia control interface: every file is opened as its own
// "waveaudio" device under a random alias and played asynchronously; the end of playback
// reaches the player's hidden window as MM_MCINOTIFY, so the requester's listener is told
// on the GUI thread.
//
//   uint32_t device = getSoundPlayer()->play(path, makeMemberListener(this, &View::onDone));
//   if (device == SOUND_NO_DEVICE) ... "err: " and the system's text were logged ...
//   // View::onDone(SoundDoneEvent* e): e->getDevice(), e->isSuccessful()
//   getSoundPlayer()->stop(device);        // no completion is sent for a stopped device
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "base/ibase.h"
#include "base/map.h"
#include "base/message_window.h"
#include "base/string.h"
#include <cstdint>

const uint32_t SOUND_NO_DEVICE = 0xFFFFFFFFu;

// The end of one playback: the device and whether it played to its end.
class SoundDoneEvent : public IEvent {
public:
  SoundDoneEvent(uint32_t device, bool successful) : device(device), successful(successful) {}
  virtual uint32_t getDevice() const { return device; }
  virtual bool isSuccessful() const { return successful; }

private:
  uint32_t device;
  bool successful;
};

class SoundPlayer : public IBase {
public:
  SoundPlayer();
  ~SoundPlayer() override;

  // Opens the file (a Windows path) as a new device and starts it; the listener (may be
  // null) hears its end. Answers the device, or SOUND_NO_DEVICE when the file cannot be
  // opened ("err: " and the system's text are logged) or does not start.
  virtual uint32_t play(const string& file, EventListener* listener);
  virtual void pause(uint32_t device);
  virtual void resume(uint32_t device);
  // Stops and closes the device; its listener is dropped without being told.
  virtual void stop(uint32_t device);

  // The notification of one device: closes the device and tells its listener, if one is
  // still bound, whether it ended normally (flag MCI_NOTIFY_SUCCESSFUL).
  void onNotify(uint32_t flag, uint32_t device);
  uint32_t listenerCount() const { return listeners.size(); }
  MessageWindow* getWindow() const { return window.get(); }

private:
  void onMessage(IMsgEvent* event);

  Ptr<MessageWindow> window;
  map<uint32_t, Ptr<EventListener>> listeners;
};

// The process's player, made on first use; releaseSoundPlayer drops it at exit.
SoundPlayer* getSoundPlayer();
void releaseSoundPlayer();
