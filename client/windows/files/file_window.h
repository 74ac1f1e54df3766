// The property window of "File" objects: the file's "Name" (at least one character), its
// "Type" (the kind's name; a kind this client does not know shows its number) and "Size"
// read-only, and by kind a "Preview": a picture shrunk to fit, a sound with "Play" and
// "Stop", or a font's sample lines; other kinds have none. "Notes" and "Remove", no "Copy".
//
// The previews work on a local copy that the session's file operator fetches into its own
// cache folder under a name of its making (the server's file name never chooses where a
// file is written). GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class FontPreview;
class ImagePreview;
class SoundView;

class FileWindow : public ObjectWindow {
public:
  FileWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~FileWindow() override;

  ImagePreview* getImagePreview() const { return image; }
  SoundView* getSoundView() const { return sound; }
  FontPreview* getFontPreview() const { return font; }

private:
  // The id of the file shown (the working copy's id is 0 for an existing file).
  uint32_t fileId;
  Ptr<ImagePreview> image;
  Ptr<SoundView> sound;
  Ptr<FontPreview> font;
};

// The opener's factory of the "File" row.
ObjectWindow* newFileWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);

// Fills the opener's "File" row.
void registerFileWindows();
