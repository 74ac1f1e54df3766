// A connected session (in-process connection) whose server configuration gives the chart
// colours, four chart line colours and a 12-pixel DejaVu Sans chart font: the fixture of
// the pie, bar, band and waterfall drawing tests under wine.
#pragma once
#include "client/charts/graph_drawer.h"
#include "client/draw/session_ui_services.h"
#include "client/session/session.h"
#include "model/types/config.h"
#include "model/types/fonts.h"
#include "tests/client/chart_test_util.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/session_fixture.h"
#include <gtest/gtest.h>

namespace charttest {

const COLORREF BACKGROUND = RGB(250, 250, 240), GRID = RGB(192, 192, 192), TEXT = RGB(0, 0, 0);
// The chart line colours, in their order.
const COLORREF LINE_COLOURS[4] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 160, 0), RGB(255, 128, 0)};

class ChartSession : public clienttest::SessionTest {
protected:
  Ptr<FontManager> fonts;
  Config* config = nullptr;

  void SetUp() override {
    toRoot({clienttest::rootEntry(3, "Server Configuration")});
    connection->deliver(clienttest::page(last(103, nv::CMD_GETALL), {clienttest::record(1, "config")}));
    ASSERT_EQ(session->getStatus(), 2u);
    fonts = newDejaVuFonts();
    installSessionUi(session)->setFontManager(fonts);
    config = session->getConfig();
    config->chartBackgroundColor = BACKGROUND;
    config->chartGridColor = GRID;
    config->chartTextColor = TEXT;
    config->chartFont = makeFontRecord(12, 400, 1, "DejaVu Sans");
    config->chartLineColors = vector<uint32_t>(LINE_COLOURS, LINE_COLOURS + 4);
  }
  int lineHeight() {
    ScaledFont* f = chartFont(session, config);
    return f ? (int)f->getLineHeight() : 0;
  }
};

}  // namespace charttest
