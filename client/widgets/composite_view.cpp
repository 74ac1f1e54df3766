#include "client/widgets/composite_view.h"

CompositeView::CompositeView(const string& n, View* i) : name(n), inner(i), enableCount(1) {}

CompositeView::~CompositeView() {}

void CompositeView::getError(string& title, string& message, bool focus) {
  if (inner) inner->getError(title, message, focus);
}

IBase* CompositeView::createLabel(IBase* parent) {
  string text(name);
  text.append(":");
  return newViewLabel(parent, text);
}

void CompositeView::enable() {
  ++enableCount;
  if (inner) inner->enable();
}

void CompositeView::disable() {
  --enableCount;
  if (inner) inner->disable();
}

IBase* CompositeView::captionFor(IBase* caption) { return caption ? caption : new ViewLabel(nullptr); }
