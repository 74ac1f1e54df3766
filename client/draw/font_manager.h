// Fonts of everything drawn with cairo, and text measured, wrapped and drawn with them.
//
// The font files come from the server: the session's FontManager keeps them in a file
// cache (file kind 12), reads each file into memory (CreateFileW), describes it with
// FcFreeTypeQueryFace and matches patterns against those fonts only, through a fontconfig
// configuration of its own; no system font and no Unix path is involved.
//
//   Ptr<FontManager> fonts = new FontManager(session);
//   Ptr<IBase> ready(fonts->whenReady([] { ... the font files are here ... }));
//   ScaledFont* font = fonts->getScaledFont(fonts->getFace("DejaVu Sans", true, false), 14);
//   Size s = font->measure("first line\r\nsecond line");
//
//   TextBlock block;                                   // wrapped to 200 pixels
//   block.setText(font, "a long paragraph ...", 200, -1);
//   block.draw(cr, 10, 10, TextBlock::LEFT);
//   block.release();
//
// Lines of every text are separated by "\r\n". A family that no font matches falls back
// to cairo's own default font, so text never disappears. GUI thread only.
#pragma once
#include "base/function.h"
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "base/vector.h"
#include "model/baseobject.h"
#include "model/collection.h"
#include <cairo.h>
#include <cstdint>

class Session;
class AMirror;
class FileCache;
struct _FcConfig;
struct _FcPattern;
struct _FcFontSet;
typedef struct _FcPattern FcPattern;

// One family of the font files with the styles present.
class FontFamily : public BaseObject {
public:
  // Bits of styles: 2 x italic + bold.
  enum Style : uint32_t { NORMAL = 1, BOLD = 2, ITALIC = 4, BOLD_ITALIC = 8 };
  explicit FontFamily(const string& family) : BaseObject(family.c_str()), styles(0) {}
  // Font families are no server type.
  static ObjectInterface* typeInterface() { return nullptr; }
  uint32_t styles;
};

// A cairo font face.
class FontFace : public IBase {
public:
  // Takes over the face's reference.
  explicit FontFace(cairo_font_face_t* face) : face(face) {}
  ~FontFace() override;
  virtual cairo_font_face_t* getHandle() { return face; }
  // Sets the face and the size on the context: the font's height, truncated (0 without face).
  virtual int32_t getLineHeight(cairo_t* cr, double size);

private:
  cairo_font_face_t* face;
};

// Width and height of one line of text.
struct TextExtent {
  double width, height;
};

// A cairo scaled font: a face at one pixel size, with its metrics.
class ScaledFont : public IBase {
public:
  // Takes over the font's reference.
  explicit ScaledFont(cairo_scaled_font_t* font) : font(font), lineHeight(0), ascent(0) {}
  ~ScaledFont() override;
  virtual cairo_scaled_font_t* getHandle() { return font; }
  virtual double getAscent();
  virtual double getLineHeight();
  // The ink extents of one line; (0, 0) without font.
  virtual TextExtent getTextSize(const string& text);
  // The widest line and the lines' height, truncated; 0 x 0 without font.
  virtual Size measure(const string& text);

private:
  void readExtents();
  cairo_scaled_font_t* font;
  double lineHeight;
  double ascent;
};

// The session's fonts.
class FontManager : public IBase {
public:
  // Over the session's font files (kept in a file cache of kind 12).
  explicit FontManager(Session* session);
  // Over fixed local font files, numbered 1, 2, ... as file ids (no session).
  explicit FontManager(const vector<string>& fontFiles);
  ~FontManager() override;

  // The callback runs when the font files are present (at once when they are) and at every
  // later change while the handle is held.
  virtual IBase* whenReady(const function<void()>& callback);
  // The face matching the family (any family when none matches) and style; cached.
  virtual FontFace* getFace(const string& family, bool bold, bool italic);
  // The face of a 60-byte LOGFONTA record: its face name ("Bistream Vera Sans" when
  // empty), bold from a weight of 700 or more, its italic flag.
  virtual FontFace* getFaceForLogFont(const void* logFont);
  // A new (uncached) face of the font in the file of that id; null when unknown.
  virtual FontFace* getFaceForFile(uint32_t fileId);
  // The face at the pixel size, with full hinting; cached.
  virtual ScaledFont* getScaledFont(FontFace* face, uint32_t pixelSize);
  // The bytes of a LOGFONTA (cut or zero-padded to 60 bytes) at the absolute lfHeight.
  virtual ScaledFont* getScaledFontForLogFont(const string& logFont);
  // "Arial Black" at 20 pixels.
  virtual ScaledFont* getHeadlineFont();
  // The font families of the files, numbered in the order found.
  virtual IEnum* getFamilies();

  // The steps, public for tests.
  // Forgets the families (announced as reset), then reads every font file anew.
  void rebuildConfig();
  void rescanFamilies();
  // The best font for the request (null when none); the caller destroys the pattern.
  FcPattern* matchPattern(const string& family, bool bold, bool italic);
  // The font files by file id.
  map<uint32_t, string> fontPaths();
  uint32_t fontCount();

private:
  void start();
  void dropConfig();
  void addFile(const string& path);
  // A FontFace over a font pattern that carries its FreeType face.
  FontFace* newFace(FcPattern* pattern);

  struct FaceKey {
    string family;
    uint8_t bold, italic;
    bool operator<(const FaceKey& o) const;
  };
  struct ScaledKey {
    FontFace* face;
    uint32_t size;
    bool operator<(const ScaledKey& o) const { return face != o.face ? face < o.face : size < o.size; }
  };

  Ptr<FileCache> fontFiles;
  Ptr<IBase> changeHandle;
  Ptr<AMirror> fileMirror;
  map<uint32_t, string> fixedFiles;
  Ptr<TypedCollection<FontFamily>> families;
  _FcConfig* config;
  // The fonts of the files (the configuration's application fonts) and the FreeType faces
  // they point at (one reference each).
  _FcFontSet* fonts;
  vector<void*> faces;
  Ptr<FontFace> fallback;
  map<FaceKey, Ptr<FontFace>> faceCache;
  map<ScaledKey, Ptr<ScaledFont>> scaledFonts;
};

// With the context's current font: the widest line's extents width and the lines' height.
Size measureText(cairo_t* cr, const string& text);
// Each line centred in the area's width; the first baseline at origin.y + the ascent.
void drawCentredText(cairo_t* cr, Point origin, Size area, const string& text);

// A text laid out in lines wrapped to a width.
class TextBlock {
public:
  enum Alignment { LEFT = 0, RIGHT = 1 };
  TextBlock() : blockWidth(-1), measuredWidth(0), measuredHeight(0) {}

  // Lays the paragraphs out, wrapped to maxWidth (-1: no limit) and stopping at the first
  // line beyond maxHeight (-1: no limit); false when not everything fitted.
  bool setText(ScaledFont* font, const string& text, int32_t maxWidth, int32_t maxHeight);
  // The widest line by the lines' height (truncated); a block without width limit takes
  // the measured width.
  Size measure();
  void draw(cairo_t* cr, double x, double y, int32_t alignment);
  // Drops the font and the lines.
  void release();

  const vector<string>& getLines() const { return lines; }
  // Keeps count lines from first (a page's share of a long text).
  void keepLines(uint32_t first, uint32_t count);
  int32_t getBlockWidth() const { return blockWidth; }

private:
  bool addLine(strview line, int32_t maxHeight);
  vector<string> lines;
  Ptr<ScaledFont> font;
  int32_t blockWidth;
  int32_t measuredWidth, measuredHeight;
};
