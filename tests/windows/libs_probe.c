/* Proves the Windows libraries (scripts/windows-libs.sh): linked statically with all of them, it
 * draws text through cairo's toy font face (FreeType and fontconfig, which reads fonts\fonts.conf
 * beside the program), writes a PNG, a PDF, a PostScript and an SVG file, paints a Win32 DIB
 * surface, reads a PNG, JPEG, GIF, BMP and ICO file with gdk-pixbuf, parses XML with expat and
 * encodes a QR code. Run in a folder holding in.png, in.jpg, in.gif, in.bmp and in.ico (red, 4x3
 * pixels each; the ICO 16x16); prints what it found and exits 1 at the first failure. */
#include <cairo.h>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo-win32.h>
#include <expat.h>
#include <fontconfig/fontconfig.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <jpeglib.h>
#include <png.h>
#include <qrcodegen.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

static int failed(const char *what)
{
  printf("FAILED: %s\n", what);
  return 1;
}

/* Draws "Zelk" with the toy face of the family on white. */
static void draw_text(cairo_t *cr, const char *family)
{
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 32);
  cairo_move_to(cr, 10, 40);
  cairo_show_text(cr, "Zelk");
}

/* The count of pixels of an image surface that are not white. */
static int inked(cairo_surface_t *image)
{
  cairo_surface_flush(image);
  const unsigned char *data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image), count = 0;
  for (int y = 0; y < cairo_image_surface_get_height(image); ++y)
    for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
      if ((((const unsigned *)(data + y * stride))[x] & 0xffffff) != 0xffffff)
        ++count;
  return count;
}

static void XMLCALL on_start(void *data, const XML_Char *name, const XML_Char **atts)
{
  (void)name;
  (void)atts;
  ++*(int *)data;
}

int main(void)
{
  printf("versions: cairo %s, fontconfig %d, freetype via cairo-ft, glib %u.%u.%u, gdk-pixbuf %s, "
         "expat %s, png %s, zlib %s, jpeg %d\n",
         cairo_version_string(), FcGetVersion(), glib_major_version, glib_minor_version,
         glib_micro_version, gdk_pixbuf_version, XML_ExpatVersion(), png_get_libpng_ver(NULL),
         zlibVersion(), JPEG_LIB_VERSION);

  /* fontconfig: its configuration names the Windows Fonts folder. */
  if (!FcInit())
    return failed("FcInit");
  FcPattern *pattern = FcNameParse((const FcChar8 *)"DejaVu Sans");
  FcConfigSubstitute(NULL, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern *match = FcFontMatch(NULL, pattern, &result);
  FcChar8 *file = NULL;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch)
    return failed("fontconfig found no font");
  printf("fontconfig: DejaVu Sans is %s\n", (const char *)file);
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);

  /* Text through the toy face, into an image surface and a PNG file. */
  const int width = 120, height = 60;
  cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t *cr = cairo_create(image);
  draw_text(cr, "DejaVu Sans");
  cairo_font_type_t type = cairo_scaled_font_get_type(cairo_get_scaled_font(cr));
  int ink = inked(image);
  printf("text: %d pixels inked, scaled font type %s\n", ink,
         type == CAIRO_FONT_TYPE_FT ? "FreeType" : type == CAIRO_FONT_TYPE_WIN32 ? "Win32" : "other");
  if (type != CAIRO_FONT_TYPE_FT)
    return failed("the toy face does not go through FreeType");
  if (ink < 50)
    return failed("the text drew no pixels");
  cairo_destroy(cr);
  if (cairo_surface_write_to_png(image, "probe.png") != CAIRO_STATUS_SUCCESS)
    return failed("writing probe.png");
  cairo_surface_destroy(image);

  /* The vector surfaces: PDF, PostScript, SVG. */
  cairo_surface_t *vectors[] = {
    cairo_pdf_surface_create("probe.pdf", width, height),
    cairo_ps_surface_create("probe.ps", width, height),
    cairo_svg_surface_create("probe.svg", width, height),
  };
  for (size_t i = 0; i < sizeof vectors / sizeof *vectors; ++i) {
    cr = cairo_create(vectors[i]);
    draw_text(cr, "DejaVu Sans");
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(vectors[i]);
    if (cairo_surface_status(vectors[i]) != CAIRO_STATUS_SUCCESS)
      return failed("a vector surface");
    cairo_surface_destroy(vectors[i]);
  }
  printf("vector surfaces: probe.pdf, probe.ps, probe.svg\n");

  /* A Win32 DIB surface: its DC and the text drawn into it. */
  cairo_surface_t *dib = cairo_win32_surface_create_with_dib(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(dib) != CAIRO_STATUS_SUCCESS || !cairo_win32_surface_get_dc(dib))
    return failed("the Win32 DIB surface");
  cr = cairo_create(dib);
  draw_text(cr, "DejaVu Sans");
  cairo_destroy(cr);
  ink = inked(cairo_win32_surface_get_image(dib));
  printf("win32 surface: %d pixels inked\n", ink);
  if (ink < 50)
    return failed("text into the Win32 DIB surface");
  cairo_surface_destroy(dib);

  /* gdk-pixbuf's built-in loaders. */
  const char *pictures[] = { "in.png", "in.jpg", "in.gif", "in.bmp", "in.ico", "probe.png" };
  for (size_t i = 0; i < sizeof pictures / sizeof *pictures; ++i) {
    GError *error = NULL;
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_file(pictures[i], &error);
    if (!pixbuf) {
      printf("gdk-pixbuf: %s: %s\n", pictures[i], error ? error->message : "?");
      return failed("gdk-pixbuf reading a picture");
    }
    const guchar *p = gdk_pixbuf_get_pixels(pixbuf);
    printf("gdk-pixbuf: %s %dx%d, first pixel %02x%02x%02x\n", pictures[i], gdk_pixbuf_get_width(pixbuf),
           gdk_pixbuf_get_height(pixbuf), p[0], p[1], p[2]);
    if (i < 5 && !(p[0] > 0xe0 && p[1] < 0x20 && p[2] < 0x20))
      return failed("a picture's first pixel is not red");
    g_object_unref(pixbuf);
  }
  GSList *formats = gdk_pixbuf_get_formats();
  printf("gdk-pixbuf formats:");
  for (GSList *f = formats; f; f = f->next)
    printf(" %s", gdk_pixbuf_format_get_name(f->data));
  printf("\n");
  g_slist_free(formats);

  /* expat */
  int elements = 0;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &elements);
  XML_SetStartElementHandler(parser, on_start);
  const char *xml = "<a><b/><c/></a>";
  if (XML_Parse(parser, xml, (int)strlen(xml), 1) != XML_STATUS_OK || elements != 3)
    return failed("expat");
  XML_ParserFree(parser);

  /* qrcodegen */
  uint8_t qr[qrcodegen_BUFFER_LEN_MAX], scratch[qrcodegen_BUFFER_LEN_MAX];
  if (!qrcodegen_encodeText("zelk", scratch, qr, qrcodegen_Ecc_MEDIUM, qrcodegen_VERSION_MIN,
                            qrcodegen_VERSION_MAX, qrcodegen_Mask_AUTO, true))
    return failed("qrcodegen");
  printf("qrcodegen: %d modules a side\n", qrcodegen_getSize(qr));

  printf("probe: all passed\n");
  return 0;
}
