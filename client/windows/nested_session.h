// The nested session of a device window: for a device that runs the monitoring server
// itself, the device window holds a whole client session to that server on its "Zelk" page
// (its login, its lists, its dashboard). The session of the windows lives above this room,
// so the program hands its maker in at start-up:
//
//   setNestedSessionFactory(&newNestedClientSession);    // client/frame, with the windows
//   ...
//   Ptr<IBase> content;
//   Ptr<Session> nested(newNestedSession(formLayout, content));   // null without a maker
//   form->addWideWidget(content);
//   Ptr<ServerLogin> login(nestedLogin(device));
//   if (!sameLogin(login, nested->getLogin()) || nested->getStatus() == 0)
//     nested->connect(login, Session::StatusCallback());
//
// The login goes to the device's first address (0.0.0.0 without one) on the server port,
// with the device's user name and its stored password ("pwd", as the server sends it; the
// placeholder the form shows in "passwordCopy" is never taken for one). GUI thread only.
#pragma once
#include "base/ibase.h"
#include <cstdint>

class Device;
class ServerLogin;
class Session;

// A new session (count 0) whose content pane is made in the parent and handed out through
// content (a widget for a form's row).
typedef Session* (*NestedSessionFactory)(IBase* parent, Ptr<IBase>& content);

// The maker (null: none, the page stays empty).
void setNestedSessionFactory(NestedSessionFactory factory);
NestedSessionFactory nestedSessionFactory();
// A session from the maker, or null (logged) without one.
Session* newNestedSession(IBase* parent, Ptr<IBase>& content);

// The port nested sessions log in to: 8291. Tests move it to the port of their second test
// server (0 restores the default).
uint16_t nestedServerPort();
void setNestedServerPort(uint16_t port);

// The login (count 0) of the device's server.
ServerLogin* nestedLogin(Device* device);
// Same address, port, user and password (null equals only null).
bool sameLogin(ServerLogin* a, ServerLogin* b);
