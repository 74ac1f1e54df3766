/*
 * Wraps one COM voice object: the constructor creates it, speak converts UTF-8 to UTF-16 and
 * queues the result, and the destructor releases it. A failed creation leaves the voice pointer
 * null, which speak checks first, so callers need no test of their own. The functions at the end
 * keep one shared instance alive through a reference of their own.
 */
#include "gui/speech_voice.h"
#include "base/diag.h"
#include "base/format.h"
#include "base/ostream.h"
#include <windows.h>
#include <ole2.h>
#include <sapi.h>

namespace {

SpeechVoice* theVoice = nullptr;

const CLSID SPVOICE_CLSID = {0x96749377, 0x3391, 0x11D2, {0x9E, 0xE3, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};
const IID SPVOICE_IID = {0x6C44DF74, 0x72B9, 0x4992, {0xA1, 0xEC, 0xEF, 0x99, 0x6E, 0x04, 0x22, 0xD4}};

}  // namespace

SpeechVoice::SpeechVoice() : voice(nullptr) {
  ISpVoice* v = nullptr;
  HRESULT hr = CoCreateInstance(SPVOICE_CLSID, nullptr, CLSCTX_ALL, SPVOICE_IID, (void**)&v);
  if (FAILED(hr) || !v) {
    cout << "cci: " << decimalText((int32_t)hr) << endl;
    return;
  }
  voice = v;
}

SpeechVoice::~SpeechVoice() {
  if (voice) static_cast<ISpVoice*>(voice)->Release();
}

void SpeechVoice::speak(const string& text, uint32_t rate, uint32_t volume) {
  if (!voice || text.empty()) return;
  // With the terminator: the sizes include it.
  int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size() + 1, nullptr, 0);
  string error;
  if (units <= 0) {
    cout << "MultiByteToWideChar1: " << lastErrorText(error) << endl;
    return;
  }
  WCHAR* wide = new WCHAR[units];
  if (MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size() + 1, wide, units) <= 0) {
    cout << "MultiByteToWideChar2: " << lastErrorText(error) << endl;
    delete[] wide;
    return;
  }
  ISpVoice* v = static_cast<ISpVoice*>(voice);
  // The cast comes before the subtraction, so slow rates go negative instead of wrapping: 3 gives
  // -7, 10 gives 0 and 20 gives 10.
  v->SetRate((LONG)rate - 10);
  v->SetVolume((USHORT)volume);
  HRESULT hr = v->Speak(wide, SPF_ASYNC, nullptr);
  // A voice object without an engine behind it refuses; say so rather than stay silent.
  if (FAILED(hr)) cout << "speak: " << decimalText((int32_t)hr) << endl;
  delete[] wide;
}

SpeechVoice* getSpeechVoice() {
  if (!theVoice) {
    theVoice = new SpeechVoice;
    theVoice->addRef();
  }
  return theVoice;
}

void releaseSpeechVoice() {
  SpeechVoice* v = theVoice;
  // Cleared before the release, so a later getSpeechVoice makes a new voice instead of returning a
  // destroyed one.
  theVoice = nullptr;
  if (v) v->release();
}
