// The product's operator side: the toolkit's message boxes and the process clipboard.
#include "base/event_records.h"
#include "base/ostream.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/confirmer.h"
#include "gui/mainwindow.h"
#include "gui/messagebox.h"

namespace {

// Turns a message box's answer (1 Yes, 0 No or closed) into the confirmer's FlagEvent.
class YesNoAnswer : public EventListener {
public:
  explicit YesNoAnswer(EventListener* l) : listener(l) {}
  void onEvent(IEvent* event) override {
    ValueEvent* value = static_cast<ValueEvent*>(event);
    Ptr<EventListener> l = listener;
    listener = nullptr;  // one answer
    if (!l) return;
    FlagEvent answer(value && value->value() != 0);
    l->onEvent(&answer);
  }

private:
  Ptr<EventListener> listener;
};

class MessageBoxUi : public ConfirmerUi {
public:
  // The question is the box itself (it holds itself while its window exists); without a
  // parent it stands above the main window.
  IBase* askYesNo(IWindow* parent, const string& title, const string& question, EventListener* answer) override {
    return ::askYesNo(parent ? parent : getMainWindow(), title, question, new YesNoAnswer(answer));
  }
  void closeQuestion(IBase* question) override {
    if (question) static_cast<MessageBox*>(question)->close();
  }
  void showError(const string& title, const string& text) override {
    if (!showMessageBox(getMainWindow(), title, text, nullptr)) cout << title << ": " << text << endl;
  }
  bool setClipboardText(const string& text) override { return processClipboard()->setText(text); }
};

}  // namespace

ConfirmerUi* newDefaultConfirmerUi() { return new MessageBoxUi; }
