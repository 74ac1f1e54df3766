#include "client/widgets/sound_view.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "client/widgets/view_openers.h"
#include "gui/view_factories.h"
#include "model/collection.h"

namespace {
const char* const LOG_PREFIX = "SoundView: ";
const uint32_t PLAY_ICON = 2068, PAUSE_ICON = 2069, STOP_ICON = 2070, SOUNDS_ICON = 2014;
}  // namespace

SoundView::SoundView(Session* s, const string& n, uint32_t* v, bool f)
    : CompositeView(n, nullptr), session(s), value(v), fixed(f), choice(nullptr), fetchingId(0), answered(false),
      playback(SOUND_NO_DEVICE), paused(false) {
  playbackListener = makeMemberListener(this, &SoundView::onFinished);
  if (fixed) return;
  // "none" stands for no file, so that a value without a file is kept as it is rather than
  // taken for the first file (or for file 0 when the server has none).
  choice = newChoiceView(string(), value, withExtraEntry(filesOfKind(session, FILE_KIND_SOUND), NO_SOUND_FILE, "none"),
                         true);
  inner = choice;
}

SoundView::~SoundView() {
  pendingRead = nullptr;
  waitForFiles = nullptr;
  stopPlaying();
}

void* SoundView::queryInterface(int id) { return choice ? choice->queryInterface(id) : nullptr; }

IBase* SoundView::createLabel(IBase* parent) { return name.empty() ? nullptr : CompositeView::createLabel(parent); }

IBase* SoundView::createWidget(IBase* parent, IBase* captionObject) {
  caption = getViewLabel(captionObject);
  if (!buttons.create(parent, false)) return buttons.pane.get();
  if (choice) {
    Ptr<IBase> label(captionFor(captionObject));
    Ptr<IBase> widget(choice->createWidget(buttons.row, label));
    choiceSubscription = subscribe(choice->getDependee(), makeMemberListener(this, &SoundView::onChoiceEvent));
  }
  buttons.createBar(false);
  if (!buttons.bar) return buttons.pane.get();
  if (choice) buttons.bar->addSeparator(SEPARATOR_ITEM);
  buttons.addIcon(PLAY_ITEM, "Play", PLAY_ICON, makeMemberListener(this, &SoundView::onPlayItem));
  buttons.addIcon(STOP_ITEM, "Stop", STOP_ICON, makeMemberListener(this, &SoundView::onStopItem));
  buttons.bar->addSeparator(GAP_ITEM);
  buttons.addIcon(SOUNDS_ITEM, "Sounds", SOUNDS_ICON, makeMemberListener(this, &SoundView::onSoundsItem));
  buttons.setEnabled(PLAY_ITEM, false);
  buttons.setEnabled(STOP_ITEM, false);
  if (fixed) fetch(*value);
  return buttons.pane.get();
}

void SoundView::load() {
  if (inner) inner->load();
}

void SoundView::save() {
  if (inner) inner->save();
}

void SoundView::refresh() {
  if (inner) inner->refresh();
}

void SoundView::enable() {
  CompositeView::enable();
  if (!choice && caption) caption->enable();
}

void SoundView::disable() {
  CompositeView::disable();
  if (!choice && caption) caption->disable();
}

void SoundView::fetch(uint32_t fileId) {
  pendingRead = nullptr;
  waitForFiles = nullptr;
  path.clear();
  FileOperator* files = session ? session->fileOperator() : nullptr;
  if (!files) {
    cout << LOG_PREFIX << "no file operator to fetch sound file " << fileId << endl;
    return;
  }
  fetchingId = fileId;
  answered = false;
  pendingRead = files->read(fileId, [this](const string& p) { onFetched(p); });
  if (pendingRead || answered) return;
  // The file list may not have arrived yet: the file is asked for again once it has.
  AMirror* list = files->getFiles();
  if (list && !list->isSynced()) {
    waitForFiles = list->whenReady([this] {
      waitForFiles = nullptr;
      fetch(fetchingId);
    });
    if (waitForFiles) return;
  }
  if (!answered) cout << LOG_PREFIX << "the server has no sound file " << fileId << endl;
}

void SoundView::onFetched(const string& p) {
  pendingRead = nullptr;
  answered = true;
  path = p;
  if (path.empty()) {
    // Nothing to play: "Play" stays disabled.
    cout << LOG_PREFIX << "cannot fetch sound file " << fetchingId << endl;
    return;
  }
  buttons.setEnabled(PLAY_ITEM, true);
  buttons.setEnabled(STOP_ITEM, false);
}

void SoundView::onPlay() {
  SoundPlayer* player = getSoundPlayer();
  if (playback == SOUND_NO_DEVICE) {
    if (path.empty()) return;
    uint32_t device = player->play(path, playbackListener);
    if (device == SOUND_NO_DEVICE) return;
    playback = device;
    paused = false;
    buttons.setEnabled(PLAY_ITEM, true);
    buttons.setEnabled(STOP_ITEM, true);
    buttons.setIcon(PLAY_ITEM, PAUSE_ICON);
  } else if (!paused) {
    player->pause(playback);
    paused = true;
    buttons.setIcon(PLAY_ITEM, PLAY_ICON);
  } else {
    player->resume(playback);
    paused = false;
    buttons.setIcon(PLAY_ITEM, PAUSE_ICON);
  }
}

void SoundView::showStopped() {
  playback = SOUND_NO_DEVICE;
  paused = false;
  buttons.setEnabled(PLAY_ITEM, !path.empty());
  buttons.setEnabled(STOP_ITEM, false);
  buttons.setIcon(PLAY_ITEM, PLAY_ICON);
}

void SoundView::stopPlaying() {
  if (playback == SOUND_NO_DEVICE) return;
  getSoundPlayer()->stop(playback);
  playback = SOUND_NO_DEVICE;
  paused = false;
}

void SoundView::onStop() {
  if (playback == SOUND_NO_DEVICE) return;
  stopPlaying();
  showStopped();
}

void SoundView::onFinished(SoundDoneEvent* event) {
  // The end of an earlier sound of this view that was stopped meanwhile is no news.
  if (!event || event->getDevice() != playback) return;
  showStopped();
}

void SoundView::onSounds() { openFilesWindow(session, FILES_WINDOW_SOUNDS, LOG_PREFIX); }

void SoundView::onChoice() {
  if (!choice) return;
  // The choice also reports loads and enable changes: the same file stays as it is.
  uint32_t id = choice->currentId();
  if (id == fetchingId && (pendingRead || waitForFiles || !path.empty())) return;
  // A sound of the file chosen before could not be stopped once "Stop" is disabled.
  stopPlaying();
  path.clear();
  showStopped();
  if (id == NO_SOUND_FILE) {
    // Nothing to fetch or play.
    pendingRead = nullptr;
    waitForFiles = nullptr;
    fetchingId = id;
    return;
  }
  fetch(id);
}
