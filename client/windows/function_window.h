// The property window of "Function" objects, the functions of the server's expression
// language. A built-in function is the server's own: its name, description and code are
// only shown. Any other has its name (at least one character), a description and its code
// in a 50-column, 8-line box in a small fixed-pitch font. With "Copy", "Notes" and
// "Remove". Several functions among which one is built-in are only shown: nothing of a
// built-in function is ever sent. GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class FunctionWindow : public ObjectWindow {
public:
  static const uint32_t CODE_COLUMNS = 50;
  static const uint32_t CODE_LINES = 8;

  FunctionWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  // Whether the window only shows the function (a built-in one).
  bool isReadOnly() const { return readOnly; }

private:
  bool readOnly;
};

// The opener's factory of the "Function" row.
ObjectWindow* newFunctionWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
