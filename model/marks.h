// The shared state marks of list rows (one-letter flags and status icons), the kind of a
// file judged from its name, the drawing style of a chart series, and a few small model
// classes. Version numbers are model/version.h; IMark and Flag are model/mark.h.
//
//   vector<Ptr<IMark>> marks;
//   statusMarkOf(device->status, marks);        // the "up", "down" ... icon
//   marks.push_back(Ptr<IMark>(dynamicFlag()));  // 'D' "dynamic"
//
// Every shared mark is made on first use by its getter, held by one reference and
// released at process exit; getters add no reference. Drawing goes through hooks that the
// drawing toolkit installs (installMarkDrawing, gui/mark_drawing.h); until then marks draw
// nothing.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "model/baseobject.h"
#include "model/mark.h"
#include <cstdint>
#include <cstring>

// ---- flags -----------------------------------------------------------------------------------

IMark* activeFlag();     // 'A' "active"
IMark* staticFlag();     // 'S' "static"
IMark* builtinFlag();    // '*' "builtin"
IMark* connectedFlag();  // 'C' "connected"
IMark* dynamicFlag();    // 'D' "dynamic"
IMark* invalidFlag();    // 'I' "invalid"
IMark* redoableFlag();   // 'R' "redoable"
IMark* undoableFlag();   // 'U' "undoable"
IMark* bgpFlag();        // 'b' "bgp"
IMark* ripFlag();        // 'r' "rip"
IMark* ospfFlag();       // 'o' "ospf"

// ---- status marks ----------------------------------------------------------------------------

// An icon of the program's pictures with a name. It draws only into a rectangle at least
// `width` wide, at its left and top.
class StatusMark : public IMark {
public:
  StatusMark(uint32_t icon, int width, const char* name) : icon(icon), width(width), name(name ? name : "") {}
  int draw(DC* dc, const Rect& r) override;
  string getName() override { return name; }
  int getValue() override { return 0; }
  string getTooltip() override { return name; }
  // The picture of the icon's resource (null until the toolkit installed its pictures).
  IImage* getImage() override;

  // Installed by the drawing toolkit: draws the icon of the resource id at the point.
  static void (*drawIcon)(DC* dc, int32_t x, int32_t y, uint32_t icon);

  uint32_t icon;  // resource id in the program's pictures
  int width;
  string name;
};

// A new status mark (count 0).
StatusMark* newStatusMark(uint32_t icon, int width, const char* name);

IMark* upStatusMark();              // 2010 "up"
IMark* downStatusMark();            // 2009 "down"
IMark* acknowledgedStatusMark();    // 2011 "acknowledged"
IMark* unknownStatusMark();         // 2012 "unknown"
IMark* unstableStatusMark();        // 2013 "unstable"
IMark* partiallyDownStatusMark();   // 2013 "partially down"
IMark* infoStatusMark();            // 2105 "info"
IMark* scanningStatusMark();        // 2106 "scanning"

// Appends the mark of a device or service status: 0 unknown, 1 up, 2 partially down,
// 3 down, 4 acknowledged; other values append nothing.
void statusMarkOf(uint32_t status, vector<Ptr<IMark>>& list);

// ---- file kinds ------------------------------------------------------------------------------

// The kinds of the server's files ("type" of a File), the one list of them (the session's
// file operator and the file lists use it too).
enum FileKind : uint32_t {
  FILE_KIND_UNKNOWN = 0,
  FILE_KIND_IMAGE = 1,
  FILE_KIND_SOUND = 2,
  FILE_KIND_CERTIFICATE = 3,
  FILE_KIND_BACKUP = 4,
  FILE_KIND_LOG = 5,
  FILE_KIND_PACKAGE = 6,
  FILE_KIND_COMPRESSED = 7,
  FILE_KIND_EXECUTABLE = 8,
  FILE_KIND_MIB = 9,
  FILE_KIND_PDF = 10,
  FILE_KIND_DIRECTORY = 11,
  FILE_KIND_FONT = 12,
  FILE_KIND_PS = 13,
  FILE_KIND_UPDATE = 14,
};

// 11 for an existing directory; otherwise by the text after the last "." (exact, lower
// case): pictures 1, "wav" 2, "pkg" 6, "mib" and "txt" 9, "pdf" 10, "ttf" 12, else 0.
uint32_t fileKind(const string& path);
// fileKind, and for 0: "xml" 4, "tgz" 14, "log" 5.
uint32_t fileKindForUpload(const string& path);

// ---- chart series style ----------------------------------------------------------------------

class IEnum;

// How a chart draws one series: a line (width 0: none) and a fill, each with a colour
// (red in the low byte) and an opacity in percent, and the colour of its legend entry.
class SeriesStyle : public IBase {
public:
  SeriesStyle(uint32_t lineColor, int32_t lineWidth, uint32_t lineOpacity, uint32_t fillColor, uint32_t fillOpacity,
              uint32_t legendColor)
      : lineColor(lineColor), lineWidth(lineWidth), lineOpacity(lineOpacity), fillColor(fillColor),
        fillOpacity(fillOpacity), legendColor(legendColor) {}
  // The shared empty choice enumeration.
  virtual IEnum* getChoices();
  virtual uint32_t getLineColor() { return lineColor; }
  virtual int32_t getLineWidth() { return lineWidth; }
  virtual uint32_t getLineOpacity() { return lineOpacity; }
  virtual uint32_t getFillColor() { return fillColor; }
  virtual uint32_t getFillOpacity() { return fillOpacity; }
  virtual uint32_t getLegendColor() { return legendColor; }

  uint32_t lineColor;
  int32_t lineWidth;
  uint32_t lineOpacity;
  uint32_t fillColor;
  uint32_t fillOpacity;
  uint32_t legendColor;
};

// {color, 1, opacity, color, opacity, legendColor, or color when legendColor is -1}.
SeriesStyle* newSeriesStyle(uint32_t color, uint32_t opacity, uint32_t legendColor);

// ---- small classes ---------------------------------------------------------------------------

// A text kept by a non-counted owner.
class TextHolder {
public:
  explicit TextHolder(const string& text) : held(text) {}
  virtual ~TextHolder() {}
  virtual string text() { return held; }

private:
  string held;
};

// The result record of the bandwidth test: 48 bytes of members, all zero at creation, that
// the bandwidth-test window fills.
class BwTestResult : public BaseObject {
public:
  BwTestResult() { memset(data, 0, sizeof data); }
  uint8_t data[48];
};
