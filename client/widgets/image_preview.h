// The preview of a picture file stored on the server: a sunken child control that asks the
// session's file operator for a local copy, shows "Loading..." until it arrives, and then
// draws the picture shrunk to fit (never enlarged), centred. Without a file it shows
// "No image selected"; with a file that neither arrived nor is on its way, "No preview".
//
//   Ptr<ImagePreview> preview = new ImagePreview(parentWindow, fileOperator);
//   preview->setFile(file);          // null: "No image selected"
//
// Destroying the window drops a pending read. GUI thread only.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include "client/draw/picture.h"
#include "gui/window.h"
#include <cstdint>

class FileOperator;
class File;

class ImagePreview : public WidgetBase {
public:
  // A visible child window (WS_CHILD | WS_VISIBLE) of the parent.
  ImagePreview(IBase* parent, FileOperator* files);
  ~ImagePreview() override;

  // Stores the file, drops the picture and any pending read, starts reading the file when
  // there is one, and repaints.
  void setFile(File* file);
  // The local copy arrived ("" when it failed: "No preview" stays).
  void onFetched(const string& path);

  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Room for a picture of 200 x 200 inside the frame (202 x 202), wider when offered more.
  Size getPreferredSize(int32_t width, int32_t height) override;

  // What the preview shows without a picture ("" with one).
  string getStatusText();
  // Where a picture of the natural size goes in the inner rectangle: shrunk to fit when it
  // is too large in either direction, centred.
  static Rect placePicture(Size natural, const Rect& inner);
  bool isReading() const { return (bool)pendingRead; }
  CachedImage* getPicture() const { return picture; }

private:
  void onWindowDestroyed(IEvent*);
  void paint();

  Ptr<FileOperator> files;
  Ptr<IBase> windowSubscription;
  Ptr<File> file;
  Ptr<IBase> pendingRead;
  Ptr<CachedImage> picture;
  Size naturalSize;
};
