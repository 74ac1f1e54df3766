// Choice convertors over an enumeration, through a name-indexed proxy of it.
#include "model/choice_convertors.h"
#include "base/event.h"
#include "model/collection.h"
#include "model/number_convertors.h"

namespace {

// Converts between a u32 id and the name of the item it selects. Names and ids are looked up in a
// name-indexed proxy of the enumeration, and the proxy's events, whatever their code, are passed
// on as one change notice without an argument.
class SelectionConvertor : public IConvertor {
public:
  SelectionConvertor(IEnum* source, bool idOrder)
      : choices(new NameIndexedEnum(source)), changed(new Dependee), idOrder(idOrder) {
    subscription = choices->subscribe(EnumCallback(this, &SelectionConvertor::onChoicesChanged));
  }
  ~SelectionConvertor() override { subscription = nullptr; }

  void* queryInterface(int id) override { return id == IID_ENUM ? static_cast<IEnum*>(choices) : nullptr; }
  void toString(string& out, const void* value) override { out = IEnum::nameOf(choices, u32Of(value)); }
  void fromString(void* value, const string& text) override {
    uint32_t v = 0xFFFFFFFFu;
    // Setting the value again makes the result independent of what a failed parse left in v.
    if (!parseUnsignedOrName(text, choices, v)) v = 0xFFFFFFFFu;
    *static_cast<uint32_t*>(value) = v;
  }
  bool isValidString(const string& text) override {
    uint32_t v;
    return parseUnsignedOrName(text, choices, v);
  }
  bool isSet(const void* value) override { return choices->find(u32Of(value)) != nullptr; }
  void setDefault(void* value) override { *static_cast<uint32_t*>(value) = 0; }
  void getDescription(string& out) override { out = "selection"; }
  EventSource* getChangeSource() override { return changed; }
  bool less(const void* a, const void* b) override {
    // With ids 2 "b" and 10 "a", id order puts 2 first and name order puts 10 first.
    if (idOrder) return u32Of(a) < u32Of(b);
    return IEnum::nameOf(choices, u32Of(a)) < IEnum::nameOf(choices, u32Of(b));
  }

private:
  void onChoicesChanged(uint32_t code, void* item) {
    // The extra reference keeps the event source alive if a handler lets go of this convertor
    // while fire runs.
    Ptr<Dependee> hold(changed);
    hold->fire(nullptr);
  }
  Ptr<IEnum> choices;
  Ptr<Dependee> changed;
  Ptr<IBase> subscription;
  bool idOrder;
};

}  // namespace

IConvertor* newSelectionConvertor(IEnum* choices) { return new SelectionConvertor(choices, false); }
IConvertor* newSelectionConvertor2(IEnum* choices) { return new SelectionConvertor(choices, true); }
