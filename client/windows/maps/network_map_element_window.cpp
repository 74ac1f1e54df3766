// The map element's property window.
#include "client/windows/maps/network_map_element_window.h"
#include "client/session/session.h"
#include "client/widgets/code_editor_field.h"
#include "client/widgets/font_view.h"
#include "client/widgets/session_view_factories.h"
#include "common/mirror.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/template.h"
#include "model/types/netmap.h"
#include "model/types/textforms.h"

namespace {

enum : uint32_t { ELEMENT_ITEM = 0, ELEMENT_LINK = 1 };
enum : uint32_t { ITEM_DEVICE = 0, ITEM_NETWORK = 1, ITEM_SUBMAP = 2, ITEM_STATIC = 3 };

TemplateContext* variables(Session* session, uint32_t index) {
  TemplateContextSet* set = session ? session->getVariableContext() : nullptr;
  return set ? set->get(index) : nullptr;
}

// The master device of the element's Link, -1 when the Link or its master is unknown.
int32_t masterDeviceOf(Session* session, NetworkMapElement* e) {
  AMirror* links = session ? session->mirrorOf<Link>() : nullptr;
  Link* link = links ? static_cast<Link*>(links->find(e->linkID)) : nullptr;
  return link ? (int32_t)link->masterDevice : -1;
}

}  // namespace

NetworkMapElementWindow::NetworkMapElementWindow(IWindow* parent, Session* session, AMirror* mirror,
                                                 ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, true, false, false, true) {
  NetworkMapElement* e = dynamic_cast<NetworkMapElement*>(getWorkingCopy());
  Form* form = getForm();
  if (!e || !form) return;
  Session* s = session;
  auto colour = [s](const char* name, bool* use, uint32_t* value) {
    return newOptView(use, name, newColorView(name, value, s), string());
  };
  // The element's name is its label template; device: the device whose walk "Insert Oid"
  // offers (an id, -1 for the MIB tree, or its look-up).
  auto label = [s, e](uint32_t variablesOf, auto device) {
    return newOptView(&e->itemUseLabel, "Label",
                      newFunctionEditView("Label", &e->name, variables(s, variablesOf), s, device), string());
  };
  auto refresh = [s, e] {
    return newIntervalChoiceView("Label Refresh Interval", &e->labelRefreshInterval, s, 1, 86400, true);
  };

  form->addTabPage("General", 1);
  form->addView(newNamedNumberInfoView("Type", &e->type, getArrayEnum(mapElementTypeChoices)));
  if (e->type == ELEMENT_LINK) {
    // The link's variables and those of its master device, which is looked up when "Insert
    // Oid" is chosen: the Link list may still be on its way when the window opens, and the
    // link's master may change while it is open.
    if (s) s->mirrorOf<Link>();  // asked for now, to be in by then
    form->addView(label(TEMPLATE_SNMP_INTERFACE, function<int32_t()>([s, e] { return masterDeviceOf(s, e); })));
    form->addView(refresh());
    form->addView(newOptView(&e->linkUseWidth, "Thickness",
                             newNumberChoiceView("Thickness", &e->linkWidth, s, 1, 10, false, vector<uint32_t>()),
                             string()));
    form->addView(colour("Color", &e->itemUseUpColor, &e->itemUpColor));
    form->addView(colour("Full Color", &e->itemUseDownCompleteColor, &e->itemDownCompleteColor));
    form->addView(colour("Label Color", &e->itemUseDownPartialColor, &e->itemDownPartialColor));
  } else if (e->type == ELEMENT_ITEM) {
    form->addView(newNamedNumberInfoView("Item Type", &e->itemType, getArrayEnum(mapItemTypeChoices)));
    form->addView(newCaptionView("Map specific values of following settings are used for this item if not "
                                 "specified here"));
    // The five status colours of a device, or of the devices of a submap.
    auto statusColours = [&](const char* unknown, const char* up, const char* partial, const char* down,
                             const char* acked) {
      form->addView(colour(unknown, &e->itemUseUnknownColor, &e->itemUnknownColor));
      form->addView(colour(up, &e->itemUseUpColor, &e->itemUpColor));
      form->addView(colour(partial, &e->itemUseDownPartialColor, &e->itemDownPartialColor));
      form->addView(colour(down, &e->itemUseDownCompleteColor, &e->itemDownCompleteColor));
      form->addView(colour(acked, &e->itemUseAckedColor, &e->itemAckedColor));
    };
    switch (e->itemType) {
      case ITEM_DEVICE:
        form->addView(label(TEMPLATE_DEVICE, (int32_t)e->itemID));
        form->addView(refresh());
        statusColours("Unknown", "Up", "Down Partial", "Down Complete", "Acked");
        break;
      case ITEM_NETWORK:
        form->addView(label(TEMPLATE_NETWORK, -1));
        form->addView(refresh());
        form->addView(colour("Color", &e->itemUseUpColor, &e->itemUpColor));
        break;
      case ITEM_SUBMAP:
        form->addView(label(TEMPLATE_NETMAP, -1));
        form->addView(refresh());
        statusColours("All Unknown", "All Up", "Some Partially Down", "Some Completely Down", "Some Acknowledged");
        break;
      default:
        // A static element's label is its text as it stands.
        form->addView(newOptView(&e->itemUseLabel, "Label", newTextAreaView("Label", &e->name), string()));
        form->addView(refresh());
        form->addView(colour("Color", &e->itemUseUpColor, &e->itemUpColor));
        break;
    }
    form->addView(newOptView(&e->itemUseShape, "Shape",
                             newChoiceView("Shape", &e->itemShape, getArrayEnum(mapShapeChoices), false), string()));
  }
  form->addView(newOptView(&e->itemUseFont, "Font", newFontView("Font", &e->itemFont, s), string()));

  form->addTabPage("Image", 1);
  form->addView(newOptView(&e->itemUseImage, "Image", newImageView(s, "Image", &e->itemImage), string()));
  form->addView(newOptView(&e->itemUseImageScale, "Scale",
                           newTrackSelectComboView("Scale", &e->itemImageScale, s, 1, 1000), string("%")));
  form->load();
}

NetworkMapElementWindow::~NetworkMapElementWindow() { close(); }

ObjectWindow* newNetworkMapElementWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new NetworkMapElementWindow(parent, session, mirror, objects);
}
