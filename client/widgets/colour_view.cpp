#include "client/widgets/colour_view.h"
#include "client/session/session.h"
#include "client/widgets/colour_edit.h"

ColorView::ColorView(const string& name, uint32_t* value, Session* s) : ControlView(name, value), session(s) {}

Observable* ColorView::createControl(IBase* parent) { return newColorEdit(parent, session); }
