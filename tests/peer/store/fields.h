// Names for the fields of the server's object types, so that seed files and control lines can
// write "status=3" instead of "0x08101F5B=3". The server itself stays schema-less: it stores
// whatever keys a record carries; these names are only a way of writing keys down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace peer {

struct FieldName {
  const char* type;   // the object type's name ("Device")
  const char* name;   // the field's name ("status")
  uint32_t key;       // full key with its value type bits
  bool status;        // a server status field (flag 2), sent only when a filter asks for it
};

// The field of a type by name; "name" is STD_NAME for every type. Object lists ("Panel",
// "Network Map", "Chart", "Address List") also have "type" and "ordered". Null when unknown.
const FieldName* findField(const std::string& type, const std::string& name);

// The key of a type's field by name, 0 when unknown (the server's own code names its keys so).
uint32_t keyOf(const std::string& type, const std::string& name);

// The name of a key in a type ("status"), or empty when the key has none.
std::string fieldNameOf(const std::string& type, uint32_t key);

// Whether the key is a status field of the type.
bool isStatusField(const std::string& type, uint32_t key);

// All names of a type (for messages about unknown names).
std::vector<std::string> fieldNames(const std::string& type);

// The type ids and names of the server's lists, and whether each keeps an order of its own.
struct TypeInfo {
  uint32_t id;
  const char* name;
  bool ordered;
};
const TypeInfo* findType(uint32_t id);
const TypeInfo* findTypeByName(const std::string& name);

}  // namespace peer
