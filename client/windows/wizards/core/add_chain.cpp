/*
 * Keeps one id per slot and at most one outstanding request, and answers events with the removals
 * the caller has to carry out; it sends nothing itself. An id leaves the table as it is handed
 * out, so the same object isn't reported twice.
 */
#include "client/windows/wizards/core/add_chain.h"

AddChain::AddChain(int32_t slots) : pendingSlot(-1), current(RUNNING) {
  for (int32_t i = 0; i < slots; ++i) ids.push_back(NONE);
}

bool AddChain::sent(int32_t slot) {
  if (pending() || slot < 0 || slot >= (int32_t)ids.size()) return false;
  if (current != RUNNING && current != FINISHING) return false;
  // A filled slot is refused, since a second id would overwrite the one needed for its removal.
  if (ids[slot] != NONE) return false;
  pendingSlot = slot;
  return true;
}

AddChain::Removals AddChain::removeAll() {
  Removals out;
  // Runs downwards so that dependants go first: ids 41 and 57 give slot 1 (57), then slot 0 (41).
  for (int32_t i = (int32_t)ids.size(); i-- > 0;) {
    if (ids[i] == NONE) continue;
    out.push_back({i, ids[i]});
    ids[i] = NONE;
  }
  return out;
}

AddChain::Removals AddChain::replied(bool ok, uint32_t id) {
  if (!pending()) return Removals();
  int32_t slot = pendingSlot;
  pendingSlot = -1;
  // Stored before the CLOSED test, so a late answer's object is among those removed.
  if (ok && id != NONE) ids[slot] = id;
  if (!ok || id == NONE) {
    // The server refused a step: nothing of the wizard stays.
    if (current != CLOSED) current = FAILED;
    return removeAll();
  }
  if (current == CLOSED) return removeAll();
  return Removals();
}

AddChain::Removals AddChain::back(int32_t slot) {
  Removals out;
  if (current != RUNNING || pending() || !added(slot)) return out;
  out.push_back({slot, ids[slot]});
  ids[slot] = NONE;
  return out;
}

AddChain::Removals AddChain::close() {
  if (current != RUNNING) return Removals();
  current = CLOSED;
  // With an add on its way, its reply brings the rest (replied removes all then).
  return removeAll();
}

void AddChain::finishing() {
  if (current == RUNNING) current = FINISHING;
}

void AddChain::finish() {
  if ((current == RUNNING || current == FINISHING) && !pending()) current = DONE;
}
