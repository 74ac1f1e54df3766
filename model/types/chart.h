// Charts: "Chart" (type id 42, no fields of its own), an ordered list of "Chart Line"
// objects (75, key block 50), each drawing the values of one "Data Source" (41, block 49).
#pragma once
#include "model/objecttype.h"
#include "model/types/textforms.h"

// Describes the stored fields of chart lines and data sources as tables and builds the object
// classes from them. Each row goes through the macro passed as F: the class body declares the
// members with it, and the type definition in chart.cpp takes the same table, so one row serves
// both. Keys are 0x100000 + 1000 * block + index: block 50 starts at 0x10C350, and fillOpacity
// with index 6 is 0x10C356. A chart has no table; its constructor fixes the member type and the
// ordering.
#define CHART_LINE_FIELDS(F)                                                                                            \
  F(Id,  "chartID",     chartID,     0x10C350, KIND_DEFAULT, nullptr,                           FIELD_USER, 0xFFFFFFFF) \
  F(Id,  "sourceID",    sourceID,    0x10C351, KIND_DEFAULT, nullptr,                           FIELD_USER, 0xFFFFFFFF) \
  F(U32, "lineStyle",   lineStyle,   0x10C352, KIND_DEFAULT, choiceConvertor(lineStyleChoices), FIELD_USER, 1)          \
  F(U32, "lineColor",   lineColor,   0x10C353, KIND_COLOR,   nullptr,                           FIELD_USER, 0)          \
  F(U32, "lineOpacity", lineOpacity, 0x10C354, KIND_DEFAULT, nullptr,                           FIELD_USER, 30)         \
  F(U32, "fillColor",   fillColor,   0x10C355, KIND_COLOR,   nullptr,                           FIELD_USER, 0)          \
  F(U32, "fillOpacity", fillOpacity, 0x10C356, KIND_DEFAULT, nullptr,                           FIELD_USER, 30)

// Derives from OrderedObject because its place among the lines of a chart matters. It refers to
// its chart and its data source by id only and holds no pointer to either.
class ChartLine : public OrderedObject {
  ZELK_OBJECT_CLASS(ChartLine)
  CHART_LINE_FIELDS(ZELK_DECLARE_FIELD)
};

// The constructor takes the member type name from ChartLine's type interface rather than from a
// literal, so renaming that type cannot leave charts asking for the old name.
class Chart : public ObjectList {
  ZELK_OBJECT_CLASS(Chart)
  // An ordered "Object List" of "Chart Line" objects.
  Chart();
};

// "lastValueTime" and "lastValue" are server status.
#define DATA_SOURCE_FIELDS(F)                                                                                                               \
  F(Bool,   "enabled",          enabled,          0x10BF68, KIND_DEFAULT, nullptr,                                FIELD_USER,   true)       \
  F(U32,    "type",             type,             0x10BF69, KIND_DEFAULT, choiceConvertor(dataSourceTypeChoices), FIELD_USER,   2)          \
  F(String, "unit",             unit,             0x10BF6A, KIND_DEFAULT, nullptr,                                FIELD_USER,   "")         \
  F(U32,    "keepTimeRaw",      keepTimeRaw,      0x10BF6B, KIND_DEFAULT, nullptr,                                FIELD_USER,   0)          \
  F(U32,    "keepTime10min",    keepTime10min,    0x10BF6C, KIND_DEFAULT, nullptr,                                FIELD_USER,   0)          \
  F(U32,    "keepTime2hour",    keepTime2hour,    0x10BF6D, KIND_DEFAULT, nullptr,                                FIELD_USER,   0)          \
  F(U32,    "keepTime1day",     keepTime1day,     0x10BF6E, KIND_DEFAULT, nullptr,                                FIELD_USER,   0)          \
  F(Id,     "functionDevice",   functionDevice,   0x10BF6F, KIND_DEFAULT, nullptr,                                FIELD_USER,   0xFFFFFFFF) \
  F(String, "functionCode",     functionCode,     0x10BF70, KIND_DEFAULT, nullptr,                                FIELD_USER,   "")         \
  F(U32,    "functionInterval", functionInterval, 0x10BF71, KIND_DEFAULT, nullptr,                                FIELD_USER,   30)         \
  F(U32,    "lastValueTime",    lastValueTime,    0x10BF72, KIND_DEFAULT, nullptr,                                FIELD_STATUS, 0)          \
  F(String, "lastValue",        lastValue,        0x10BF73, KIND_DEFAULT, nullptr,                                FIELD_STATUS, "")

// The first ten rows are user settings and the last two are status, so a read limited to one kind
// of field has to name the right bit in its mask.
class DataSource : public BaseObject {
  ZELK_OBJECT_CLASS(DataSource)
  DATA_SOURCE_FIELDS(ZELK_DECLARE_FIELD)
  bool isEnabled() override { return enabled; }
  // Writes the same member that the "enabled" row declares, so code working through BaseObject and
  // code working through the field table see one value. Only the member changes here; nothing is
  // sent.
  void setEnabled(bool e) override { enabled = e; }
};
