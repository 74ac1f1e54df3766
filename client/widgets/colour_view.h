// The property view of a colour (COLORREF): a swatch that opens the system colour dialog
// with the server configuration's custom colours. It also serves as the element view of a
// list of colours.
//
//   form->addView(newColorView("Color", &line->lineColor, session));
//
// GUI thread only.
#pragma once
#include "gui/view.h"

class Session;

class ColorView : public ControlView {
public:
  ColorView(const string& name, uint32_t* value, Session* session);
  // The swatch (client/widgets/colour_edit.h).
  Observable* createControl(IBase* parent) override;

private:
  Ptr<Session> session;
};
