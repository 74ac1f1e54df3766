// Samples of the fonts kept in objects as 60-byte LOGFONTA records, drawn with the
// session's fonts (its FontManager): FontSample shows "Sample Text" in the record's font,
// centred, as the value control of a font field; FontPreview shows a whole font file of
// the server at fourteen sizes, for the window of a File object.
//
//   Ptr<FontSample> sample(newFontSample(pane, session));
//   sample->setValue(record.c_str());        // 60 bytes; repaints
//   Ptr<FontPreview> preview(newFontPreview(pane, session));
//   preview->setFile(file);                  // "No preview" when fontconfig lists no font
//
// Both draw with cairo into an image surface that is copied to the window's back buffer.
// GUI thread only.
#pragma once
#include "base/event.h"
#include "gui/window.h"
#include <cstdint>

class Session;
class File;
class FontManager;

const uint32_t LOGFONT_RECORD_SIZE = 60;

class FontSample : public Observable, public IWidget {
public:
  FontSample(IBase* parent, Session* session);
  ~FontSample() override;
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  // 1 the window.
  void* queryInterface(int id) override;

  // Nothing: the sample is only shown.
  void setEnabled(bool enabled) override {}
  // Copies the 60-byte record at the pointer and repaints.
  void setValue(const void* logFont) override;
  // Copies the record shown to the pointer (60 bytes).
  void getValue(void* out) override;

  // At least 150 wide, 50 high.
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  IWindow* getWindow() const { return window.get(); }
  const uint8_t* getRecord() const { return record; }

private:
  void paint();

  Ptr<Session> session;
  Ptr<IWindow> window;
  uint8_t record[LOGFONT_RECORD_SIZE];
};

class FontPreview : public WidgetBase {
public:
  FontPreview(IBase* parent, Session* session);
  ~FontPreview() override;

  // The font file to show (null: none); repaints.
  virtual void setFile(File* file);
  // The width offered (at least 320) and 260 high: the first lines in full, the larger ones
  // cut at the bottom.
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  File* getFile() const { return file.get(); }

private:
  void paint();

  Ptr<Session> session;
  Ptr<File> file;
};

// A sample in a new child window of the parent (WS_CHILD | WS_VISIBLE | WS_TABSTOP).
FontSample* newFontSample(IBase* parent, Session* session);
// A preview in a new child window of the parent (WS_CHILD | WS_VISIBLE).
FontPreview* newFontPreview(IBase* parent, Session* session);

// The preview lines: each size of this list (ending with 0) in turn.
extern const uint32_t FONT_PREVIEW_SIZES[];
extern const char* const FONT_PREVIEW_TEXT;
