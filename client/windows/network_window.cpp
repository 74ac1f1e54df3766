// The network's property window.
#include "client/windows/network_window.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/address_convertors.h"
#include "model/types/device.h"
#include "model/valuetype.h"

namespace {

// Lets the user edit a network's name and its list of subnets. The constructor binds both views to
// the base window's working copy and loads the form last, once the views are in place. This limit
// caps how many subnets the list takes.
const uint32_t MAX_SUBNETS = 10;

}  // namespace

NetworkWindow::NetworkWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, false, true, true) {
  Network* network = static_cast<Network*>(getWorkingCopy());
  Form* form = getForm();
  if (!form) return;
  form->addView(newTextView("Name", &network->name, 0, NO_LIMIT));
  form->addView(newEditMultiView("Subnets", &network->subnets, newU32PairValueType(),
                                 newNetworkAddressConvertor(true, true), 0, MAX_SUBNETS));
  form->load();
}

ObjectWindow* newNetworkWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new NetworkWindow(parent, session, mirror, objects);
}
