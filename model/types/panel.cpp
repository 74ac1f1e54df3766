// Panels and their elements.
#include "model/types/panel.h"

// Builds the two panel types from the field lists in panel.h, and has each new Panel name
// PanelElement as its element type.
ZELK_DEFINE_OBJECT_TYPE(PanelElement, BaseObject, 77, "Panel Element", PANEL_ELEMENT_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(Panel, ObjectList, 59, "Panel", PANEL_FIELDS)

Panel::Panel() { type = PanelElement::typeInterface()->name; }

void copyObjectFields(PanelElement* target, const PanelElement* source) { *target = *source; }
