#!/usr/bin/env python3
"""A chart on the dashboard of zelk.exe, under wine on an X display, with real input (xdotool),
against the test server with the demo seed:

  - the "Core" chart opened from Contents (a double click on its row under "Chart") into a new
    cell of the login panel's dashboard: the cell's object reaches the server (its transcript);
  - a preset picked from the preset box's list and the zoom slider moved by its keys: the
    picture changes each time; "00:07:00" typed in the preset box; the server appends values to the chart's tables while
    the pane is open (its control port): the picture follows them;
  - the scroll bar's left arrow and the mouse wheel scroll back: the picture moves away from
    the newest values; the scroll bar's right arrow up to its right end follows again;
  - the context menu: the legend to the left and the toolbar hidden: the pane's settings
    (interval, legend, toolbar, scroll bar) reach the server in the cell's change, read from
    its transcript with a reader of the store's format of its own;
  - the program closed and started again: the chart's cell shows the same picture, and
    nothing is sent to change the cell.

Environment as frame/program_test.py (ZELK_PROGRAM, ZELK_PEER, ZELK_SEEDS and the X slot).
"""
import os
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import program_test as pt  # noqa: E402

CORE_CHART = 5100
WEB_RESPONSE_SOURCE = 5000


def screenshot(path, box):
    x, y, w, h = box
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", path],
                   check=True, timeout=60)
    with open(path, "rb") as f:
        return f.read()


class ChartJourneyTest(pt.ProgramCase):
    # The frame's size; the dashboard's divider dragged to DIVIDER_TO leaves the left cell
    # wide enough for the chart's whole tool bar once split (its "Insert On Right" button
    # stands 56 pixels left of the divider, in the caption row). The Contents rows: "Core"
    # under "Chart" is the second row.
    FRAME_SIZE = (1260, 800)
    DIVIDER_FROM = 858
    DIVIDER_TO = 1200
    CORE_ROW = (66, 99)
    CAPTION_Y = 40

    def open_frame(self, program):
        frame = pt.window_named(pt.TITLE_SUFFIX + "$")
        pt.wait(lambda: program.lines_with("MainWindow: connected to admin@127.0.0.1"), 60, "connected")
        pt.xdo("windowmove", frame, "0", "0")
        pt.xdo("windowsize", frame, str(self.FRAME_SIZE[0]), str(self.FRAME_SIZE[1]))
        pt.wait(lambda: pt.geometry(frame) == (0, 0) + self.FRAME_SIZE, 10, "the frame's place and size")
        return frame

    def chart_cell(self):
        """The chart's cell on screen: from the split's middle to the divider, under the
        caption."""
        left = (250 + self.DIVIDER_TO) // 2
        return left, 36, self.DIVIDER_TO - left - 4, 740

    def plot(self):
        """The chart's plot and axes, under the tool bar, above the scroll bar."""
        x, y, w, _ = self.chart_cell()
        return x + 10, y + 60, w - 20, 600

    def test_chart_on_the_dashboard(self):
        transcript = pt.Transcript(os.path.join(self.logs, "transcript.txt"))
        server = self.peer(transcript=transcript.path, control=True)
        login = ["--connect", "127.0.0.1:%d" % server.port, "admin", ""]
        app = self.start(*login)
        frame = self.open_frame(app)
        time.sleep(0.5)

        def logged(text):
            return [l for l in transcript.logs() if l.startswith(text)]

        # The divider to the right, a new empty cell on the right of the left one.
        pt.drag(self.DIVIDER_FROM, 300, self.DIVIDER_TO, 300)
        pt.wait(lambda: transcript.sent("103, 77", self.SETOBJ, STD_ID="501"), 20, "the dragged divider's share")
        pt.click(self.DIVIDER_TO - 56, self.CAPTION_Y)
        pt.wait(lambda: logged("panel 500: cell "), 20, "the panel command")
        new_cell = logged("panel 500: cell ")[0].split()[3]
        # "Core" from Contents into it: the server keeps the cell's chart.
        pt.click(*self.CORE_ROW, count=2)
        opened = pt.wait(lambda: transcript.sent("103, 77", self.SETOBJ, STD_ID=new_cell), 20, "the opened chart")
        self.assertEqual(opened[-1]["0x08104a3e"], str(CORE_CHART))
        cell = self.chart_cell()
        shots = os.path.join(self.logs, "shot")
        before = pt.wait(lambda: screenshot(shots + "-0.png", self.plot()), 5, "a screenshot")

        # A preset from the preset box's list (its arrow at the tool bar's right end), then
        # the zoom slider a step to the left by its keys.
        preset = (cell[0] + cell[2] - 60, cell[1] + 22)
        pt.click(cell[0] + cell[2] - 10, preset[1])
        pt.xdo("key", "Down")
        pt.xdo("key", "Return")
        picked = pt.wait(lambda: (lambda s: s if s != before else None)(screenshot(shots + "-p.png", self.plot())), 20,
                         "the chart at the picked preset")
        pt.click(cell[0] + cell[2] - 200, preset[1])
        pt.xdo("key", "Left")
        zoomed = pt.wait(lambda: (lambda s: s if s != picked else None)(screenshot(shots + "-z.png", self.plot())), 20,
                         "the chart zoomed by the slider")
        # "00:07:00" typed into the preset box: judged once the pane's interval of 420 s has
        # reached the server (the picture before it is the zoomed one, not the picked one).
        pt.click(*preset)
        pt.xdo("key", "End")
        for _ in range(12):
            pt.xdo("key", "BackSpace")
        pt.type_text("00:07:00")
        pt.xdo("key", "Return")
        pt.wait(lambda: self.cell_interval(transcript, new_cell) == 420.0, 20, "the typed interval sent")
        seven = pt.wait(lambda: (lambda s: s if s != zoomed else None)(screenshot(shots + "-1.png", self.plot())), 20,
                        "the chart at seven minutes")

        # Values appended while the pane is open: the picture follows them.
        self.assertTrue(server.control("db-append 69 %d 4 30 95" % WEB_RESPONSE_SOURCE).startswith("ok "))
        # The picture the scroll bar's right end must give again later: the first one that
        # shows the new values and stays (the values may arrive and be painted in steps).
        def followed_and_settled():
            first = screenshot(shots + "-2.png", self.plot())
            if first == seven:
                return None
            time.sleep(0.5)
            return first if screenshot(shots + "-2b.png", self.plot()) == first else None

        followed = pt.wait(followed_and_settled, 20, "the chart following the new values")

        # Back with the scroll bar's left arrow (the bottom left of the chart, above the legend)
        # and with the wheel: the picture leaves the newest values each time.
        scroll_y = self.scroll_bar_y(cell)
        pt.click(cell[0] + 8, scroll_y)
        back = pt.wait(lambda: (lambda s: s if s != followed else None)(screenshot(shots + "-3.png", self.plot())), 20,
                       "the chart scrolled back by the scroll bar")
        plot = self.plot()
        pt.xdo("mousemove", str(plot[0] + plot[2] // 2), str(plot[1] + plot[3] // 2))
        time.sleep(0.3)
        pt.xdo("click", "4")
        wheeled = pt.wait(lambda: (lambda s: s if s != back else None)(screenshot(shots + "-4.png", self.plot())), 20,
                          "the chart scrolled by the wheel")
        # The right arrow until the right end: the newest values again.
        pt.xdo("mousemove", str(cell[0] + cell[2] - 12), str(scroll_y))
        time.sleep(0.3)

        def at_the_right_end():
            pt.xdo("click", "--repeat", "10", "--delay", "50", "1")
            return screenshot(shots + "-5.png", self.plot()) == followed

        pt.wait(at_the_right_end, 90, "the chart at the right end again")
        self.assertNotEqual(wheeled, followed)

        # The context menu: "Legend" > "Left", then "Toolbar" off. The pane's settings reach
        # the server in its cell.
        self.menu(plot, ["Down", "Right", "Down", "Down", "Down", "Return"])
        pt.wait(lambda: self.cell_settings(transcript, new_cell).get("legend") == struct.pack("<I", 3), 20,
                "the legend's place sent")
        self.menu(plot, ["Down", "Down", "Down", "Return"])
        pt.wait(lambda: self.cell_settings(transcript, new_cell).get("toolbar") == b"\x00", 20,
                "the hidden toolbar sent")
        settings = self.cell_settings(transcript, new_cell)
        self.assertEqual(struct.unpack("<d", settings["interval"])[0], 420.0)
        self.assertEqual(settings["scrollbar"], b"\x01")
        shown = pt.wait(lambda: (lambda s: s if s != followed else None)(screenshot(shots + "-6.png", self.plot())), 20,
                        "the legend at the left and no toolbar")
        self.close_frame(frame, app, False)

        # Started again: the chart in its cell as it was left, nothing sent to change it.
        sent = len(transcript.sent("103, 77", self.SETOBJ, STD_ID=new_cell))
        again = self.start(*login)
        frame = self.open_frame(again)
        pt.wait(lambda: screenshot(shots + "-7.png", self.plot()) == shown, 30, "the chart shown again as it was")
        self.close_frame(frame, again, False)
        self.assertEqual(len(transcript.sent("103, 77", self.SETOBJ, STD_ID=new_cell)), sent)

    def cell_settings(self, transcript, cell):
        """The pane settings of the newest change of the dashboard cell the server received."""
        sent = transcript.sent("103, 77", self.SETOBJ, STD_ID=cell)
        if not sent:
            return {}
        return pt.read_store(bytes.fromhex(sent[-1].get("0x30104a3f", "")))

    def cell_interval(self, transcript, cell):
        """The interval in the pane settings of the cell's newest change; None before any."""
        interval = self.cell_settings(transcript, cell).get("interval")
        return struct.unpack("<d", interval)[0] if interval and len(interval) == 8 else None

    def scroll_bar_y(self, cell):
        """The scroll bar's row: the bottom of the cell, under the legend."""
        return cell[1] + cell[3] - 4

    def menu(self, plot, keys):
        """The context menu at the plot, once it shows, driven by the keys."""
        shown = screenshot(os.path.join(self.logs, "menu-before.png"), plot)
        pt.xdo("mousemove", str(plot[0] + plot[2] // 2), str(plot[1] + plot[3] // 3))
        time.sleep(0.3)
        pt.xdo("click", "3")
        pt.wait(lambda: screenshot(os.path.join(self.logs, "menu.png"), plot) != shown, 20, "the context menu")
        time.sleep(0.3)
        for k in keys:
            pt.xdo("key", k)
            time.sleep(0.2)


if __name__ == "__main__":
    pt.load_slot()
    unittest.main(verbosity=2)
