// The element popup (see element_popup.h).
#include "client/windows/maps/element_popup.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/charts/chart_view.h"
#include "client/charts/popup_chart.h"
#include "client/session/session.h"
#include "client/windows/maps/netmap_editor_pane.h"
#include "gui/keyboard.h"
#include "gui/textview.h"
#include "gui/toplevel.h"
#include "gui/window_event_registry.h"
#include "message/vocabulary.h"
#include "net/zibmsng.h"
#include <windows.h>

namespace {
// The command and the list it is sent to; the list is the second part of the address built in the
// constructor.
const uint32_t CMD_DESCRIBE_ELEMENT = 20;
const uint32_t ELEMENT_LIST = 74;
}  // namespace

ElementPopup::ElementPopup(Session* s, IWindow* parent, const string& firstText, uint32_t elementId) : session(s) {
  // The object starts with no holder, and the callback, the listener and self below may all take
  // and release references to it. This extra count keeps such a release from deleting it during
  // construction. It is taken back at the end by a plain decrement, which deletes nothing, so the
  // caller can become the first holder.
  ++count;
  if (elementId != 0xFFFFFFFFu && session && session->getMessenger()) {
    cout << "request expand " << elementId << endl;
    nv::message msg;
    vector<uint32_t> to;
    to.push_back(103);
    to.push_back(ELEMENT_LIST);
    msg.setU32Array(nv::SYS_TO, to);
    msg.setU32(nv::SYS_CMD, CMD_DESCRIBE_ELEMENT);
    msg.setU32(nv::STD_ID, elementId);
    // Kept so that the reply can be dropped: releasing request, as onWindowDestroyed does, gives
    // up the answer.
    request = session->getMessenger()->send(msg, PendingRequest::Callback(this, &ElementPopup::onReply), 0);
  }
  popup = newPopupWindow(parent, true);
  if (popup) {
    text = newPlainTextView(popup, firstText, true);
    if (text) {
      text->setBackground(0xFFFFFF);
      popup->setCenter(text);
    }
    if (IWindow* w = popup->getWindow()) {
      destroySubscription = subscribe(getWindowEventRegistry()->getEvent(w, WM_DESTROY, 0),
                                      makeMemberListener(this, &ElementPopup::onWindowDestroyed));
      // The window keeps the popup alive until it goes.
      self = this;
    }
  }
  --count;
}

ElementPopup::~ElementPopup() {
  chart = nullptr;
  request = nullptr;
  destroySubscription = nullptr;
}

IWindow* ElementPopup::getWindow() const { return popup ? popup->getWindow() : nullptr; }

string ElementPopup::getText() const { return text ? text->getText() : string(); }

void ElementPopup::addView(IBase* widget) {
  if (!popup || !widget) return;
  popup->setSouth(widget);
  if (IWindow* w = popup->getWindow()) w->layout();
}

// The holder comes before the check, so a chart passed in without any other owner is released, not
// leaked, when there is no popup to show it.
void ElementPopup::addChart(PopupChart* c) {
  Ptr<PopupChart> hold(c);
  if (!popup || !c) return;
  chart = c;
  addView(c->getView());
}

// The cast is sound because addChart is the one place that stores a chart here.
PopupChart* ElementPopup::getChart() const { return static_cast<PopupChart*>(chart.get()); }

void ElementPopup::addSubmap(NetworkMap* submap) {
  if (!popup || !submap) return;
  submapPane = new NetMapEditorPane(session, popup, submap, true);
  addView(submapPane->getContainer());
}

// Replaces the first text with the error or the name from the reply; a reply without a name leaves
// the text empty. A window not yet visible just gets the text, with no refit.
void ElementPopup::onReply(nv::message& reply) {
  Ptr<ElementPopup> hold(this);
  request = nullptr;
  if (!text) return;
  if (reply.getU32(nv::SYS_STATUS, 0) == nv::STATUS_ERROR) {
    text->setText(nv::errorText(reply));
  } else {
    string name = reply.getString(nv::STD_NAME, string());
    cout << "on request " << name << endl;
    text->setText(name);
  }
  IWindow* w = getWindow();
  if (w && IsWindowVisible(w->getHandle())) {
    // Grown (or shrunk) to the new text below its chart, and kept on the screen as it was
    // placed when it showed.
    refitToolTip(w);
    w->layout();
  }
}

// Clearing self may release the last reference, so hold puts off the deletion until the method has
// returned. The request, the submap pane and the chart are let go here even if someone else still
// holds the popup.
void ElementPopup::onWindowDestroyed(IEvent*) {
  Ptr<ElementPopup> hold(this);
  request = nullptr;
  destroySubscription = nullptr;
  submapPane = nullptr;
  chart = nullptr;
  self = nullptr;
}
