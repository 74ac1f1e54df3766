// What the rows of a property form read, for the tests of the property windows: the
// caption of each view (a help text as "help: " and its text, a nested section as
// "(section)", a row of a widget made elsewhere as "(widget)"), the rows of a form or of the shown case of a section, and a view by its
// caption.
#pragma once
#include "client/widgets/composite_view.h"
#include "gui/choiceviews.h"
#include "gui/control_views.h"
#include "gui/form.h"
#include "gui/optionalviews.h"
#include "gui/textviews.h"
#include "tests/client/client_test_util.h"
#include <string>
#include <vector>

namespace viewrows {

inline std::string rowOf(View* view) {
  using clienttest::text;
  if (auto* v = dynamic_cast<CaptionView*>(view)) return "help: " + text(v->getText());
  if (dynamic_cast<FormSection*>(view)) return "(section)";
  if (auto* v = dynamic_cast<ControlView*>(view)) return text(v->getName());
  if (auto* v = dynamic_cast<CheckedEditView*>(view)) return text(v->getInner()->getName());
  if (auto* v = dynamic_cast<OptView*>(view)) return text(v->getName());
  if (auto* v = dynamic_cast<EditView*>(view)) return text(v->getName());
  if (auto* v = dynamic_cast<CheckView*>(view)) return text(v->getName());
  if (auto* v = dynamic_cast<ChoiceView*>(view)) return text(v->getName());
  if (auto* v = dynamic_cast<RadioView*>(view)) return text(v->getName());
  if (auto* v = dynamic_cast<MultiView*>(view)) return text(v->getName());
  if (auto* v = dynamic_cast<CompositeView*>(view)) return text(v->getName());
  if (auto* v = dynamic_cast<ComboEditView*>(view)) return text(v->getName());
  if (auto* v = dynamic_cast<InfoView*>(view)) return text(v->getName());
  if (auto* v = dynamic_cast<IndicatorView*>(view)) return text(v->getName());
  if (dynamic_cast<WidgetView*>(view)) return "(widget)";
  return "?";
}

inline std::vector<std::string> rowsOf(ViewGroup* group) {
  std::vector<std::string> out;
  if (group)
    for (const Ptr<View>& v : group->getViews()) out.push_back(rowOf(v));
  return out;
}

// The nth view (from 0) of that caption in the group, or null.
inline View* viewNamed(ViewGroup* group, const std::string& name, int nth = 0) {
  if (!group) return nullptr;
  for (const Ptr<View>& v : group->getViews())
    if (rowOf(v) == name && nth-- == 0) return v;
  return nullptr;
}

}  // namespace viewrows
