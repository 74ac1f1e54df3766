// The chain of adds of a map wizard and what undoes it. A wizard adds its objects one after
// the other (a device, then its map element; a link, its element, then the link tied to
// the element), each add started from the reply of the one before. The chain follows the
// requests and answers, for each event, what must be removed so that the server ends as it
// was before the wizard whenever the wizard does not finish:
//
//   AddChain chain(2);                          // two slots: device, element
//   chain.sent(0);                              // CMD_ADDOBJ of the device on its way
//   chain.replied(true, 41);                    // -> nothing to remove: slot 0 is id 41
//   chain.back(0);                              // -> remove slot 0 (id 41): Back
//   chain.sent(0); chain.replied(true, 42);
//   chain.finishing(); chain.sent(1);           // "Finish": the last adds, the window goes
//   chain.replied(false, 0);                    // -> remove slot 0 (id 42): the error
//   ... or chain.replied(true, 43); chain.finish();   // the last answer: done
//
// Rules: an error reply removes everything added, newest first; closing the wizard before
// it finished removes everything added, and when an add is still on its way, also what
// that reply creates once it arrives; after finishing() closing the window removes nothing
// (the adds go on), an error still rolls back; after finish() nothing is rolled back. A
// slot may be sent again after back() (Back, then Next). No Win32 here.
#pragma once
#include "base/vector.h"
#include <cstdint>

class AddChain {
public:
  struct Removal {
    int32_t slot;
    uint32_t id;
    bool operator==(const Removal& o) const { return slot == o.slot && id == o.id; }
  };
  typedef vector<Removal> Removals;
  enum State { RUNNING, FINISHING, DONE, FAILED, CLOSED };

  explicit AddChain(int32_t slots);

  // The add of the slot is on its way (ignored while another is, or once over).
  bool sent(int32_t slot);
  // The answer to the add on its way: ok with the new id, or an error. Answers without a
  // request on the way remove nothing and change nothing.
  Removals replied(bool ok, uint32_t id);
  // The wizard goes a step back over the slot: it is removed when added.
  Removals back(int32_t slot);
  // The window closed before the end: everything added goes now, and what an add still on
  // its way creates goes when its answer arrives. Nothing once finishing or over.
  Removals close();
  // "Finish": the window closes while the remaining adds go on; an error still rolls back.
  void finishing();
  // The last answer arrived (or there is nothing more to add): nothing is rolled back
  // afterwards. Ignored while an add is on its way.
  void finish();

  bool pending() const { return pendingSlot >= 0; }
  int32_t pendingOn() const { return pendingSlot; }
  bool added(int32_t slot) const { return slot >= 0 && slot < (int32_t)ids.size() && ids[slot] != NONE; }
  uint32_t idOf(int32_t slot) const { return slot >= 0 && slot < (int32_t)ids.size() ? ids[slot] : NONE; }
  State state() const { return current; }
  // Whether the wizard must stay alive: an answer is still to be handled.
  bool needsReply() const { return pending(); }

  static constexpr uint32_t NONE = 0xFFFFFFFFu;

private:
  Removals removeAll();

  vector<uint32_t> ids;
  int32_t pendingSlot;
  State current;
};
