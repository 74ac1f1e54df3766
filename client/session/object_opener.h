// The session's object-window opener as the session and the rooms below the windows know
// it: whoever wants the property window of some objects asks it, and it brings an open
// window of the same objects to the front or builds the one that belongs to their type.
// The windows' room implements it (ObjectWindowOpener) and the program's session makes
// one per session:
//
//   if (ObjectOpener* opener = session->objectOpener())
//     opener->openById(session->mirrorOf<Device>(), 42, pane);   // once the list has loaded
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/vector.h"
#include <cstdint>

class AMirror;
class BaseObject;
class ObjectArray;

class ObjectOpener : public IBase {
public:
  // openByIds with the one id.
  virtual void openById(AMirror* mirror, uint32_t id, IBase* parent) = 0;
  // The objects of those ids (in that order; ids the mirror does not hold are skipped),
  // once the mirror has loaded; nothing for an empty list.
  virtual void openByIds(AMirror* mirror, const vector<uint32_t>& ids, IBase* parent) = 0;
  // The window of the one object (a copy the window may edit).
  virtual void openObject(AMirror* mirror, BaseObject* object, IBase* parent) = 0;
  // The window of the objects edited together.
  virtual void openObjects(AMirror* mirror, ObjectArray* objects, IBase* parent) = 0;
};
