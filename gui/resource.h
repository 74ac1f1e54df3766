// Pictures of the program's resources: the loaders that turn 4- and 8-bit bitmap
// resources into theme-coloured bitmaps and into icons with a transparency mask, and the
// process-wide cache of both by resource id (resourceImages). The pink colour
// (255, 192, 192) is the transparency key of icons and the menu colour in bitmaps.
#pragma once
#include "base/map.h"
#include "gui/gdi.h"

// A theme-coloured bitmap: the pink entries of the colour table become COLOR_MENU.
Bitmap* loadBitmapResource(HINSTANCE module, uint32_t id);
// An icon whose pink pixels are transparent; the classic colours become system colours.
Icon* loadIconFromBitmap(HINSTANCE module, uint32_t id);

// Icons and bitmaps by resource id, loaded once; a missing resource is remembered as null
// so that it is not looked up (and logged) again.
class ResourceCache : public IBase {
public:
  explicit ResourceCache(HINSTANCE module) : module(module) {}
  virtual Icon* getIcon(uint32_t id);
  virtual Bitmap* getBitmap(uint32_t id);

private:
  HINSTANCE module;
  map<uint32_t, Ptr<Icon>> icons;
  map<uint32_t, Ptr<Bitmap>> bitmaps;
};

// The process-wide cache; made first at start-up, released near the end. While it stands,
// the object model's icon hook (ResourcePictures::icon) answers from it; making it also
// installs the drawing of the shared state marks (installMarkDrawing).
extern Ptr<ResourceCache> resourceImages;
void createResourceImages(HINSTANCE module);
void releaseResourceImages();

// Rows {key, resource id} ending at a row whose id is 0.
struct KeyIconRow {
  uint32_t key;
  uint32_t id;
};
// The cached icon of the first row with the key; null when no row has it.
Icon* iconForKey(const KeyIconRow* rows, uint32_t key);

// Pictures of two tool kinds, loaded on first use and kept until releaseCachedBitmaps.
Bitmap* cachedBitmap2071();
Bitmap* cachedBitmap2072();
void releaseCachedBitmaps();

// One RCDATA resource of a module: the data stays in the module's image.
class ResourceData : public IBase {
public:
  ResourceData(const uint8_t* data, uint32_t size) : data(data), size(size) {}
  virtual uint32_t getSize() { return size; }
  virtual const uint8_t* getData() { return data; }

private:
  const uint8_t* data;
  uint32_t size;
};
ResourceData* newResourceData(HINSTANCE module, uint32_t id);

// Rows {index, image resource id} of a fixed choice list, ending at an image id of 0; the
// item names come from a name table by index.
struct ChoiceImageRow {
  uint32_t index;
  uint32_t imageId;
};
extern const char* const deviceStatusNames[];
extern const ChoiceImageRow deviceStatusRows[];
extern const char* const serviceStatusNames[];
extern const ChoiceImageRow serviceStatusRows[];
extern const char* const mapShapeNames[];
extern const ChoiceImageRow mapShapeRows[];
