#include "gui/sound_player.h"
#include "base/diag.h"
#include "base/format.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "base/widestring.h"
#include <windows.h>
#include <mmsystem.h>
#include <cstdlib>

namespace {

SoundPlayer* thePlayer = nullptr;

// MCI_OPEN with the type, the element and the alias.
const DWORD OPEN_FLAGS = MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS;

// The "waveaudio" driver's module, held for the rest of the process once a sound plays.
// An asynchronous play runs on a thread of the driver, which posts the completion before
// that thread has left the driver's code, and stopping waits only for the playback itself,
// not for the thread: closing the last device of the driver would unload its module under
// that thread, which then returns into unmapped memory. With a reference of the player's
// own, closing a device never unloads the driver.
HMODULE waveDriver = nullptr;

void holdWaveDriver() {
  if (waveDriver) return;
  WCHAR name[MAX_PATH] = {0};
  DWORD size = sizeof name - sizeof name[0];
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\MCI32", L"waveaudio",
                   RRF_RT_REG_SZ, nullptr, name, &size) != ERROR_SUCCESS ||
      !name[0])
    lstrcpyW(name, L"mciwave.dll");
  waveDriver = LoadLibraryW(name);
}

}  // namespace

SoundPlayer::SoundPlayer() {
  window = createHiddenWindow(makeMemberListener(this, &SoundPlayer::onMessage), MM_MCINOTIFY);
}

SoundPlayer::~SoundPlayer() {
  // Devices still playing are closed; their listeners are not told.
  for (auto& e : listeners) mciSendCommandW(e.key, MCI_CLOSE, 0, 0);
  listeners.clear();
}

uint32_t SoundPlayer::play(const string& file, EventListener* listener) {
  Ptr<EventListener> keep(listener);
  holdWaveDriver();
  // A random alias: a clash with one still open fails the open like any other error.
  string alias = decimalText((uint32_t)rand());
  WideString element(file), aliasText(alias);
  MCI_OPEN_PARMSW open = {};
  open.lpstrDeviceType = L"waveaudio";
  open.lpstrElementName = (const WCHAR*)element.c_str();
  open.lpstrAlias = (const WCHAR*)aliasText.c_str();
  MCIERROR error = element.isValid() ? mciSendCommandW(0, MCI_OPEN, OPEN_FLAGS, (DWORD_PTR)&open)
                                     : MCIERR_FILENAME_REQUIRED;
  if (error) {
    WCHAR text[1024] = {0};
    if (!mciGetErrorStringW(error, text, 1024)) text[0] = 0;
    cout << "err: " << utf16ToUtf8((const wchar16*)text) << endl;
    return SOUND_NO_DEVICE;
  }
  uint32_t device = open.wDeviceID;
  MCI_PLAY_PARMS playParams = {};
  playParams.dwCallback = (DWORD_PTR)(window ? window->getWindow() : nullptr);
  if (mciSendCommandW(device, MCI_PLAY, MCI_NOTIFY, (DWORD_PTR)&playParams)) {
    mciSendCommandW(device, MCI_CLOSE, 0, 0);
    return SOUND_NO_DEVICE;
  }
  // A reused device id replaces (and releases) the listener bound to it before.
  if (listener) listeners[device] = keep;
  return device;
}

void SoundPlayer::pause(uint32_t device) { mciSendCommandW(device, MCI_PAUSE, 0, 0); }

void SoundPlayer::resume(uint32_t device) { mciSendCommandW(device, MCI_RESUME, 0, 0); }

void SoundPlayer::stop(uint32_t device) {
  // Dropped first: the notification that stopping may post finds no one to tell.
  auto it = listeners.find(device);
  if (it != listeners.end()) listeners.erase(it);
  mciSendCommandW(device, MCI_STOP, 0, 0);
  mciSendCommandW(device, MCI_CLOSE, 0, 0);
}

void SoundPlayer::onMessage(IMsgEvent* event) { onNotify((uint32_t)event->wordParam, (uint32_t)event->pointerParam); }

void SoundPlayer::onNotify(uint32_t flag, uint32_t device) {
  mciSendCommandW(device, MCI_CLOSE, 0, 0);
  auto it = listeners.find(device);
  if (it == listeners.end()) return;
  // Unbound before the call: the listener may play again and get the same device id.
  Ptr<EventListener> listener = it->value;
  listeners.erase(it);
  SoundDoneEvent done(device, flag == MCI_NOTIFY_SUCCESSFUL);
  listener->onEvent(&done);
}

SoundPlayer* getSoundPlayer() {
  if (!thePlayer) {
    thePlayer = new SoundPlayer;
    thePlayer->addRef();
  }
  return thePlayer;
}

void releaseSoundPlayer() {
  SoundPlayer* p = thePlayer;
  thePlayer = nullptr;
  if (p) p->release();
}
