// The pictures of a map over the test server's demo seed on the test's display: a map opened
// while the server's File list is still on its way shows every picture once the list is in
// (its devices' by their types, an element's and a link's own, its background), and a
// picture whose file the server changes, or adds after an element chose it, is shown as the
// server has it now.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/windows/maps/netmap_editor.h"
#include "client/windows/maps/netmap_editor_pane.h"
#include "common/mirror.h"
#include "model/types/netmap.h"
#include <fstream>

using namespace panetest;

// Named: the files of this folder compile in batches, whose unnamed namespaces are one.
namespace mappictures {

const uint32_t BRANCH = 1501;
// The Branch's devices, its network, its submap of the Headquarters and its link.
const uint32_t BRANCH_DEVICES[] = {4050, 4002, 4028, 4029, 4030, 4031, 4020, 4021};
const uint32_t NETWORK = 4051, SUBMAP = 4052, LINK = 4040;
// The demo's pictures: router.png and small.png 48 x 32, switch.svg 40 x 30; a file id the
// server does not have yet.
const uint32_t ROUTER_PICTURE = 8001, SWITCH_PICTURE = 8002, SMALL_PICTURE = 8004, LATER_PICTURE = 8100;
// An element's "itemUseImage", which the test server knows by its key.
const std::string USE_IMAGE = "0x105DD0=b:yes";

class MapPicturesTest : public PanePeerTest {
protected:
  bool withFonts() override { return true; }

  // The editor of the map in the frame, loaded or not; the map and its elements mirrored
  // before (as another view has them), with the fields the test gave them.
  NetMapEditor* open(uint32_t mapId, const std::function<bool(NetworkMap*, AMirror*)>& given) {
    AMirror* maps = session->mirrorOf<NetworkMap>();
    AMirror* elements = session->mirrorOf<NetworkMapElement>();
    if (!maps || !elements) return nullptr;
    if (!pump([&] {
          BaseObject* m = maps->find(mapId);
          return maps->isSynced() && elements->isSynced() && m && given(static_cast<NetworkMap*>(m), elements);
        }))
      return nullptr;
    return showPane(new NetMapEditorPane(session, top.get(), static_cast<NetworkMap*>(maps->find(mapId)), false))
        ->getEditor();
  }
  static bool ownPicture(AMirror* elements, uint32_t id, uint32_t fileId) {
    NetworkMapElement* e = static_cast<NetworkMapElement*>(elements->find(id));
    return e && e->itemUseImage && e->itemImage == fileId;
  }
  // A picture of the natural size shown at 100 % at the editor's zoom.
  static Size zoomed(NetMapEditor* editor, Size natural) {
    int32_t scale = editor->zoomValue(100);
    return Size(natural.width * scale / 100, natural.height * scale / 100);
  }
  // The map's extent in map units: the elements' places and the background picture's size.
  static Point mapExtent(NetMapEditor* editor) {
    Size content;
    Point map;
    editor->computeExtent(content, map);
    return map;
  }
  static std::string sizeText(Size s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }
  // What the editor shows, compared with what it should: the pictures of the elements and
  // links (their sizes at the editor's zoom) and the map's extent; "" when all agree.
  static std::string differences(NetMapEditor* editor, const std::vector<std::pair<uint32_t, Size>>& pictures,
                                 Point extent) {
    if (editor->loading) return "loading";
    std::string out;
    for (const auto& p : pictures) {
      MapItem* item = editor->findElementItem(p.first);
      if (!item) item = editor->findLinkItem(p.first);
      Size want = zoomed(editor, p.second);
      if (!item)
        out += std::to_string(p.first) + " missing; ";
      else if (item->getPictureSize() != want)
        out += std::to_string(p.first) + " " + sizeText(item->getPictureSize()) + " for " + sizeText(want) + "; ";
    }
    Point m = mapExtent(editor);
    if (m != extent)
      out += "map " + std::to_string(m.x) + ", " + std::to_string(m.y) + " for " + std::to_string(extent.x) + ", " +
             std::to_string(extent.y);
    return out;
  }
  // An SVG picture of the size in the server's files; its length.
  std::string writePicture(const std::string& name, int width, int height) {
    std::string size = "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + "><rect " + size + " fill=\"#2ca02c\"/></svg>";
    std::string path = control("data-dir") + "/files/images/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << svg;
    out.close();
    EXPECT_TRUE(out.good()) << path;
    return std::to_string(svg.size());
  }
};

// The map's lists come before the File list (as a map opened right after connecting, the
// login panel's map or a map window restored at start, while the File list is on its way):
// once the File list is in, every picture shows.
TEST_F(MapPicturesTest, AMapOpenedBeforeTheFileListShowsItsPicturesOnceTheListIsIn) {
  for (uint32_t type = 1200; type <= 1204; ++type)
    control("set 14 " + std::to_string(type) + " imageID=" + std::to_string(ROUTER_PICTURE));
  control("set 74 " + std::to_string(NETWORK) + " " + USE_IMAGE + " itemImage=" + std::to_string(SWITCH_PICTURE));
  control("set 74 " + std::to_string(LINK) + " " + USE_IMAGE + " itemImage=" + std::to_string(SMALL_PICTURE));
  // The background, 25 times its size, reaches beyond the elements' places (850, 400).
  control("set 10 " + std::to_string(BRANCH) + " imageID=" + std::to_string(SMALL_PICTURE) + " imageScale=2500");
  // The File list's answer waits until it is released.
  control("rule 5 getall hold");
  NetMapEditor* editor = open(BRANCH, [](NetworkMap* map, AMirror* elements) {
    return map->imageID == SMALL_PICTURE && ownPicture(elements, NETWORK, SWITCH_PICTURE) &&
           ownPicture(elements, LINK, SMALL_PICTURE);
  });
  ASSERT_TRUE(editor);
  ASSERT_TRUE(pump([&] { return control("held") == "1"; })) << "the File list was not asked for";
  // Every other answer is in: a map that did not wait for the File list has loaded by now.
  ASSERT_TRUE(roundTrip());
  control("rules-clear");
  control("release");

  std::vector<std::pair<uint32_t, Size>> pictures;
  for (uint32_t device : BRANCH_DEVICES) pictures.push_back({device, Size(48, 32)});
  pictures.push_back({NETWORK, Size(40, 30)});
  pictures.push_back({LINK, Size(48, 32)});
  const Point extent(1200, 800);
  ASSERT_TRUE(pump([&] { return differences(editor, pictures, extent).empty(); }))
      << differences(editor, pictures, extent);
}

// A picture the server changes (an operator uploads a new one over it) shows its new
// contents, on an element, on a link and as the background; a picture that the server adds
// after an element chose it shows once it is there.
TEST_F(MapPicturesTest, APictureTheServerChangesOrAddsLaterIsShownAsItIsNow) {
  control("set 74 " + std::to_string(NETWORK) + " " + USE_IMAGE + " itemImage=" + std::to_string(SWITCH_PICTURE));
  control("set 74 " + std::to_string(LINK) + " " + USE_IMAGE + " itemImage=" + std::to_string(SWITCH_PICTURE));
  control("set 74 " + std::to_string(SUBMAP) + " " + USE_IMAGE + " itemImage=" + std::to_string(LATER_PICTURE));
  control("set 10 " + std::to_string(BRANCH) + " imageID=" + std::to_string(SWITCH_PICTURE) + " imageScale=2500");
  NetMapEditor* editor = open(BRANCH, [](NetworkMap* map, AMirror* elements) {
    return map->imageID == SWITCH_PICTURE && ownPicture(elements, NETWORK, SWITCH_PICTURE) &&
           ownPicture(elements, LINK, SWITCH_PICTURE) && ownPicture(elements, SUBMAP, LATER_PICTURE);
  });
  ASSERT_TRUE(editor);
  std::vector<std::pair<uint32_t, Size>> before = {{NETWORK, Size(40, 30)}, {LINK, Size(40, 30)}, {SUBMAP, Size()}};
  ASSERT_TRUE(pump([&] { return differences(editor, before, Point(1000, 750)).empty(); }))
      << differences(editor, before, Point(1000, 750));

  std::string length = writePicture("switch.svg", 60, 20);
  control("set 5 " + std::to_string(SWITCH_PICTURE) + " size=" + length + " modificationTime=1700000100");
  length = writePicture("later.svg", 30, 60);
  control("add 5 id=" + std::to_string(LATER_PICTURE) +
          " name=later.svg fullName=images/later.svg parentID=8000 type=1 size=" + length);
  std::vector<std::pair<uint32_t, Size>> after = {
      {NETWORK, Size(60, 20)}, {LINK, Size(60, 20)}, {SUBMAP, Size(30, 60)}};
  ASSERT_TRUE(pump([&] { return differences(editor, after, Point(1500, 500)).empty(); }))
      << differences(editor, after, Point(1500, 500));
}

}  // namespace mappictures
