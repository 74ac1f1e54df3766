// Helpers of the form tests: a value control over a native EDIT that reads and writes its
// value through a convertor (the kind of control the property views are made of), a
// control view over it, a text label that records its colours, and the validation a form
// runs when the user confirms.
#pragma once
#include "base/member_listener.h"
#include "gui/view.h"
#include "gui/window.h"
#include "gui/window_event_registry.h"
#include "model/convertor.h"
#include <string>
#include <vector>

namespace viewtest {

// An EDIT whose text is the value's text under the convertor; fires its change source when
// the user edits the text.
class ConvertedEdit : public Observable, public IWidget {
public:
  ConvertedEdit(IBase* parent, IConvertor* convertor) : convertor(convertor) {
    window = createWindow(parent, this, "EDIT", string(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                          WS_EX_CLIENTEDGE);
    if (!window) return;
    window->setFont(getDefaultGuiFont());
    edits = subscribe(getWindowEventRegistry()->getEvent(window, WM_COMMAND, EN_CHANGE),
                      makeMemberListener(this, &ConvertedEdit::onEdited));
  }
  ~ConvertedEdit() override {}
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  void* queryInterface(int id) override { return id == IID_WINDOW ? window.get() : nullptr; }
  void onWindowDestroyed() override { edits = nullptr; }
  Size getPreferredSize(int32_t width, int32_t height) override {
    int32_t w = width > 0 && width < UNBOUNDED_SIZE ? std::max(width, 60) : 140;
    return Size(std::min(w, 220), 21);
  }

  void setEnabled(bool on) override {
    if (window) window->enable(on);
  }
  void setValue(const void* value) override {
    loading = true;
    if (window) window->setText(convertor->text(value));
    loading = false;
  }
  void getValue(void* out) override { convertor->fromString(out, text()); }
  bool isValid() override { return convertor->isValidString(text()); }
  // The error text: what was typed and what is expected instead.
  string getText() override {
    string out("\"");
    out.append(text());
    out.append("\" is not valid: ");
    out.append(convertor->description());
    out.append(" expected");
    return out;
  }
  string text() { return window ? window->getTrimmedText() : string(); }
  IWindow* getWindow() const { return window.get(); }

private:
  void onEdited(IEvent*) {
    if (!loading) changed->fire(nullptr);
  }
  Ptr<IConvertor> convertor;
  Ptr<IWindow> window;
  Ptr<IBase> edits;
  bool loading = false;
};

// A control view of one value through a convertor.
class ConvertedView : public ControlView {
public:
  ConvertedView(const char* name, void* value, IConvertor* convertor)
      : ControlView(string(name), value), convertor(convertor) {}
  Observable* createControl(IBase* parent) override { return edit = new ConvertedEdit(parent, convertor); }
  ConvertedEdit* getEdit() const { return edit.get(); }

private:
  Ptr<IConvertor> convertor;
  Ptr<ConvertedEdit> edit;
};

// A text label that only records what it is told.
class RecordingLabel : public IBase, public ITextLabel {
public:
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  void* queryInterface(int id) override { return id == IID_CAPTION_SOURCE ? static_cast<ITextLabel*>(this) : nullptr; }
  void setText(const string& t) override { text = std::string(t.c_str()); }
  void setTextColor(COLORREF c) override {
    colour = c;
    ++colourings;
  }
  void setBackground(COLORREF) override {}
  std::string text;
  COLORREF colour = 0xDEADBEEF;
  int colourings = 0;
};

// What a form does when the user confirms: the enabled views are validated in order, the
// first invalid one explains itself and nothing is saved; with all valid every view saves.
inline bool apply(const std::vector<View*>& views, std::string& title, std::string& message) {
  for (View* v : views)
    if (v->isEnabled() && !v->isValid()) {
      string t, m;
      v->getError(t, m, true);
      title = t.c_str();
      message = m.c_str();
      return false;
    }
  for (View* v : views) v->save();
  return true;
}

}  // namespace viewtest
