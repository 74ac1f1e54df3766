// Template variables, contexts and the expansion.
#include "model/template.h"
#include "base/format.h"
#include "model/convertor.h"
#include "model/session_services.h"

// Gives template variables their values, collects them by name in contexts and expands bracketed
// names in a text. A public expandTemplate hands its bindings to expand, which finds each name
// through lookUp and appends what getValue returns for that binding's object. A field variable
// reads a member at a byte offset, so the object must be of the type the offset was taken from; a
// linked variable first walks from object to object by id.
FieldVariable::FieldVariable(const string& prefix, const string& shortName, IConvertor* convertor, uint32_t offset)
    : prefix(prefix), shortName(shortName), convertor(convertor), offset(offset) {
  name = prefix.empty() ? shortName : prefix + "." + shortName;
}

string FieldVariable::getValue(const BaseObject* object) {
  if (!object) return string("?");
  string out;
  // Without a convertor the text stays empty; "?" is kept for a missing object.
  if (convertor) convertor->toString(out, reinterpret_cast<const char*>(object) + offset);
  return out;
}

TimeVariable::TimeVariable(IServerConfig* config)
    : TemplateVariable(string("Time")), configObject(config ? config->configObject() : nullptr), config(config) {}

string TimeVariable::getValue(const BaseObject*) {
  if (!config) return string();
  // One reading serves both arguments; TimeAndDate passes 0 as the second to get the date as well.
  int64_t now = config->serverLocalTime();
  return formatClock(now, now);
}

TimeAndDateVariable::TimeAndDateVariable(IServerConfig* config)
    : TemplateVariable(string("TimeAndDate")), configObject(config ? config->configObject() : nullptr),
      config(config) {}

string TimeAndDateVariable::getValue(const BaseObject*) {
  if (!config) return string();
  return formatClock(config->serverLocalTime(), 0);
}

LinkedVariable::LinkedVariable(TemplateVariable* inner, const vector<Hop>& hops) : inner(inner), hops(hops) {
  name = inner->name;
}

string LinkedVariable::getValue(const BaseObject* object) {
  const BaseObject* reached = object;
  for (const Hop& hop : hops) {
    // A missing object or list ends the walk with null, which a field variable turns into "?".
    if (!reached || !hop.targets) {
      reached = nullptr;
      break;
    }
    uint32_t id = *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(reached) + hop.offset);
    reached = hop.targets->find(id);
  }
  return inner->getValue(reached);
}

// ---- contexts --------------------------------------------------------------------------------

TemplateContext::TemplateContext(IServerConfig* config)
    : configObject(config ? config->configObject() : nullptr), config(config) {
  // Added before prefix is set, so these come first in the context.
  addVariable(new TimeVariable(config));
  addVariable(new TimeAndDateVariable(config));
}

void TemplateContext::addField(const char* shortName, IConvertor* convertor, uint32_t offset) {
  addVariable(new FieldVariable(prefix, string(shortName), convertor, offset));
}

void TemplateContext::addVariable(TemplateVariable* variable) {
  // Holds the new variable during the call, so it is released if add refuses it.
  Ptr<TemplateVariable> hold(variable);
  if (!add(variable)) return;
  // byName holds plain pointers; the collection keeps the variables alive.
  if (!byName.contains(variable->name)) byName[variable->name] = variable;
}

TemplateVariable* TemplateContext::findVariable(strview fullName) {
  TemplateVariable** v = byName.get(string(fullName));
  return v ? *v : nullptr;
}

// ---- expansion -------------------------------------------------------------------------------

namespace {

// The first binding's variable of that name, and the object it is read for; null when none
// holds one.
TemplateVariable* lookUp(const TemplateBinding* bindings, uint32_t count, strview name, const BaseObject*& object) {
  for (uint32_t i = 0; i < count; ++i) {
    TemplateVariable* v = bindings[i].context ? bindings[i].context->findVariable(name) : nullptr;
    if (v) {
      object = bindings[i].object;
      return v;
    }
  }
  return nullptr;
}

string expand(const TemplateBinding* bindings, uint32_t count, const string& text, string (*literal)(const string&)) {
  string out;
  // The template's own text since the last value: it goes through the filter when a value
  // follows it or the template ends.
  string plain;
  // With a filter, the template's own text gathers in plain; without one it goes straight to out.
  string& into = literal ? plain : out;
  auto flush = [&] {
    if (!literal || plain.empty()) return;
    out.append(literal(plain));
    plain.clear();
  };
  const char* s = text.data();
  uint32_t n = text.length(), i = 0;
  while (i < n) {
    const char* open = static_cast<const char*>(memchr(s + i, '[', n - i));
    if (!open) break;
    uint32_t start = (uint32_t)(open - s);
    into.append(s + i, start - i);
    // The name runs to the next "]"; a "[" before it means this bracket opens no name.
    uint32_t end = start + 1;
    while (end < n && s[end] != ']' && s[end] != '[') ++end;
    // No closing bracket: "ab[cd" has put out "ab", and i = 2 leaves "[cd" to the final append.
    if (end >= n) {
      i = start;
      break;
    }
    // In "[b [Device.Name]" the part "[b " is kept as text and the search resumes at the second
    // bracket.
    if (s[end] == '[') {
      into.append(s + start, end - start);
      i = end;
      continue;
    }
    const BaseObject* object = nullptr;
    if (TemplateVariable* v = lookUp(bindings, count, strview(s + start + 1, end - start - 1), object)) {
      // Text before the value must go out first to keep the order.
      flush();
      out.append(v->getValue(object));
    } else {
      // An unknown name stays with the text around it, so the filter gets "x [No.Such] y" in one
      // piece.
      into.append(s + start, end + 1 - start);
    }
    i = end + 1;
  }
  if (i < n) into.append(s + i, n - i);
  flush();
  return out;
}

}  // namespace

string expandTemplate(TemplateContext* context, const string& text, const BaseObject* object) {
  TemplateBinding binding = {context, object};
  return expand(&binding, 1, text, nullptr);
}

string expandTemplate(const vector<TemplateBinding>& bindings, const string& text, string (*literal)(const string&)) {
  return expand(bindings.data(), bindings.size(), text, literal);
}
