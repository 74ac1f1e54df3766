// The note index and its groups.
#include "client/session/note_index.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "model/collection.h"

namespace {
// Indexes the notes of an enumeration in three ways at once: by note id, by owner id, and in the
// list of one group or of the unassigned notes. Events arrive in onNotesChanged, which adds, moves
// or drops entries through place and unplace; both fire the group they touch. Groups come from a
// cache keyed by filter, and their constructor and destructor call back into the index, so entries
// pass between the groups and the unassigned list.
Note* noteOf(void* object) {
  BaseObject* o = static_cast<BaseObject*>(object);
  if (!o || o->getInterface() != Note::typeInterface()) return nullptr;
  return static_cast<Note*>(o);
}
}  // namespace

// ---- NoteGroup --------------------------------------------------------------------------------

NoteGroup::NoteGroup(NoteIndex* i, IEnum* f) : index(i), filter(f) {
  if (index) index->groupMade(this);
}

NoteGroup::~NoteGroup() {
  if (index) index->groupGone(this);
  entries.unlinkAll();
}

uint32_t NoteGroup::noteCount() const {
  uint32_t n = 0;
  // The list is circular with entries as its own head, so an empty one ends the loop at once.
  for (list_node* l = entries.next; l != &entries; l = l->next) ++n;
  return n;
}

// ---- NoteIndex --------------------------------------------------------------------------------

NoteIndex::NoteIndex(Session* session) { follow(session ? session->mirrorOf<Note>() : nullptr); }

NoteIndex::NoteIndex(IEnum* source) { follow(source); }

void NoteIndex::follow(IEnum* source) {
  // Made before the null check, so groupFor works even without a note list; such groups just stay
  // empty.
  cache = new GroupCache(GroupCache::Builder([this](const GroupKey& key) {
    return new NoteGroup(this, reinterpret_cast<IEnum*>(key.filter));
  }));
  notes = source;
  if (!notes) {
    cout << "NoteIndex: the server lists no Note list" << endl;
    return;
  }
  subscription = notes->subscribe(EnumCallback(this, &NoteIndex::onNotesChanged));
  rebuild();
}

NoteIndex::~NoteIndex() {
  subscription = nullptr;
  // Groups still held by panes outlive the index: they forget it and their entries.
  for (auto& g : groups) {
    g.value->index = nullptr;
    g.value->entries.unlinkAll();
  }
  groups.clear();
  unassigned.unlinkAll();
  byOwner.clear();
  // This map owns the entries. The lists and byOwner only point at them and are therefore emptied
  // first.
  for (auto& e : entries) delete e.value;
  entries.clear();
  cache = nullptr;
  notes = nullptr;
}

uint32_t NoteIndex::unassignedCount() const {
  uint32_t n = 0;
  for (list_node* l = unassigned.next; l != &unassigned; l = l->next) ++n;
  return n;
}

bool NoteIndex::hasNotes(uint32_t objectId) { return byOwner.find(objectId) != byOwner.end(); }

vector<Ptr<Note>> NoteIndex::notesOf(uint32_t objectId) {
  vector<Ptr<Note>> out;
  // Equal keys lie side by side: with owners 3, 7, 7, 9 a call for 7 starts at the first 7, stops
  // at 9 and returns two notes.
  for (auto it = byOwner.lowerBound(objectId); it != byOwner.end() && it->key == objectId; ++it)
    out.push_back(it->value->note);
  return out;
}

NoteGroup* NoteIndex::groupFor(IEnum* ownerFilter) {
  // A filter is known by its address, so two filter objects that find the same owners still get
  // two groups.
  return cache->get(GroupKey{reinterpret_cast<uintptr_t>(this), reinterpret_cast<uintptr_t>(ownerFilter)});
}

NoteGroup* NoteIndex::groupOf(uint32_t owner) {
  for (auto& g : groups)
    if (g.value->covers(owner)) return g.value;
  return nullptr;
}

void NoteIndex::groupMade(NoteGroup* group) {
  groups.insert(reinterpret_cast<uintptr_t>(group->getFilter()), group);
  for (list_node* l = unassigned.next; l != &unassigned;) {
    // Read before the entry moves, because joining the group's list changes its links.
    list_node* after = l->next;
    NoteEntry* entry = NoteEntry::of(l);
    if (group->covers(entry->owner)) {
      entry->group = group;
      group->entries.insertBefore(entry);
    }
    l = after;
  }
}

void NoteIndex::groupGone(NoteGroup* group) {
  // The group leaves the map first; otherwise groupOf could hand its notes straight back to it and
  // the loop would not end.
  groups.erase(reinterpret_cast<uintptr_t>(group->getFilter()));
  // Its notes go to the next group that covers them, else to the unassigned list.
  while (group->entries.linked()) {
    NoteEntry* entry = NoteEntry::of(group->entries.next);
    entry->unlink();
    NoteGroup* next = groupOf(entry->owner);
    entry->group = next;
    (next ? next->entries : unassigned).insertBefore(entry);
  }
}

void NoteIndex::place(NoteEntry* entry) {
  // Several notes may share an owner, so the iterator is kept for unplace to erase this very entry
  // and not a sibling.
  entry->ownerLink = byOwner.insertEqual(entry->owner, entry);
  NoteGroup* group = groupOf(entry->owner);
  entry->group = group;
  if (!group) {
    unassigned.insertBefore(entry);
    return;
  }
  group->entries.insertBefore(entry);
  // A listener may drop the last other reference to the group while it fires.
  Ptr<NoteGroup> hold(group);
  hold->fire(nullptr);
}

void NoteIndex::unplace(NoteEntry* entry) {
  byOwner.erase(entry->ownerLink);
  entry->ownerLink = map<uint32_t, NoteEntry*>::iterator();
  NoteGroup* group = entry->group;
  entry->unlink();
  entry->group = nullptr;
  if (group) {
    Ptr<NoteGroup> hold(group);
    hold->fire(nullptr);
  }
}

void NoteIndex::addNote(Note* note) {
  uint32_t noteId = note->getId();
  NoteEntry*& slot = entries[noteId];
  // A known id reuses its entry: a note moving from owner 5 to owner 8 fires the group of 5, then
  // the group of 8.
  if (slot) unplace(slot);
  else {
    slot = new NoteEntry;
    slot->noteId = noteId;
  }
  NoteEntry* entry = slot;
  entry->note = note;
  // A copy of objID, which lets onNotesChanged notice later that the note's own value has changed.
  entry->owner = note->objID;
  place(entry);
}

void NoteIndex::removeNote(uint32_t noteId) {
  auto it = entries.find(noteId);
  if (it == entries.end()) return;
  NoteEntry* entry = it->value;
  // Listeners fired by unplace no longer find the id; the entry itself is deleted last because
  // unplace still reads it.
  entries.erase(it);
  unplace(entry);
  delete entry;
}

void NoteIndex::rebuild() {
  for (auto& g : groups) g.value->entries.unlinkAll();
  unassigned.unlinkAll();
  byOwner.clear();
  for (auto& e : entries) delete e.value;
  entries.clear();
  if (!notes) return;
  for (BaseObject* o = notes->next(nullptr); o; o = notes->next(o)) {
    if (Note* note = noteOf(o)) addNote(note);
  }
}

void NoteIndex::onNotesChanged(uint32_t code, void* object) {
  // Listeners of a fired group may release the index, so it holds itself until the event is
  // handled.
  Ptr<NoteIndex> self(this);
  switch (code) {
    case ENUM_ADDED:
      if (Note* note = noteOf(object)) addNote(note);
      break;
    case ENUM_CHANGED: {
      Note* note = noteOf(object);
      if (!note) break;
      auto it = entries.find(note->getId());
      if (it == entries.end() || it->value->owner != note->objID) {
        // A new note, or one that now belongs to another object: index it anew.
        addNote(note);
        break;
      }
      // With the same owner the entry keeps its place; only the note is replaced, as the event may
      // carry another object for the id.
      it->value->note = note;
      if (NoteGroup* group = it->value->group) {
        Ptr<NoteGroup> hold(group);
        hold->fire(nullptr);
      }
      break;
    }
    case ENUM_REMOVED:
      if (BaseObject* o = static_cast<BaseObject*>(object)) removeNote(o->getId());
      break;
    case ENUM_RESET: rebuild(); break;
    default: break;
  }
}
