// The base of the session's composite views (object references, OIDs, images, sounds): an
// inner view (a choice, an edit, a name) with a row of icon buttons beside it. Validity,
// errors and changes are the inner view's; enable and disable reach it too, while the
// view's own count starts at 1, so that one disable still counts it as enabled.
#pragma once
#include "client/widgets/button_row.h"
#include "gui/view.h"

class CompositeView : public View {
public:
  // inner may be null (a view of buttons only).
  CompositeView(const string& name, View* inner);
  ~CompositeView() override;

  bool isValid() override { return inner ? inner->isValid() : true; }
  void getError(string& title, string& message, bool focus) override;
  // name + ":".
  IBase* createLabel(IBase* parent) override;
  bool isChanged() override { return inner ? inner->isChanged() : false; }
  void enable() override;
  void disable() override;
  bool isEnabled() override { return enableCount >= 0; }

  View* getInner() const { return inner.get(); }
  const string& getName() const { return name; }
  ButtonBar* getButtons() const { return buttons.bar.get(); }
  BorderPane* getPane() const { return buttons.pane.get(); }

protected:
  // The caption for the inner view: the row's, or a label of its own where the row has
  // none (a view without a name), so that the inner view can report its state.
  static IBase* captionFor(IBase* caption);

  string name;
  Ptr<View> inner;
  int32_t enableCount;
  ButtonRow buttons;
};
