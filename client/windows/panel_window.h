// The property window of "Panel" objects, with "Copy", "Notes" and "Remove": "Name",
// "Admin" (read-only: the user the panel belongs to), "Locked" (only for a panel without
// admin), "Title Bars", and for a panel on the server its dashboard itself, live, below
// the rows. GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class IPane;

class PanelWindow : public ObjectWindow {
public:
  PanelWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~PanelWindow() override;

  // The dashboard shown in the window (null for a new panel or several).
  IPane* getDashboard() const { return dashboard; }

private:
  Ptr<IPane> dashboard;
};

// The opener's factory of the "Panel" row.
ObjectWindow* newPanelWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
