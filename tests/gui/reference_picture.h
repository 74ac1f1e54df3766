// A screenshot's part compared with a reference picture kept beside the test (a small PNG in
// the test folder's data/). The pictures are the same on every machine whose Wine prefix is
// configured as set-up leaves it (scripts/wine-config.sh: Wine's Tahoma for the UI fonts, 96
// DPI, text without smoothing); the comparison first checks that configuration, so that a
// prefix drawing otherwise fails with that reason rather than with a thousand pixels.
//
// The comparison is exact by default: a pixel differs when one of its channels does, and no
// pixel may differ. A test whose window holds something the display may show a moment late
// passes a tolerance of its own and says why.
//
// On a mismatch the test fails naming the pixels that differ and their bounding box, and keeps
// what the screen showed as NAME.actual.png and the differences as NAME.diff.png (the
// differing pixels in red over a faded copy of the reference) in the test's output folder. A
// reference is renewed on purpose: look at NAME.actual.png, and copy it over the reference
// (or run the test with ZELK_RENEW_REFERENCES=1, which writes every reference it compares).
#pragma once
#include "gui_test_util.h"
#include <cairo.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace reference {

// The tolerance of a comparison: a pixel differs when a channel is off by more than
// `channel`; up to `pixels` differing pixels pass.
struct Tolerance {
  int channel = 0;
  int pixels = 0;
};

// An RGB picture (top-down rows).
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

// The screenshot's part [left, left + width) x [top, top + height); empty when it lies outside.
inline Picture cut(const Screenshot& shot, int left, int top, int width, int height) {
  Picture p;
  if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > shot.width || top + height > shot.height)
    return p;
  p.width = width;
  p.height = height;
  p.rgb.resize((size_t)width * height * 3);
  for (int y = 0; y < height; ++y)
    memcpy(&p.rgb[(size_t)y * width * 3], &shot.rgb[((size_t)(top + y) * shot.width + left) * 3], (size_t)width * 3);
  return p;
}

// The client area of a window in screen coordinates.
inline RECT clientOnScreen(HWND window) {
  RECT r = {0, 0, 0, 0};
  GetClientRect(window, &r);
  POINT p = {0, 0};
  ClientToScreen(window, &p);
  OffsetRect(&r, p.x, p.y);
  return r;
}

inline bool save(const Picture& p, const std::string& path) {
  if (p.width <= 0 || p.height <= 0) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const unsigned char* c = p.at(x, y);
      *reinterpret_cast<uint32_t*>(data + (size_t)y * stride + x * 4) = 0xFF000000u | (c[0] << 16) | (c[1] << 8) | c[2];
    }
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

inline bool load(const std::string& path, Picture& p) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
                  (cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24 ||
                   cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32);
  if (ok) {
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    p.rgb.resize((size_t)p.width * p.height * 3);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint32_t v = *reinterpret_cast<const uint32_t*>(data + (size_t)y * stride + x * 4);
        unsigned char* c = &p.rgb[((size_t)y * p.width + x) * 3];
        c[0] = (v >> 16) & 0xFF;
        c[1] = (v >> 8) & 0xFF;
        c[2] = v & 0xFF;
      }
  }
  cairo_surface_destroy(s);
  return ok;
}

// Why the display would draw otherwise than the references ("" when it is configured).
inline std::string unconfigured() {
  std::string why;
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi != 96) why += " the display has " + std::to_string(dpi) + " DPI, not 96;";
  BOOL smoothing = FALSE;
  SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
  if (smoothing) why += " text is smoothed;";
  char face[LF_FACESIZE] = {0};
  DWORD size = sizeof face;
  RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes", "MS Shell Dlg",
               RRF_RT_REG_SZ, nullptr, face, &size);
  if (strcmp(face, "Tahoma") != 0) why += " the UI font is \"" + std::string(face) + "\", not Wine's Tahoma;";
  return why.empty() ? why : "the Wine prefix is not configured as set-up leaves it (scripts/wine-config.sh):" + why;
}

// Compares `actual` with the reference picture at referencePath; keeps actualBase.actual.png
// and actualBase.diff.png on a mismatch.
inline ::testing::AssertionResult matches(const Picture& actual, const std::string& referencePath,
                                          const std::string& actualBase, Tolerance tolerance = Tolerance()) {
  if (actual.width <= 0 || actual.height <= 0) return ::testing::AssertionFailure() << "nothing to compare: the part lies outside the screenshot";
  const std::string actualPath = actualBase + ".actual.png", diffPath = actualBase + ".diff.png";
  const char* renew = getenv("ZELK_RENEW_REFERENCES");
  if (renew && *renew && strcmp(renew, "0") != 0) {
    const std::string folder = referencePath.substr(0, referencePath.rfind('/'));
    if (system(("mkdir -p '" + folder + "'").c_str()) != 0) return ::testing::AssertionFailure() << "could not make " << folder;
    if (!save(actual, referencePath)) return ::testing::AssertionFailure() << "could not write the reference " << referencePath;
    return ::testing::AssertionSuccess() << "renewed " << referencePath;
  }
  const std::string why = unconfigured();
  if (!why.empty()) return ::testing::AssertionFailure() << why;
  const std::string renewal = "; if the new picture is right, copy " + actualPath + " over " + referencePath +
                              " (or run the test with ZELK_RENEW_REFERENCES=1)";
  Picture expected;
  if (!load(referencePath, expected)) {
    save(actual, actualPath);
    return ::testing::AssertionFailure() << "no reference picture " << referencePath << " (the screen showed "
                                         << actualPath << ")" << renewal;
  }
  if (expected.width != actual.width || expected.height != actual.height) {
    save(actual, actualPath);
    return ::testing::AssertionFailure() << "the screen shows " << actual.width << "x" << actual.height << " pixels, the reference "
                                         << referencePath << " " << expected.width << "x" << expected.height << renewal;
  }
  int differing = 0, left = actual.width, top = actual.height, right = -1, bottom = -1;
  Picture diff = expected;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      const unsigned char *a = actual.at(x, y), *e = expected.at(x, y);
      unsigned char* d = &diff.rgb[((size_t)y * diff.width + x) * 3];
      bool same = true;
      for (int c = 0; c < 3; ++c) {
        if (std::abs((int)a[c] - (int)e[c]) > tolerance.channel) same = false;
        d[c] = (unsigned char)(255 - (255 - d[c]) / 4);
      }
      if (same) continue;
      d[0] = 255;
      d[1] = d[2] = 0;
      ++differing;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  if (differing <= tolerance.pixels) return ::testing::AssertionSuccess();
  save(actual, actualPath);
  save(diff, diffPath);
  return ::testing::AssertionFailure() << differing << " of " << actual.width * actual.height
                                       << " pixels differ from the reference " << referencePath << " (more than "
                                       << tolerance.pixels << ", a channel off by more than " << tolerance.channel
                                       << "), within (" << left << "," << top << ")-(" << right + 1 << "," << bottom + 1
                                       << "); the screen showed " << actualPath << ", the differences are in " << diffPath
                                       << renewal;
}

// The screenshot's part showing the window's client area, compared with the reference.
inline ::testing::AssertionResult clientMatches(const Screenshot& shot, HWND window, const std::string& referencePath,
                                                const std::string& actualBase, Tolerance tolerance = Tolerance()) {
  const RECT r = clientOnScreen(window);
  return matches(cut(shot, r.left, r.top, r.right - r.left, r.bottom - r.top), referencePath, actualBase, tolerance);
}

// The reference picture NAME of a test folder (relative to the sources, e.g. "tests/gui").
inline std::string path(const std::string& folder, const std::string& name) {
  return std::string(ZELK_SOURCE_DIR) + "/" + folder + "/data/" + name + ".png";
}

}  // namespace reference
