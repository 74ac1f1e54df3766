// The shared marks, file kinds and series styles.
#include "model/marks.h"
#include "base/files.h"
#include "model/collection.h"

void (*StatusMark::drawIcon)(DC* dc, int32_t x, int32_t y, uint32_t icon) = nullptr;

// The width is returned even while no hook is installed, so a caller that advances by the result
// gets the same positions with or without a toolkit. A rectangle exactly as wide as the mark is
// enough: for width 12, left 100 and right 112 give 12, right 111 gives 0.
int StatusMark::draw(DC* dc, const Rect& r) {
  if (r.right - r.left < width) return 0;
  if (drawIcon) drawIcon(dc, r.left, r.top, icon);
  return width;
}

IImage* StatusMark::getImage() { return ResourcePictures::image ? ResourcePictures::image(icon) : nullptr; }

StatusMark* newStatusMark(uint32_t icon, int width, const char* name) { return new StatusMark(icon, width, name); }

// A shared mark: made on first use, released at exit.
#define ZELK_SHARED_MARK(getter, make) \
  IMark* getter() {                    \
    static Ptr<IMark> shared(make);    \
    return shared;                     \
  }

// The null value pointer makes newFlag store 0. The static is initialised on the first call, and
// its reference keeps the flag from being destroyed when a caller drops its own.
ZELK_SHARED_MARK(activeFlag, newFlag('A', "active", nullptr))
ZELK_SHARED_MARK(staticFlag, newFlag('S', "static", nullptr))
ZELK_SHARED_MARK(builtinFlag, newFlag('*', "builtin", nullptr))
ZELK_SHARED_MARK(connectedFlag, newFlag('C', "connected", nullptr))
ZELK_SHARED_MARK(dynamicFlag, newFlag('D', "dynamic", nullptr))
ZELK_SHARED_MARK(invalidFlag, newFlag('I', "invalid", nullptr))
ZELK_SHARED_MARK(redoableFlag, newFlag('R', "redoable", nullptr))
ZELK_SHARED_MARK(undoableFlag, newFlag('U', "undoable", nullptr))
ZELK_SHARED_MARK(bgpFlag, newFlag('b', "bgp", nullptr))
ZELK_SHARED_MARK(ripFlag, newFlag('r', "rip", nullptr))
ZELK_SHARED_MARK(ospfFlag, newFlag('o', "ospf", nullptr))

ZELK_SHARED_MARK(upStatusMark, newStatusMark(2010, 12, "up"))
ZELK_SHARED_MARK(downStatusMark, newStatusMark(2009, 12, "down"))
ZELK_SHARED_MARK(acknowledgedStatusMark, newStatusMark(2011, 12, "acknowledged"))
ZELK_SHARED_MARK(unknownStatusMark, newStatusMark(2012, 12, "unknown"))
ZELK_SHARED_MARK(unstableStatusMark, newStatusMark(2013, 12, "unstable"))
ZELK_SHARED_MARK(partiallyDownStatusMark, newStatusMark(2013, 12, "partially down"))
ZELK_SHARED_MARK(infoStatusMark, newStatusMark(2105, 12, "info"))
ZELK_SHARED_MARK(scanningStatusMark, newStatusMark(2106, 12, "scanning"))

void statusMarkOf(uint32_t status, vector<Ptr<IMark>>& list) {
  IMark* m = nullptr;
  switch (status) {
    case 0: m = unknownStatusMark(); break;
    case 1: m = upStatusMark(); break;
    // Shares icon 2013 with the unstable mark, so name and tooltip alone tell them apart.
    case 2: m = partiallyDownStatusMark(); break;
    case 3: m = downStatusMark(); break;
    case 4: m = acknowledgedStatusMark(); break;
    // Leaving here keeps a null mark out of the list.
    default: return;
  }
  list.push_back(Ptr<IMark>(m));
}

// ---- file kinds ------------------------------------------------------------------------------

namespace {
struct ExtensionKind {
  const char* extension;
  uint32_t kind;
};

const ExtensionKind KNOWN[] = {{"bmp", FILE_KIND_IMAGE},  {"jpe", FILE_KIND_IMAGE}, {"jpg", FILE_KIND_IMAGE},
                               {"jpeg", FILE_KIND_IMAGE}, {"gif", FILE_KIND_IMAGE}, {"ico", FILE_KIND_IMAGE},
                               {"png", FILE_KIND_IMAGE},  {"svg", FILE_KIND_IMAGE}, {"svgz", FILE_KIND_IMAGE},
                               {"wav", FILE_KIND_SOUND},  {"pkg", FILE_KIND_PACKAGE}, {"mib", FILE_KIND_MIB},
                               {"txt", FILE_KIND_MIB},    {"pdf", FILE_KIND_PDF},   {"ttf", FILE_KIND_FONT}};
// Consulted after KNOWN has given 0, so an extension listed there too would have no effect here.
const ExtensionKind UPLOAD[] = {{"xml", FILE_KIND_BACKUP}, {"tgz", FILE_KIND_UPDATE}, {"log", FILE_KIND_LOG}};

// The text after the last ".", or nothing when there is no ".".
bool extensionOf(const string& path, string& out) {
  // Searches the whole path, so "a.tar.gz" gives "gz", while "conf.d/readme" gives "d/readme",
  // which matches no table entry.
  int64_t dot = path.rfind('.');
  if (dot < 0) return false;
  out = path.substr((uint32_t)dot + 1);
  return true;
}

// The array reference carries its length N, so the loop follows the table when entries are added.
template <size_t N>
uint32_t kindByExtension(const string& path, const ExtensionKind (&table)[N]) {
  string ext;
  if (!extensionOf(path, ext)) return FILE_KIND_UNKNOWN;
  for (const ExtensionKind& e : table)
    if (ext == e.extension) return e.kind;
  return FILE_KIND_UNKNOWN;
}
}  // namespace

uint32_t fileKind(const string& path) {
  // Tested before the name, so a directory called "old.png" is a directory and not a picture.
  if (isDirectory(path)) return FILE_KIND_DIRECTORY;
  return kindByExtension(path, KNOWN);
}

uint32_t fileKindForUpload(const string& path) {
  uint32_t kind = fileKind(path);
  // Relies on FILE_KIND_UNKNOWN being 0: "a.xml" gets 0 from fileKind and then 4 here, while a
  // directory keeps its 11.
  return kind ? kind : kindByExtension(path, UPLOAD);
}

// ---- series style ----------------------------------------------------------------------------

IEnum* SeriesStyle::getChoices() { return emptyEnum(); }

SeriesStyle* newSeriesStyle(uint32_t color, uint32_t opacity, uint32_t legendColor) {
  // The fixed 1 is the line width. 0xFFFFFFFF cannot be chosen as a legend colour, since it
  // selects the series colour.
  return new SeriesStyle(color, 1, opacity, color, opacity, legendColor == 0xFFFFFFFFu ? color : legendColor);
}
