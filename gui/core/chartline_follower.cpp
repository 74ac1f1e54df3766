/*
 * Narrows the collection's events to those of one line, plus those that carry no object, and
 * passes each on as a null event.
 */
#include "gui/core/chartline_follower.h"

ChangeForwarder::ChangeForwarder(ChartLine* l, IEnum* c) : dependee(new Dependee), line(l), collection(c) {
  if (collection) subscription = collection->subscribe(EnumCallback(this, &ChangeForwarder::onCollectionEvent));
}

ChangeForwarder::~ChangeForwarder() { subscription = nullptr; }

void ChangeForwarder::onCollectionEvent(uint32_t code, void* object) {
  BaseObject* o = static_cast<BaseObject*>(object);
  if (o && (!line || o->getId() != line->getId())) return;
  // Keeps this object alive should a listener drop the last other reference during the fire.
  Ptr<ChangeForwarder> self(this);
  dependee->fire(nullptr);
}
