// The property window of "Network Map Element" objects, tabbed, with "Remove":
//   "General"  the element's kind (shown only) and, by kind, its own appearance values, each
//              beside a switch that says whether it replaces the map's (which in turn
//              replaces the server's default):
//                a link: label, label refresh, thickness, its colour, full colour and label
//                        colour (kept in the element's up, down-complete and down-partial
//                        colours);
//                an item: its item kind (shown only), then by that kind the label (a
//                        template over the device, network or map; plain text for a
//                        static element), label refresh and the status colours, and the
//                        shape;
//                a dependency: nothing more;
//              and for every kind the font;
//   "Image"    the element's own picture and its scale.
// GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class NetworkMapElementWindow : public ObjectWindow {
public:
  NetworkMapElementWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~NetworkMapElementWindow() override;
};

// The opener's factory of the "Network Map Element" row.
ObjectWindow* newNetworkMapElementWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
