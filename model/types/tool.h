// Tools and functions: "Tool" (type id 4, key block 30), what the operator runs against a
// device, with the tool mirror's ClientTool; "Function" (57, block 52), a function of the
// server's expression language, with the function mirror's ClientFunction.
#pragma once
#include "model/objecttype.h"
#include "model/types/textforms.h"

// "type" is an id field of kind u32 whose default -1 is no kind; "deviceID" is -1 for a
// tool offered for every device, else a device id or a device type id.
#define TOOL_FIELDS(F)                                                                                              \
  F(Id,     "type",     type,     0x107530, KIND_U32,     choiceConvertor(toolTypeChoices), FIELD_USER, 0xFFFFFFFF) \
  F(Bool,   "builtin",  builtin,  0x107531, KIND_DEFAULT, nullptr,                          FIELD_USER, false)      \
  F(String, "command",  command,  0x107532, KIND_DEFAULT, nullptr,                          FIELD_USER, "")         \
  F(Id,     "deviceID", deviceID, 0x107533, KIND_DEFAULT, nullptr,                          FIELD_USER, 0xFFFFFFFF)

class Tool : public BaseObject {
  ZELK_OBJECT_CLASS(Tool)
  TOOL_FIELDS(ZELK_DECLARE_FIELD)
};

class ClientTool : public Tool {
public:
  // The '*' "builtin" flag when "builtin" is set, and nothing else.
  void getFlags(vector<Ptr<IMark>>& list) override;
  // The picture of the tool's kind from the program's pictures: 0 ping 2071, 1 traceroute
  // 2072, 3 snmpwalk 2074, 4 execute 2075, 5 terminal 2111, 6 remote 2112, 7 torch 2113,
  // 8 bandwidth test 2114, 9 scan 2106, 10 spectral scan 2076; none for 2 and for kinds
  // above 10.
  IImage* getImage() override;
};
// The picture resource of a tool kind, or 0 for none.
uint32_t toolPictureId(uint32_t type);

#define FUNCTION_FIELDS(F)                                                                              \
  F(Bool,       "builtin",        builtin,        0x10CB20, KIND_DEFAULT, nullptr, FIELD_USER,   false) \
  F(String,     "code",           code,           0x10CB21, KIND_DEFAULT, nullptr, FIELD_USER,   "")    \
  F(String,     "descr",          descr,          0x10CB22, KIND_DEFAULT, nullptr, FIELD_USER,   "")    \
  F(U32,        "minArguments",   minArguments,   0x10CB23, KIND_DEFAULT, nullptr, FIELD_USER,   0)     \
  F(U32,        "maxArguments",   maxArguments,   0x10CB24, KIND_DEFAULT, nullptr, FIELD_USER,   0)     \
  F(StringList, "argumentDescrs", argumentDescrs, 0x10CB25, KIND_DEFAULT, nullptr, FIELD_USER,   {})    \
  F(String,     "error",          error,          0x10CB26, KIND_DEFAULT, nullptr, FIELD_STATUS, "")

class Function : public BaseObject {
  ZELK_OBJECT_CLASS(Function)
  FUNCTION_FIELDS(ZELK_DECLARE_FIELD)
  // Built-in functions are the server's own.
  bool isEditable() override { return !builtin; }
};

class ClientFunction : public Function {
public:
  // The '*' "builtin" flag when "builtin" is set, and nothing else.
  void getFlags(vector<Ptr<IMark>>& list) override;
};
