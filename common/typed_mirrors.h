// The typed mirrors of the client: one TypedMirror instance per object class that some part
// of the client mirrors (66 of them), and the rule by which a shared list gets its class.
//
//   Ptr<AMirror> m = newSharedMirror(15, messenger);     // the Device list: ClientDevice objects
//   m->start(nv::makePath(103, 15, -1), false, -1);
//
// Shared lists ([103, list id], kept one per list in the session) always get the client
// flavour of a type that has two (Device, Service, Function, Discover Info, File, Network
// Map, Tool): the client class derives from the model class, so a caller that wants the
// model flavour is served too, and a pane that needs the client class never finds the
// model class there. Router tables ("Pallix" types) and the plain objects of [20, 34] are
// private to the window or pane that makes them.
#pragma once
#include "common/mirror.h"
#include <cstdint>

typedef AMirror* (*MirrorFactory)(ZibMsng* messenger);

template <class T>
AMirror* newTypedMirror(ZibMsng* messenger) {
  return new TypedMirror<T>(messenger);
}

// One typed mirror instance.
struct MirrorInstance {
  const char* typeName;   // the element type ("" for the root type of [20, 34])
  uint32_t typeId;        // 0xFFFFFFFF for types without a list of their own
  const char* className;  // the class the client makes
  const char* modelClass; // the model class standing in for it until the client class
                          // exists (null when the class itself is used)
  bool shared;            // a list [103, list id] kept in the session's map
  MirrorFactory make;
};

// The 66 instances, in the order of their tables of virtual operations.
const MirrorInstance* mirrorInstances();
uint32_t mirrorInstanceCount();

// A new mirror (count 0) of a shared list of that type id with the class the rule above
// gives; null for a type id without one.
AMirror* newSharedMirror(uint32_t typeId, ZibMsng* messenger);
// A new mirror (count 0) of any registered type name through its factory, for lists whose
// type has no typed mirror; null for an unknown name.
AMirror* newInterfaceMirror(const string& typeName, ZibMsng* messenger);

// A new private mirror (count 0) of a router's interfaces ("Pallix Interface"), started on
// [103, 78, device, 20, 0], unordered.
AMirror* newZibInterfaceMirror(ZibMsng* messenger, uint32_t deviceId);
