// The arithmetic of the form layout, apart from any window: the label column shared with
// nested layouts, the preferred size and the placement of every row's label, control and
// extra (or wide widget). The layout asks its child windows through FormRows; tests ask
// stand-ins (natively too, under the sanitizers). Margins are {left, top, right, bottom}.
#pragma once
#include "base/geometry.h"
#include "base/vector.h"
#include <cstdint>

// The three slots of a row: a label, a control and, after the control, an extra; a row
// with neither label nor control uses the third slot for a widget spanning the row.
enum FormSlot { FORM_LABEL = 0, FORM_CONTROL, FORM_THIRD, FORM_SLOTS };

class FormRows {
public:
  virtual ~FormRows() {}
  virtual uint32_t count() = 0;
  virtual bool has(uint32_t row, FormSlot slot) = 0;
  // The slot's window has the visible style.
  virtual bool visible(uint32_t row, FormSlot slot) = 0;
  virtual Size ask(uint32_t row, FormSlot slot, int32_t width, int32_t height) = 0;
  // The label column of a wide widget that shares it (a nested layout); false for others.
  virtual bool getColumn(uint32_t row, int32_t* width) = 0;
  virtual void setColumn(uint32_t row, int32_t width) = 0;
};

// A wide row: neither label nor control, a widget in the third slot.
bool isWideRow(FormRows& rows, uint32_t row);
// The widest label (asked with (0, 0)) or, when wider, the widest label column of a
// visible nested layout (compared unsigned); 0 without either.
int32_t formMeasuredLabels(FormRows& rows);
// The label column of a layout: max(minimum, measured labels); it is handed down to every
// nested layout. gap: 6 between labels and controls, 0 when neither labels nor a minimum
// give the column any width.
int32_t formLabelColumn(FormRows& rows, int32_t minimum, int32_t* gap);
Size formPreferredSize(FormRows& rows, const Rect& margins, int32_t minimum, bool expand, int32_t width,
                       int32_t height);

struct FormPlacement {
  uint32_t row;
  FormSlot slot;
  Rect rect;  // empty: the window is hidden away
};
// Places the rows in a client area: labels right-aligned in the column, controls after it
// at the size they answer, extras after the controls, wide widgets across; rows whose
// control (or wide widget) is hidden take no room; the last row's control or widget is
// offered an unbounded height so that a growing one takes the rest.
void formLayout(FormRows& rows, const Rect& margins, int32_t minimum, Size client, vector<FormPlacement>& out);
