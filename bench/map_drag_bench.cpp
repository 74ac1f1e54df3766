// One frame of a drag on a large network map, under wine on a real X display: the test
// server holds a map of ZELK_BENCH_ELEMENTS elements (5,000 by default; the test run's smoke
// run takes 500) in a grid with a link between neighbours in a row, the editor shows it at
// 100 %, 50 elements are selected, the button is pressed on the first of them, and a frame
// is one step of the drag as the mouse gives it (the selection's shown places moved, the
// canvas repainted at once). Goal: under 16 ms.
// The figure is the median of ZELK_BENCH_FRAMES frames (60 by default).
#include "tests/client/windows/maps/map_editor_fixture.h"
#include "bench/bench_util.h"
#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

using namespace maptest;
using namespace benchutil;

const uint32_t ELEMENTS = envNumber("ZELK_BENCH_ELEMENTS", 5000);
const uint32_t FRAMES = std::max<uint32_t>(1, envNumber("ZELK_BENCH_FRAMES", 60));
const uint32_t BIG_MAP = 1520;
const uint32_t FIRST = 100000;

// The map as a seed file: elements 70 map units apart, 100 to a row, linked in rows.
std::string bigMapSeed() {
  std::string path = drawtest::unixPath("big-map.seed");
  std::ofstream out(path);
  out << "10 " << BIG_MAP << " name=Big type=\"Network Map Element\" ordered=no status=1 linkVisible=yes\n";
  for (uint32_t i = 0; i < ELEMENTS; ++i)
    out << "74 " << FIRST + i << " name=e" << i << " mapID=" << BIG_MAP << " type=0 itemType=3 itemX=" << 40 + (i % 100) * 70
        << " itemY=" << 40 + (i / 100) * 50 << " label=e" << i << "\n";
  uint32_t link = FIRST + ELEMENTS;
  for (uint32_t i = 0; i + 1 < ELEMENTS; ++i)
    if ((i + 1) % 100) out << "74 " << link++ << " name=l mapID=" << BIG_MAP << " type=1 linkFrom=" << FIRST + i << " linkTo=" << FIRST + i + 1 << "\n";
  return path;
}

class MapDragBench : public MapEditorTest {
protected:
  std::vector<std::string> peerArguments() override {
    std::vector<std::string> args = MapEditorTest::peerArguments();
    args.push_back("--seed-file");
    args.push_back(bigMapSeed());
    args.push_back("--page-bytes");
    args.push_back("65499");
    return args;
  }
  bool recordTranscript() override { return false; }
};

TEST_F(MapDragBench, OneFrameOfADragOfFiftyElements) {
  NetMapEditorPane* big = openMap(BIG_MAP);
  ASSERT_TRUE(big);
  editor = big->getEditor();
  ASSERT_EQ(ELEMENTS, editor->elements.size());
  // 50 elements in the view, as a band would select them.
  editor->selection.clear();
  for (uint32_t i = 0; i < 50; ++i) editor->selection.push_back(Ptr<MapItem>(editor->findElementItem(FIRST + (i / 10) * 100 + i % 10)));
  editor->onSelectionChanged();
  HWND canvasWindow = canvas()->getHandle();
  RedrawWindow(canvasWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The press on the first selected element that starts the drag, through the canvas's own
  // message: the editor holds the map's extent while the button is down, as in a real drag.
  MapElementItem* first = editor->findElementItem(FIRST);
  ASSERT_TRUE(first);
  Point press = first->position - editor->scrollOrigin;
  SendMessageW(canvasWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  ASSERT_TRUE(editor->isButtonDown());
  ASSERT_EQ(50u, editor->selection.size());
  std::vector<double> frames;
  for (uint32_t f = 0; f < FRAMES; ++f) {
    auto t0 = std::chrono::steady_clock::now();
    Point step = f % 2 ? Point(-3, -2) : Point(3, 2);
    editor->moveSelectionBy(editor->clampSelectionMove(step));
    UpdateWindow(canvasWindow);
    frames.push_back(msSince(t0));
  }
  // A release where the press was: a click, which sends nothing.
  SendMessageW(canvasWindow, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
  editor->releaseHeld();
  double frame = median(frames);
  printf("map drag: %u elements, 50 selected: one frame %.2f ms (median of %u)\n", ELEMENTS, frame, FRAMES);
  char what[80];
  snprintf(what, sizeof what, "map drag of 50 on %s elements, one frame", thousands(ELEMENTS).c_str());
  printGoal(what, frame, 16);
  RecordProperty("frame_ms", std::to_string(frame));
}

}  // namespace
