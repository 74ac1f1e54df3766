// The process's text-to-speech voice for the "speak" notification actions: the system's
// SAPI voice (SpVoice), made on first use. Where the system has none, "cci: " and the
// result code are logged once and speaking does nothing.
//
//   getSpeechVoice()->speak("Router down", 10, 100);   // normal rate, full volume
//
// GUI thread only; the speech itself runs asynchronously inside the system.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include <cstdint>

class SpeechVoice : public IBase {
public:
  // Creates the system's voice (CoCreateInstance; COM must be initialised).
  SpeechVoice();
  ~SpeechVoice() override;

  // Speaks the UTF-8 text asynchronously; rate 0 to 20 (10 is the normal rate), volume 0
  // to 100. Nothing without a voice or with an empty text.
  virtual void speak(const string& text, uint32_t rate, uint32_t volume);
  bool hasVoice() const { return voice != nullptr; }

private:
  void* voice;  // ISpVoice*, null when the system has no voice
};

// The process's voice, made on first use; releaseSpeechVoice drops it at exit.
SpeechVoice* getSpeechVoice();
void releaseSpeechVoice();
