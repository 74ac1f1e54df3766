// Fonts from the program's own font files, cairo fonts over them and text layout.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>
#include <fontconfig/fcfreetype.h>
#include <fontconfig/fontconfig.h>
#include "client/draw/font_manager.h"
#include "base/fileio.h"
#include "base/ostream.h"
#include "client/draw/core/text_wrap.h"
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "model/types/file.h"
#include <cstdlib>
#include <windows.h>

// getScaledFontForLogFont copies raw record bytes straight into this struct, so its size has to
// agree with the record's.
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA records are 60 bytes");

namespace {

// ---- FreeType faces over files read into memory --------------------------------------------------
//
// A file's bytes live in a counted block; every FreeType face made over them holds one
// count and drops it in its finalizer, when FreeType destroys the face. FreeType's own face
// counts then keep a face alive for as long as anyone uses it: the manager's font set
// holds one reference per face, every cairo font face made over it another (dropped with
// cairo's user data when cairo destroys the font face).

struct FontBlock {
  // One count per face made over the bytes, plus one that addFile holds while it is still making
  // faces.
  uint32_t refs;
  size_t size;
  uint8_t* bytes;
};

void releaseBlock(FontBlock* block) {
  if (--block->refs) return;
  free(block->bytes);
  delete block;
}

// FreeType's finalizer of a face (a plain C function).
void finalizeFace(void* object) {
  // addFile stores the block in the face's generic data. A face without one has no count to give
  // back.
  FT_Face face = static_cast<FT_Face>(object);
  if (face->generic.data) releaseBlock(static_cast<FontBlock*>(face->generic.data));
}

FT_Library freeTypeLibrary() {
  static FT_Library library = nullptr;
  // Remembers the attempt and not just the result, so a failed start is reported once and later
  // calls simply get null.
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (FT_Error e = FT_Init_FreeType(&library)) {
      cout << "ERROR: FT_Init_FreeType: " << (int32_t)e << endl;
      library = nullptr;
    }
  }
  return library;
}

// cairo's destroy function of the user data that holds a face reference.
const cairo_user_data_key_t faceReferenceKey = {0};
void dropFaceReference(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

bool readFontFile(const string& path, FontBlock*& block) {
  SysHandle file = sysOpenFile(path.c_str(), SYS_OPEN_READ);
  if (file == SYS_NO_HANDLE) {
    string e;
    cout << "ERROR: cannot read font file " << path << ": " << lastErrorText(e, 0) << endl;
    return false;
  }
  string contents;
  char buffer[65536];
  int64_t n;
  while ((n = sysRead(file, buffer, sizeof buffer)) > 0) contents.append(buffer, (uint32_t)n);
  // The error text is fetched before the file is closed, because closing could replace the last
  // error.
  if (n < 0) {
    string e;
    cout << "ERROR: cannot read font file " << path << ": " << lastErrorText(e, 0) << endl;
  }
  sysCloseFile(file);
  // An empty file fails here too, though without a message. After a read error, the part already
  // read is thrown away.
  if (n < 0 || contents.empty()) return false;
  // The block starts with no count; the caller takes the first one. Its bytes come from malloc
  // because releaseBlock returns them with free.
  block = new FontBlock{0, contents.length(), (uint8_t*)malloc(contents.length())};
  if (!block->bytes) {
    delete block;
    return false;
  }
  memcpy(block->bytes, contents.data(), contents.length());
  return true;
}

vector<strview> textLines(const string& text) { return splitLines(strview(text)); }

}  // namespace

// ---- FontFace and ScaledFont -------------------------------------------------------------------

FontFace::~FontFace() {
  if (face) cairo_font_face_destroy(face);
}

int32_t FontFace::getLineHeight(cairo_t* cr, double size) {
  if (!face) return 0;
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
  cairo_font_extents_t e;
  cairo_font_extents(cr, &e);
  return (int32_t)e.height;
}

ScaledFont::~ScaledFont() {
  if (font) cairo_scaled_font_destroy(font);
}

void ScaledFont::readExtents() {
  cairo_font_extents_t e;
  cairo_scaled_font_extents(font, &e);
  ascent = e.ascent;
  lineHeight = e.height;
}

double ScaledFont::getAscent() {
  // Zero stands for "not read yet". One call to readExtents fills both the ascent and the line
  // height, so whichever getter comes first pays for both.
  if (font && ascent == 0) readExtents();
  return ascent;
}

double ScaledFont::getLineHeight() {
  if (font && lineHeight == 0) readExtents();
  return lineHeight;
}

TextExtent ScaledFont::getTextSize(const string& text) {
  if (!font) return TextExtent{0, 0};
  cairo_text_extents_t e;
  cairo_scaled_font_text_extents(font, text.c_str(), &e);
  // Ink extents leave out blanks at the end of a line, which therefore add nothing to the widths
  // that measuring, wrapping and right alignment work with.
  return TextExtent{e.width, e.height};
}

Size ScaledFont::measure(const string& text) {
  if (!font) return Size();
  vector<strview> lines = textLines(text);
  double width = 0;
  for (strview line : lines) {
    double w = getTextSize(string(line)).width;
    if (w > width) width = w;
  }
  // The height is truncated once, after multiplying: three lines of 18.6 pixels give 55. An empty
  // text still counts as one line.
  return Size((int32_t)width, (int32_t)(lines.size() * getLineHeight()));
}

// ---- free text functions -----------------------------------------------------------------------

Size measureText(cairo_t* cr, const string& text) {
  vector<strview> lines = textLines(text);
  double width = 0;
  for (strview line : lines) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, string(line).c_str(), &e);
    if (e.width > width) width = e.width;
  }
  cairo_font_extents_t f;
  cairo_font_extents(cr, &f);
  return Size((int32_t)width, (int32_t)(lines.size() * f.height));
}

void drawCentredText(cairo_t* cr, Point origin, Size area, const string& text) {
  cairo_font_extents_t f;
  cairo_font_extents(cr, &f);
  double baseline = origin.y + f.ascent;
  for (strview line : textLines(text)) {
    string s(line);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    int32_t width = (int32_t)e.width;
    // The division is in whole pixels: a 40 pixel line in a width of 101 starts 30 pixels in. A
    // line wider than the area gets a negative offset and sticks out on both sides.
    cairo_move_to(cr, origin.x + (area.width - width) / 2, baseline);
    cairo_show_text(cr, s.c_str());
    baseline += f.height;
  }
}

// ---- FontManager -------------------------------------------------------------------------------

bool FontManager::FaceKey::operator<(const FaceKey& o) const {
  int c = family.compare(o.family);
  if (c != 0) return c < 0;
  return bold != o.bold ? bold < o.bold : italic < o.italic;
}

FontManager::FontManager(Session* session) : config(nullptr), fonts(nullptr) {
  families = new TypedCollection<FontFamily>;
  fileMirror = session->mirrorOf<File>();
  fontFiles = new FileCache(session, FILE_KIND_FONT);
  // The callback may run during this call, so families and fontFiles have to be set before it:
  // rebuildConfig resets the one and reads its paths from the other. If it has run, config is set
  // and the rebuild below is skipped.
  changeHandle = fontFiles->whenReady(function<void()>(this, &FontManager::rebuildConfig));
  // Not hot yet: the files at hand so far.
  if (!config) rebuildConfig();
}

FontManager::FontManager(const vector<string>& files) : config(nullptr), fonts(nullptr) {
  families = new TypedCollection<FontFamily>;
  // File ids start at 1 here, so getFaceForFile(1) refers to the first path of the list.
  for (uint32_t i = 0; i < files.size(); ++i) fixedFiles.insert(i + 1, files[i]);
  rebuildConfig();
}

FontManager::~FontManager() {
  // The subscription goes first, so that no file change can call rebuildConfig on a
  // half-dismantled manager. The cached cairo fonts go next, before dropConfig gives up the
  // manager's own face references.
  changeHandle = nullptr;
  scaledFonts.clear();
  faceCache.clear();
  fallback = nullptr;
  dropConfig();
  families = nullptr;
  fileMirror = nullptr;
  fontFiles = nullptr;
}

IBase* FontManager::whenReady(const function<void()>& callback) {
  if (fontFiles) return fontFiles->whenReady(callback);
  // Fixed files do not change, so one immediate call is enough and there is no handle to hold.
  if (callback) callback();
  return nullptr;
}

map<uint32_t, string> FontManager::fontPaths() { return fontFiles ? fontFiles->getPaths() : fixedFiles; }

uint32_t FontManager::fontCount() { return fonts ? (uint32_t)fonts->nfont : 0; }

IEnum* FontManager::getFamilies() { return families; }

void FontManager::dropConfig() {
  // The patterns hold plain pointers to the FreeType faces, so the set is destroyed before the
  // faces are released. A face that cairo still draws with survives this through the reference
  // taken in newFace. The pointers are nulled, which makes a repeated call harmless.
  if (fonts) FcFontSetDestroy(fonts);
  fonts = nullptr;
  for (void* face : faces) FT_Done_Face(static_cast<FT_Face>(face));
  faces.clear();
  if (config) FcConfigDestroy(config);
  config = nullptr;
}

void FontManager::addFile(const string& path) {
  FT_Library library = freeTypeLibrary();
  FontBlock* block = nullptr;
  if (!library || !readFontFile(path, block)) return;
  // Without this count, a first face that is rejected below would free the bytes while the loop
  // still needs them. For a file with two good faces the count goes 1, 2, 3 and ends at 2 after
  // the final releaseBlock.
  ++block->refs;  // held while the faces are made
  // One face is assumed until the first has been opened and tells how many the file holds; a font
  // collection then has the rest of its faces loaded by the same loop.
  FT_Long count = 1;
  for (FT_Long index = 0; index < count; ++index) {
    FT_Face face = nullptr;
    // A face that cannot be opened ends the file, but faces already taken from it stay in use.
    if (FT_New_Memory_Face(library, block->bytes, (FT_Long)block->size, index, &face)) {
      cout << "ERROR: FT_New_Memory_Face: " << path << " is no font" << endl;
      break;
    }
    count = face->num_faces;
    // The count is taken before the finalizer is set, so from here on FT_Done_Face on any path
    // gives it back through finalizeFace.
    ++block->refs;
    face->generic.data = block;
    face->generic.finalizer = &finalizeFace;
    FcPattern* pattern = FcFreeTypeQueryFace(face, (const FcChar8*)path.c_str(), (unsigned int)index, nullptr);
    // The pattern must carry the face itself, because newFace hands it to cairo and later reads
    // the face from it. Once added, the pattern belongs to the font set; on failure, pattern and
    // face are both dropped here and the next index is tried.
    if (!pattern || !FcPatternAddFTFace(pattern, FC_FT_FACE, face) || !FcFontSetAdd(fonts, pattern)) {
      if (pattern) FcPatternDestroy(pattern);
      FT_Done_Face(face);
      continue;
    }
    // Passes on the reference that FT_New_Memory_Face returned; dropConfig releases it.
    faces.push_back(face);
  }
  releaseBlock(block);
}

void FontManager::rebuildConfig() {
  // The old families go before the scan because rescanFamilies merges into whatever the collection
  // holds, and styles of removed files would otherwise remain.
  families->reset();
  dropConfig();
  config = FcConfigCreate();
  fonts = FcFontSetCreate();
  for (auto& e : fontPaths()) addFile(e.value);
  rescanFamilies();
}

void FontManager::rescanFamilies() {
  if (!fonts) return;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* name = nullptr;
    // A font without a family name cannot be listed, though matchPattern may still choose it.
    if (FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch || !name) continue;
    // These values stand when the pattern names no slant or weight, so such a font counts as
    // regular.
    int slant = FC_SLANT_ROMAN, weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    string familyName((const char*)name);
    FontFamily* family = nullptr;
    for (BaseObject* o = families->next(nullptr); o; o = families->next(o))
      if (o->name == familyName) {
        family = static_cast<FontFamily*>(o);
        break;
      }
    if (!family) {
      family = new FontFamily(familyName);
      families->add(family);
    }
    // Oblique faces serve as the italic style as well (fontconfig matches them for it).
    bool italic = slant == FC_SLANT_ITALIC || slant == FC_SLANT_OBLIQUE;
    // Just the exact bold weight sets a bold bit; a demibold or black face is listed among the
    // styles that are not bold.
    bool bold = weight == FC_WEIGHT_BOLD;
    // The shift yields the Style bits: bold alone is 1 << 1 = 2, italic alone 1 << 2 = 4, both
    // together 1 << 3 = 8. Several files of one family add their bits up.
    family->styles |= 1u << (2 * (italic ? 1 : 0) + (bold ? 1 : 0));
    families->emit(ENUM_CHANGED, family);
  }
}

FcPattern* FontManager::matchPattern(const string& family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) {
    cout << "FcPatternCreate failed" << endl;
    return nullptr;
  }
  // With an empty family the request names no family at all, and the style decides among the
  // fonts.
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family.c_str());
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // The manager's own set is the one set passed, so system fonts cannot be chosen. With no fonts
  // loaded the match is skipped, and the null result leads getFace to its fallback.
  FcPattern* match = fonts && fonts->nfont ? FcFontSetMatch(config, &fonts, 1, pattern, &result) : nullptr;
  FcPatternDestroy(pattern);
  return match;
}

FontFace* FontManager::newFace(FcPattern* pattern) {
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
  // cairo reports failure through an error object instead of null, so the status has to be asked,
  // and the object is still destroyed like any other.
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cout << "ERROR: cairo_ft_font_face_create_for_pattern: " << cairo_status_to_string(cairo_font_face_status(face))
         << endl;
    cairo_font_face_destroy(face);
    return nullptr;
  }
  // cairo draws with the FreeType face from now on: it holds a reference until cairo lets
  // the font face go (cairo hands out one font face per FreeType face, so once only).
  FT_Face ft = nullptr;
  if (FcPatternGetFTFace(pattern, FC_FT_FACE, 0, &ft) == FcResultMatch && ft &&
      !cairo_font_face_get_user_data(face, &faceReferenceKey)) {
    // The pattern's pointer holds no reference of its own, so without this one a later dropConfig
    // could destroy the face while cairo still uses it.
    FT_Reference_Face(ft);
    if (cairo_font_face_set_user_data(face, &faceReferenceKey, ft, &dropFaceReference) != CAIRO_STATUS_SUCCESS)
      FT_Done_Face(ft);
  }
  return new FontFace(face);
}

FontFace* FontManager::getFace(const string& family, bool bold, bool italic) {
  // The key is the family as requested, not the one found, so a name that no file offers is
  // matched once and then served from the cache.
  FaceKey key{family, (uint8_t)bold, (uint8_t)italic};
  auto it = faceCache.find(key);
  if (it != faceCache.end()) return it->value;
  FcPattern* match = matchPattern(family, bold, italic);
  if (!match && !family.empty()) match = matchPattern(string(), bold, italic);
  FontFace* face = match ? newFace(match) : nullptr;
  if (match) FcPatternDestroy(match);
  if (!face) {
    if (!fallback)
      fallback = new FontFace(cairo_toy_font_face_create("", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL));
    return fallback;
  }
  faceCache.insert(key, Ptr<FontFace>(face));
  return face;
}

FontFace* FontManager::getFaceForLogFont(const void* logFont) {
  const LOGFONTA* lf = static_cast<const LOGFONTA*>(logFont);
  char name[LF_FACESIZE + 1];
  // The name field may be filled to its last byte without a terminating zero, so it is copied into
  // a buffer one byte longer and ended there.
  memcpy(name, lf->lfFaceName, LF_FACESIZE);
  name[LF_FACESIZE] = 0;
  return getFace(name[0] ? string(name) : string("Bistream Vera Sans"), lf->lfWeight >= FW_BOLD, lf->lfItalic != 0);
}

FontFace* FontManager::getFaceForFile(uint32_t fileId) {
  map<uint32_t, string> paths = fontPaths();
  auto it = paths.find(fileId);
  if (it == paths.end() || !fonts) return nullptr;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    // addFile recorded the path in the pattern, and comparing paths is what ties a file id to its
    // fonts. For a file with several faces, the first one loaded wins.
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file &&
        it->value == (const char*)file)
      return newFace(fonts->fonts[i]);
  }
  return nullptr;
}

ScaledFont* FontManager::getScaledFont(FontFace* face, uint32_t pixelSize) {
  // The face is identified by its address, so two FontFace objects over the same font get separate
  // entries. It must not be null, as a miss reads its handle.
  ScaledKey key{face, pixelSize};
  auto it = scaledFonts.find(key);
  if (it != scaledFonts.end()) return it->value;
  cairo_matrix_t fontMatrix, identity;
  // The size sits entirely in the font matrix and the other matrix is the identity, so extents
  // come out in pixels.
  cairo_matrix_init_scale(&fontMatrix, pixelSize, pixelSize);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  ScaledFont* font = new ScaledFont(cairo_scaled_font_create(face->getHandle(), &fontMatrix, &identity, options));
  cairo_font_options_destroy(options);
  scaledFonts.insert(key, Ptr<ScaledFont>(font));
  return font;
}

ScaledFont* FontManager::getScaledFontForLogFont(const string& bytes) {
  LOGFONTA lf;
  // Cleared first so that a short record leaves zeros behind: 28 bytes end just before the face
  // name, which then reads as empty and selects the default family.
  memset(&lf, 0, sizeof lf);
  memcpy(&lf, bytes.data(), bytes.length() < sizeof lf ? bytes.length() : sizeof lf);
  // The sign of the height is dropped, so -14 and 14 both give a font of 14 pixels.
  return getScaledFont(getFaceForLogFont(&lf), (uint32_t)abs(lf.lfHeight));
}

ScaledFont* FontManager::getHeadlineFont() { return getScaledFont(getFace("Arial Black", false, false), 20); }

// ---- TextBlock ---------------------------------------------------------------------------------

bool TextBlock::setText(ScaledFont* f, const string& text, int32_t maxWidth, int32_t maxHeight) {
  font = f;
  lines.clear();
  blockWidth = maxWidth;
  measuredWidth = measuredHeight = 0;
  // Both functions work on this block: wrapParagraph measures through the font stored above and
  // hands finished lines to addLine, whose refusal ends the layout. Lines accepted before that
  // stay in the block.
  TextWidth widthOf([this](strview s) { return font->getTextSize(string(s)).width; });
  LineSink sink([this, maxHeight](strview line) { return addLine(line, maxHeight); });
  for (strview paragraph : splitLines(strview(text)))
    if (!wrapParagraph(paragraph, maxWidth, widthOf, sink)) return false;
  return true;
}

bool TextBlock::addLine(strview line, int32_t maxHeight) {
  // Tests the height including the new line: at 20 pixels a line and a maxHeight of 50, two lines
  // fit and the third, needing 60, is refused.
  if (maxHeight != -1 && maxHeight < font->getLineHeight() * (lines.size() + 1)) return false;
  lines.push_back(string(line));
  return true;
}

Size TextBlock::measure() {
  // Two zeros mean "not measured yet"; setText and keepLines restore them whenever the lines
  // change.
  if (measuredWidth == 0 && measuredHeight == 0 && font) {
    double widest = 0;
    for (const string& line : lines) {
      double w = font->getTextSize(line).width;
      if (w > widest) widest = w;
    }
    measuredWidth = (int32_t)widest;
    // The line height is truncated before multiplying: three lines of 18.6 pixels give 54, while
    // ScaledFont::measure gives 55.
    measuredHeight = (int32_t)font->getLineHeight() * (int32_t)lines.size();
    if (blockWidth == -1) blockWidth = measuredWidth;
  }
  return Size(measuredWidth, measuredHeight);
}

void TextBlock::draw(cairo_t* cr, double x, double y, int32_t alignment) {
  if (!font) return;
  // Right alignment needs a real block width. Without a limit it is still -1 until measure
  // replaces it with the widest line.
  if (alignment == RIGHT) measure();
  cairo_set_scaled_font(cr, font->getHandle());
  double baseline = y + font->getAscent();
  for (const string& line : lines) {
    // With x = 10, a block width of 200 and a line of 50, the line starts at 160 and ends at the
    // block's right edge.
    double left = alignment == RIGHT ? x + blockWidth - font->getTextSize(line).width : x;
    cairo_move_to(cr, left, baseline);
    cairo_show_text(cr, line.c_str());
    baseline += font->getLineHeight();
  }
}

void TextBlock::release() {
  font = nullptr;
  lines.clear();
}

void TextBlock::keepLines(uint32_t first, uint32_t count) {
  vector<string> kept;
  // Comparing i - first instead of first + count avoids overflow for a huge count. A count past
  // the end keeps what is there, and a first past the end leaves the block empty.
  for (uint32_t i = first; i < lines.size() && i - first < count; ++i) kept.push_back(lines[i]);
  lines.swap(kept);
  measuredWidth = measuredHeight = 0;
}
