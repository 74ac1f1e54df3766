// A mirror of any registered type, made from its interface, with no path and no server:
// what the opener's tests hand to the opener beside an object of the type.
//
//   Ptr<AMirror> mirror(new AnyMirror(ObjectInterface::byName(strview("Device"))));
#pragma once
#include "common/mirror.h"
#include "model/objectinterface.h"

class AnyMirror : public AMirror {
public:
  explicit AnyMirror(ObjectInterface* t) : iface(t) {
    name = t->name;
    type = t->name;
  }
  BaseObject* create() override { return iface->factory(); }
  void copy(BaseObject* target, BaseObject* source) override {
    for (const Ptr<ObjectProperty>& p : iface->properties) p->copy(target, source);
  }
  ObjectInterface* iface;
};
