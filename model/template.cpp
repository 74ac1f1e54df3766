// Template variables, contexts and the expansion.
#include "model/template.h"
#include "base/format.h"
#include "model/convertor.h"
#include "model/session_services.h"

FieldVariable::FieldVariable(const string& prefix, const string& shortName, IConvertor* convertor, uint32_t offset)
    : prefix(prefix), shortName(shortName), convertor(convertor), offset(offset) {
  name = prefix.empty() ? shortName : prefix + "." + shortName;
}

string FieldVariable::getValue(const BaseObject* object) {
  if (!object) return string("?");
  string out;
  if (convertor) convertor->toString(out, reinterpret_cast<const char*>(object) + offset);
  return out;
}

TimeVariable::TimeVariable(IServerConfig* config)
    : TemplateVariable(string("Time")), configObject(config ? config->configObject() : nullptr), config(config) {}

string TimeVariable::getValue(const BaseObject*) {
  if (!config) return string();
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
  addVariable(new TimeVariable(config));
  addVariable(new TimeAndDateVariable(config));
}

void TemplateContext::addField(const char* shortName, IConvertor* convertor, uint32_t offset) {
  addVariable(new FieldVariable(prefix, string(shortName), convertor, offset));
}

void TemplateContext::addVariable(TemplateVariable* variable) {
  Ptr<TemplateVariable> hold(variable);
  if (!add(variable)) return;
  if (!byName.contains(variable->name)) byName[variable->name] = variable;
}

TemplateVariable* TemplateContext::findVariable(strview fullName) {
  TemplateVariable** v = byName.get(string(fullName));
  return v ? *v : nullptr;
}

// ---- expansion -------------------------------------------------------------------------------

string expandTemplate(TemplateContext* context, const string& text, const BaseObject* object) {
  string out;
  const char* s = text.data();
  uint32_t n = text.length(), i = 0;
  while (i < n) {
    const char* open = static_cast<const char*>(memchr(s + i, '[', n - i));
    if (!open) break;
    uint32_t start = (uint32_t)(open - s);
    out.append(s + i, start - i);
    // The name runs to the next "]"; a "[" before it means this bracket opens no name.
    uint32_t end = start + 1;
    while (end < n && s[end] != ']' && s[end] != '[') ++end;
    if (end >= n) {
      i = start;
      break;
    }
    if (s[end] == '[') {
      out.append(s + start, end - start);
      i = end;
      continue;
    }
    TemplateVariable* v = context ? context->findVariable(strview(s + start + 1, end - start - 1)) : nullptr;
    if (v)
      out.append(v->getValue(object));
    else
      out.append(s + start, end + 1 - start);
    i = end + 1;
  }
  if (i < n) out.append(s + i, n - i);
  return out;
}
