// The notes of every object: "Note" objects (type id 9) whose "objID" names the object they
// belong to. The NoteIndex of a connection follows the session's Note mirror and answers
// whether an object has notes and which; a NoteGroup fires (without event data) whenever a
// note of one of the objects its filter finds is added, changed or removed.
//
//   Ptr<NoteIndex> notes = new NoteIndex(session);
//   if (notes->hasNotes(deviceId)) ... notes->notesOf(deviceId) ...
//   Ptr<NoteGroup> group(notes->groupFor(visibleDevices));   // one group per filter
//   Ptr<IBase> sub(subscribe(group, makeMemberListener(this, &Pane::onNotes)));
//
// A note belongs to the first group, in the cache's key order, whose filter finds its owner;
// notes of no group wait in an unassigned list until a group for them is made. A note whose
// "objID" changes moves to its new owner. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/list.h"
#include "base/map.h"
#include "base/vector.h"
#include "model/cache.h"
#include "model/enum.h"
#include "model/types/records.h"
#include <cstdint>

class Session;
class NoteIndex;
class NoteGroup;

// One note in the index.
struct NoteEntry : list_node {  // the link in its group's list or in the unassigned list
  uint32_t noteId = 0;
  uint32_t owner = 0;
  Ptr<Note> note;
  NoteGroup* group = nullptr;
  map<uint32_t, NoteEntry*>::iterator ownerLink;
  static NoteEntry* of(list_node* n) { return static_cast<NoteEntry*>(n); }
};

// The notes of the objects one filter finds. Its counting reports the first use and the
// last release to the index's cache, which frees it at once when nobody holds it.
class NoteGroup : public Cached<Dependee> {
public:
  NoteGroup(NoteIndex* index, IEnum* filter);
  // Every entry of the group goes back to the unassigned list; then the listeners go.
  ~NoteGroup() override;

  bool covers(uint32_t owner) { return filter && filter->find(owner); }
  uint32_t noteCount() const;
  IEnum* getFilter() const { return filter; }

private:
  friend class NoteIndex;
  NoteIndex* index;  // null once the index is gone
  Ptr<IEnum> filter;
  list_node entries;
};

class NoteIndex : public IBase {
public:
  // Follows the session's Note mirror.
  explicit NoteIndex(Session* session);
  // Follows any enumeration of notes (the mirror, or a collection in tests).
  explicit NoteIndex(IEnum* notes);
  ~NoteIndex() override;

  // At least one note belongs to the object.
  virtual bool hasNotes(uint32_t objectId);
  // The notes of the object, in the order they were indexed.
  virtual vector<Ptr<Note>> notesOf(uint32_t objectId);
  // The shared group of the filter (no reference added: the caller takes one). A new group
  // adopts every unassigned note whose owner the filter finds.
  virtual NoteGroup* groupFor(IEnum* ownerFilter);

  // The mirror's events: 0 added, 1 changed, 2 removed, 3 reset or loaded.
  void onNotesChanged(uint32_t code, void* object);

  uint32_t noteCount() const { return entries.size(); }
  uint32_t unassignedCount() const;
  uint32_t groupCount() const { return groups.size(); }

private:
  friend class NoteGroup;
  struct GroupKey {
    uintptr_t index, filter;
    bool operator<(const GroupKey& o) const { return index != o.index ? index < o.index : filter < o.filter; }
  };
  typedef KeyedCache<GroupKey, NoteGroup> GroupCache;

  void follow(IEnum* notes);
  void addNote(Note* note);
  void removeNote(uint32_t noteId);
  void rebuild();
  // The first live group, in key order, whose filter finds the owner; null when none.
  NoteGroup* groupOf(uint32_t owner);
  // Puts an indexed entry into its group (which fires) or the unassigned list.
  void place(NoteEntry* entry);
  // Takes an entry out of the owner index and its list; its group (if any) fires.
  void unplace(NoteEntry* entry);
  void groupMade(NoteGroup* group);
  void groupGone(NoteGroup* group);

  Ptr<IEnum> notes;
  Ptr<IBase> subscription;
  map<uint32_t, NoteEntry*> entries;
  map<uint32_t, NoteEntry*> byOwner;
  list_node unassigned;
  Ptr<GroupCache> cache;
  // The live groups in the cache's key order (the filter's address).
  map<uintptr_t, NoteGroup*> groups;
};
