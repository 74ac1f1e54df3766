// The function's property window.
#include "client/windows/function_window.h"
#include "gui/form.h"
#include "gui/gdi.h"
#include "gui/textviews.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/text_convertors.h"
#include "model/types/tool.h"

FunctionWindow::FunctionWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, true, true, true), readOnly(false) {
  Function* function = static_cast<Function*>(getWorkingCopy());
  Form* form = getForm();
  if (!form) return;
  // Nothing of a built-in function is sent: with one among several, all are only shown.
  for (const Ptr<BaseObject>& o : getObjects()->objects)
    if (static_cast<Function*>(o.get())->builtin) readOnly = true;
  // The flag is settled for the whole list before the first view is made, so the form is built
  // either of info views alone or of editable ones, never a mixture.
  if (readOnly) {
    form->addView(newTextInfoView("Name", &function->name));
    form->addView(newTextInfoView("Description", &function->descr));
    form->addView(newMultiLineTextInfoView("Code", &function->code, CODE_COLUMNS, CODE_LINES));
  } else {
    form->addView(newTextView("Name", &function->name, 1, 0xFFFFFFFFu));
    // The minimum of 0 lets the description stay empty, unlike the name with its minimum of 1.
    form->addView(newTextView("Description", &function->descr, 0, 0xFFFFFFFFu));
    Ptr<Font> font(createFont(11, false, true, DEFAULT_CHARSET));
    // The columns and lines set the size of the box, not a limit on the code: the convertor
    // accepts text from 0 characters up to the largest 32-bit length.
    form->addView(newEditView("Code", &function->code, newTextConvertor(0, 0xFFFFFFFFu), CODE_COLUMNS, CODE_LINES,
                              false, font.get()));
  }
  form->load();
}

ObjectWindow* newFunctionWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new FunctionWindow(parent, session, mirror, objects);
}
