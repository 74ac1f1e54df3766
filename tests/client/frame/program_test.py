#!/usr/bin/env python3
"""zelk.exe as an operator runs it, under wine on an X display, with real input (xdotool).

Each case copies the program into a fresh program directory (its "data" directory holds
the layout store "zelk.viw" and "crash.txt") and runs it as a process of its own:

  - the journey: a first start without "zelk.viw" shows the connect form, "not connected";
    server, port and user typed, Save and Connect pressed: "admin@127.0.0.1 - The Zelk
    <version>"; in a frame of a fixed size, with the mouse: Undo does nothing while there is
    nothing to undo, the dashboard's right cell split (the panel command reaches the server),
    the divider dragged (its share reaches the server), Undo and Redo in Contents (the
    server undoes and redoes the share), "Notification" opened from Contents into the new
    cell (its object reaches the server); the test server stopped: "not connected", attempts at least 3 s apart;
    started again: connected; the window moved and closed (Alt+F4; with no work under way
    nothing is asked): "zelk.viw" written (read here with a reader of the
    store's format of its own); started again: the same placement, the saved server, and
    connected with the stored login; closed again: the same store, entry by entry;
  - closing while connected to the demo seed: no question with no work under way, and the
    process ends within a second of beginning to close;
  - "--server" without "--connect": exit code 0 and no window; "--finish-update" removes
    the staging directory "new";
  - "--crashed" with a "crash.txt": the crash report window, with the report up to its
    stack dump on the clipboard (read with xclip);
  - a damaged "zelk.viw": the defaults and a log line, and a sound store at the close;
  - "--do-update" outside a staging directory "\\new\\": refused, nothing deleted; from a
    staging directory: the installed files replaced, "data" kept;
  - pictures of every format an operator gives map elements (PNG, JPEG, GIF, BMP and ICO made
    with ImageMagick's convert, and SVG), each in a colour of its own, put on the test server
    and chosen for elements of the login panel's map through its control port: on the screen
    (ImageMagick's import) each is drawn in its size on its element, and nothing logs that it
    is not read. The Windows program reads no SVG pictures (it has no librsvg): there the SVG
    picture's element shows its shape as it did without a picture, and one log line names
    the file (UNREAD says so by name).

Both programs run these cases: the winelib program (ZELK_PROGRAM, zelk.exe.so, copied into the
program directory) and the Windows program (ZELK_PACKAGE, its zip, unzipped into the program
directory as an operator installs it, and run in a Wine prefix of its own: a copy of the X slot's
with fonts in the Windows Fonts folder, as on a Windows machine, so that nothing of the Linux
build can stand in for what the package lacks).

Environment: ZELK_PROGRAM or ZELK_PACKAGE, ZELK_PEER (the test server), ZELK_SEEDS,
ZELK_VERSION, and the X slot that ctest hands out (see scripts/with-display.sh).
"""
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

PROGRAM = os.environ.get("ZELK_PROGRAM", "")
PACKAGE = os.environ.get("ZELK_PACKAGE", "")
# The program's file in its directory.
EXE = "zelk.exe" if PACKAGE else "zelk.exe.so"
# The checkout (its scripts make the Windows program's prefix).
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
PEER = os.environ.get("ZELK_PEER", "")
SEEDS = os.environ.get("ZELK_SEEDS", "")
VERSION = os.environ.get("ZELK_VERSION", "1.0")
TITLE_SUFFIX = " - The Zelk " + VERSION


def load_slot():
    """The display and Wine prefix of the X slot ctest handed this test (for the Windows
    program, a prefix of its own made from the slot's)."""
    slot = os.environ.get("CTEST_RESOURCE_GROUP_0_XSLOT", "")
    slots = os.environ.get("ZELK_XSLOTS", "")
    if slot and slots:
        ident = slot.split(",")[0].split(":")[-1]
        with open(os.path.join(slots, ident + ".env")) as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                if key:
                    os.environ[key] = value
    if PACKAGE:
        own_prefix()


def own_prefix():
    """A Wine prefix for the Windows program alone, made from the slot's, on a display of its
    own (scripts/windows_prefix.py). They go, with its Wine server, when the test ends."""
    import atexit
    sys.path.insert(0, os.path.join(SOURCE, "scripts"))
    from windows_prefix import WindowsPrefix
    prefix = WindowsPrefix(os.environ["WINEPREFIX"]).__enter__()
    os.environ.update(WINEPREFIX=prefix.path, DISPLAY=prefix.display)
    atexit.register(prefix.__exit__)


def install(directory):
    """The program in a directory: the winelib program copied, the Windows package unzipped."""
    if PACKAGE:
        with zipfile.ZipFile(PACKAGE) as z:
            z.extractall(directory)
    else:
        shutil.copy(PROGRAM, os.path.join(directory, EXE))


def read_store(data):
    """The layout store's format: [1-byte name length][name][base-128 length][value]."""
    out, i = {}, 0
    while i < len(data):
        n = data[i]
        i += 1
        name = data[i:i + n].decode()
        i += n
        length, shift = 0, 0
        while True:
            c = data[i]
            i += 1
            length |= (c & 0x7F) << shift
            shift += 7
            if not c & 0x80:
                break
        if i + length > len(data):
            raise ValueError("entry runs past the end")
        out[name] = data[i:i + length]
        i += length
    return out


def read_list(value):
    """A list value: elements of a 32-bit little-endian length and a nested store."""
    out, i = [], 0
    while len(value) - i > 4:
        (n,) = struct.unpack_from("<I", value, i)
        i += 4
        if i + n > len(value):
            break
        out.append(read_store(value[i:i + n]))
        i += n
    return out


def xdo(*args, check=True):
    r = subprocess.run(["xdotool"] + list(args), capture_output=True, text=True, timeout=60)
    if check and r.returncode != 0:
        raise AssertionError("xdotool %s: %s" % (" ".join(args), r.stderr))
    return r.stdout.strip()


def wait(condition, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class Peer:
    """The test server with the demo seed on 127.0.0.1; with control, its control port too
    (tests/peer/README.md)."""

    def __init__(self, port=0, transcript=None, control=False):
        self.out = tempfile.NamedTemporaryFile(mode="w+", delete=False)
        seed = os.path.join(SEEDS, "demo.seed")
        args = [PEER, "--port", str(port), "--seed-file", seed, "--quiet"]
        if transcript:
            args += ["--transcript", transcript]
        if control:
            args += ["--control-port", "0"]
        self.process = subprocess.Popen(args, stdout=self.out, stderr=subprocess.DEVNULL)
        self.port = wait(lambda: self.line_port("listening on 127.0.0.1:"), 20, "the test server")
        if control:
            self.control_port = wait(lambda: self.line_port("control on 127.0.0.1:"), 5, "the control port")

    def line_port(self, prefix):
        """The port of the server's line that starts with the prefix; None before it."""
        with open(self.out.name) as f:
            for line in f:
                if line.startswith(prefix):
                    return int(line.strip().rsplit(":", 1)[1])
        return None

    def control(self, line):
        """A control line's answer ("ok ...")."""
        with socket.create_connection(("127.0.0.1", self.control_port), timeout=20) as s:
            s.sendall((line + "\n").encode())
            answer = b""
            while not answer.endswith(b"\n"):
                chunk = s.recv(4096)
                if not chunk:
                    break
                answer += chunk
        return answer.decode().strip()

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(20)
        os.unlink(self.out.name)


class Transcript:
    """What the test server's transcript says it received, read with a parser of its own."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, errors="replace") as f:
            return f.read().splitlines()

    def messages(self):
        """The client's messages in order, each a dict of key name -> value text."""
        out, current = [], None
        for line in self.lines():
            if line.startswith("conn "):
                current = {} if " C>S message (" in line else None
                if current is not None:
                    out.append(current)
            elif current is not None and line.startswith("    ") and " = " in line:
                head, _, value = line.strip().partition(" = ")
                current[head.split(" ")[0]] = value.split(" (")[0]
        return out

    def logs(self):
        return [l.split(" log: ", 1)[1] for l in self.lines() if l.startswith("conn ") and " log: " in l]

    def sent(self, to, command, **fields):
        """The messages to the list path `to` ("103, 77") with the command and the fields."""
        return [m for m in self.messages() if m.get("SYS_TO") == to and m.get("SYS_CMD") == str(command) and
                all(m.get(k) == v for k, v in fields.items())]


class Program:
    """zelk.exe in a program directory of its own; its log goes to a file."""

    def __init__(self, directory, logs, *args):
        self.directory = directory
        self.log_path = os.path.join(logs, "log-%d.txt" % time.monotonic_ns())
        self.log = open(self.log_path, "w")
        program = os.path.join(directory, EXE)
        self.process = subprocess.Popen(["wine", program] + list(args), cwd=directory, stdout=self.log,
                                        stderr=subprocess.STDOUT)

    def text(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def lines_with(self, words):
        return [l for l in self.text().splitlines() if words in l]

    def wait_exit(self, seconds=60):
        try:
            return self.process.wait(seconds)
        finally:
            self.log.close()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(20)
        self.log.close()


def window_named(pattern, seconds=30):
    found = wait(lambda: xdo("search", "--name", pattern, check=False), seconds, "a window named " + pattern)
    return found.splitlines()[0]


def title_of(window):
    return xdo("getwindowname", window, check=False)


def geometry(window):
    out = xdo("getwindowgeometry", "--shell", window)
    values = dict(l.split("=") for l in out.splitlines() if "=" in l)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def keys(window, *names):
    xdo("windowfocus", "--sync", window)
    time.sleep(0.3)
    for name in names:
        xdo("key", name)
        time.sleep(0.1)


def click(x, y, count=1):
    """A press and release of the left button (twice for a double click) at a screen point."""
    xdo("mousemove", str(x), str(y))
    time.sleep(0.3)
    if count == 1:
        xdo("mousedown", "1")
        time.sleep(0.15)
        xdo("mouseup", "1")
    else:
        xdo("click", "--repeat", str(count), "--delay", "80", "1")
    time.sleep(0.2)


def drag(x, y, to_x, to_y):
    xdo("mousemove", str(x), str(y))
    time.sleep(0.3)
    xdo("mousedown", "1")
    time.sleep(0.15)
    for step in (1, 2, 3):
        xdo("mousemove", str(x + (to_x - x) * step // 3), str(y + (to_y - y) * step // 3))
        time.sleep(0.15)
    xdo("mouseup", "1")
    time.sleep(0.2)


def type_text(text):
    xdo("type", "--delay", "20", text)
    time.sleep(0.1)


class ProgramCase(unittest.TestCase):
    """The program's directory, its processes and the test servers of one case."""

    def setUp(self):
        if not os.path.exists(PACKAGE or PROGRAM or "-"):
            self.fail("the program is not built (%s)" % (PACKAGE or PROGRAM))
        if shutil.which("xdotool") is None:
            self.fail("the command xdotool is missing (Debian package xdotool; scripts/setup.sh installs it)")
        self.dir = tempfile.mkdtemp(prefix="zelk-program-")
        self.logs = tempfile.mkdtemp(prefix="zelk-logs-")
        install(self.dir)
        self.programs = []
        self.peers = []

    def tearDown(self):
        for p in self.programs:
            p.kill()
        for p in self.peers:
            p.stop()
        result = self._outcome.result
        if any(test is self for test, _ in result.failures + result.errors):
            for p in self.programs:
                sys.stderr.write("---- program log:\n" + p.text()[-6000:] + "\n")
        shutil.rmtree(self.dir, ignore_errors=True)
        shutil.rmtree(self.logs, ignore_errors=True)

    def start(self, *args, directory=None):
        p = Program(directory or self.dir, self.logs, *args)
        self.programs.append(p)
        return p

    def peer(self, port=0, transcript=None, control=False):
        p = Peer(port, transcript, control)
        self.peers.append(p)
        return p

    def data(self, name):
        return os.path.join(self.dir, "data", name)

    def close_frame(self, window, program, answer_question):
        keys(window, "alt+F4")
        if answer_question:
            box = window_named("^The Zelk$", 20)
            keys(box, "Return")
        self.assertEqual(program.wait_exit(60), 0)

    SETOBJ = 0xFE0003


class ProgramTest(ProgramCase):
    # Places in a frame sized FRAME_SIZE, relative to its top left corner (the toolbar's
    # height and the rows of the Contents table follow the fonts that set-up installs):
    # the Contents pane's Undo and Redo buttons and its "Device" row (the fourth, after the
    # "Chart" entry and the demo seed's charts "Core" and "Uplink"); the dashboard of the demo seed's login panel (a split at 60 % of
    # a map cell and the devices) takes the rest of the width, from PANEL_LEFT, under its
    # caption row at CAPTION_Y.
    FRAME_SIZE = (900, 600)
    UNDO = (45, 45)
    REDO = (71, 45)
    DEVICE_ROW = (50, 129)
    PANEL_LEFT = 181
    CAPTION_Y = 40

    def dashboard(self, frame, transcript):
        """Contents and the login panel's dashboard, driven by the mouse; what the server
        received is read from its transcript."""
        xdo("windowsize", frame, str(self.FRAME_SIZE[0]), str(self.FRAME_SIZE[1]))
        wait(lambda: geometry(frame)[2:] == self.FRAME_SIZE, 10, "the frame's size")
        time.sleep(0.5)
        left, top, width, _ = geometry(frame)

        def at(x, y):
            return left + x, top + y

        def logged(text):
            return [l for l in transcript.logs() if l.startswith(text)]

        # Nothing to undo yet: the disabled button sends nothing.
        click(*at(*self.UNDO))
        # "Split Horizontaly", the first edit button of the left cell (its map has no pane,
        # so the cell shows nothing and its insert buttons are hidden): a new empty cell.
        divider = self.PANEL_LEFT + (width - self.PANEL_LEFT) * 60 // 100
        click(*at(divider - 42, self.CAPTION_Y))
        wait(lambda: logged("panel 500: cell "), 20, "the panel command")
        self.assertFalse(transcript.sent("103, 1", 10), "undo sent while there was nothing to undo")
        inserted = transcript.sent("103, 59", 1, STD_ID="500")
        self.assertEqual(len(inserted), 1)
        self.assertEqual(inserted[0]["0x08100408"], "502")  # the map cell
        new_cell = logged("panel 500: cell ")[0].split()[3]

        # The divider of the top split dragged 100 pixels to the left: the element's new
        # share reaches the server.
        drag(*at(divider, 300), *at(divider - 100, 300))

        def share_sent():
            sent = transcript.sent("103, 77", self.SETOBJ, STD_ID="501")
            return sent and int(sent[-1]["0x08104a3b"])

        share = wait(share_sent, 20, "the share of the dragged divider")
        self.assertLess(share, 50000)
        self.assertGreater(share, 40000)

        # Undo and redo follow the server's history: undo takes back the share (the newest
        # step), after which redo is offered and puts it back.
        click(*at(*self.UNDO))
        wait(lambda: logged("undo: "), 20, "the undo")
        self.assertEqual(logged("undo: "), ["undo: 1 object of type Panel Element changed"])
        click(*at(*self.REDO))
        wait(lambda: logged("redo: "), 20, "the redo")
        self.assertEqual(logged("redo: "), ["redo: 1 object of type Panel Element changed"])

        # Contents lists the server's lists: a double click on "Device" opens the devices in
        # the dashboard's newest, empty cell, which the server keeps.
        click(*at(*self.DEVICE_ROW), count=2)
        opened = wait(lambda: transcript.sent("103, 77", self.SETOBJ, STD_ID=new_cell), 20, "the opened list")
        self.assertEqual(opened[-1]["0x08104a3e"], "15")

    def test_journey(self):
        transcript = Transcript(os.path.join(self.logs, "transcript.txt"))
        server = self.peer(transcript=transcript.path)
        app = self.start()
        frame = window_named(TITLE_SUFFIX + "$")
        self.assertFalse(os.path.exists(self.data("zelk.viw")))
        # The first start tries the default login and ends up not connected, form shown.
        wait(lambda: title_of(frame) == "not connected" + TITLE_SUFFIX, 30, "not connected")
        # The form takes the focus: server, port, user name, (password, remember password),
        # comment; then Save and Connect.
        keys(frame, "ctrl+a", "BackSpace")
        type_text("127.0.0.1")
        xdo("key", "Tab")
        type_text(str(server.port))
        xdo("key", "Tab")
        type_text("admin")
        for _ in range(3):
            xdo("key", "Tab")
        type_text("lab server")
        xdo("key", "Tab")  # the buttons: "Connect"
        xdo("key", "Tab")  # "Save"
        xdo("key", "space")
        xdo("key", "Return")  # "Connect", the default button
        wait(lambda: app.lines_with("MainWindow: connected to admin@127.0.0.1:%d" % server.port), 30, "connected")
        self.assertEqual(title_of(frame), "admin@127.0.0.1" + TITLE_SUFFIX)
        self.dashboard(frame, transcript)

        # The server goes away: not connected, and an attempt about every 3 s.
        port = server.port
        server.stop()
        self.peers.remove(server)
        wait(lambda: title_of(frame) == "not connected" + TITLE_SUFFIX, 30, "not connected after the stop")
        seen = []
        count = len(app.lines_with("MainWindow: connecting again"))

        def attempts():
            n = len(app.lines_with("MainWindow: connecting again"))
            while count + len(seen) < n:
                seen.append(time.monotonic())
            return len(seen) >= 3

        wait(attempts, 30, "three attempts")
        self.assertGreaterEqual(seen[1] - seen[0], 2.5, seen)
        self.assertGreaterEqual(seen[2] - seen[1], 2.5, seen)
        # Back: connected again.
        done = len(app.lines_with("MainWindow: connected to"))
        self.peer(port)
        wait(lambda: len(app.lines_with("MainWindow: connected to")) > done, 30, "connected again")
        wait(lambda: title_of(frame) == "admin@127.0.0.1" + TITLE_SUFFIX, 10, "the connected title")

        # Moved, then closed: nothing asked (no work under way), and the store.
        xdo("windowmove", frame, "130", "90")
        wait(lambda: geometry(frame)[:2] == (130, 90), 10, "the move")
        placed = geometry(frame)
        self.close_frame(frame, app, False)
        with open(self.data("zelk.viw"), "rb") as f:
            store = read_store(f.read())
        self.assertEqual(len(store["window-placement"]), 44)
        saved = read_list(store["info-servers"])
        self.assertEqual(len(saved), 1)
        self.assertEqual(saved[0]["address"], b"127.0.0.1")
        self.assertEqual(saved[0]["username"], b"admin")
        self.assertEqual(saved[0]["comment"], b"lab server")
        self.assertEqual(struct.unpack("<I", saved[0]["newport"])[0], port)
        self.assertNotIn("password", saved[0])
        current = read_store(store["info-def"])
        self.assertEqual(current["address"], b"127.0.0.1")

        # Again: the same placement, the saved server, connected with the stored login.
        again = self.start()
        frame = window_named(TITLE_SUFFIX + "$")
        wait(lambda: again.lines_with("MainWindow: connected to admin@127.0.0.1:%d" % port), 30, "connected at start")
        self.assertEqual(geometry(frame), placed)
        self.close_frame(frame, again, False)
        with open(self.data("zelk.viw"), "rb") as f:
            kept = read_store(f.read())
        # Nothing changed in between: the same store, entry by entry (the placement, the
        # panes' layout, the saved servers and the preferences).
        self.assertEqual(sorted(kept), sorted(store))
        for name in store:
            self.assertEqual(kept[name], store[name], name)

    def test_close_ends_within_a_second(self):
        """Closed while connected to the demo seed (its dashboard, lists and map open) with no
        work under way: nothing is asked, the process ends within a second of beginning to
        close, the layout store written."""
        server = self.peer()
        app = self.start("--connect", "127.0.0.1:%d" % server.port, "admin", "")
        frame = window_named(TITLE_SUFFIX + "$")
        wait(lambda: app.lines_with("MainWindow: connected to admin@127.0.0.1:%d" % server.port), 60, "connected")
        wait(lambda: title_of(frame) == "admin@127.0.0.1" + TITLE_SUFFIX, 10, "the connected title")
        keys(frame, "alt+F4")
        # From the close taking its course (its log line) to the end of the process: the
        # key's way through X and wine is not the program's.
        wait(lambda: app.lines_with("MainWindow: closing"), 30, "the close")
        closing = time.monotonic()
        self.assertEqual(app.wait_exit(60), 0)
        took = time.monotonic() - closing
        self.assertLess(took, 1.0, "the process ended %.1f s after it began to close" % took)
        with open(self.data("zelk.viw"), "rb") as f:
            self.assertEqual(len(read_store(f.read())["window-placement"]), 44)

    def test_server_without_connect_ends_at_once(self):
        app = self.start("--server")
        self.assertEqual(app.wait_exit(60), 0)
        self.assertNotIn("window shown", app.text())
        self.assertFalse(os.path.exists(self.data("zelk.viw")))
        app = self.start("--stop-server")
        self.assertEqual(app.wait_exit(60), 0)
        self.assertNotIn("window shown", app.text())

    def test_finish_update_removes_the_staging_directory(self):
        staging = os.path.join(self.dir, "new", "sub")
        os.makedirs(staging)
        with open(os.path.join(staging, "left.txt"), "w") as f:
            f.write("left")
        app = self.start("--finish-update", "--server")
        self.assertEqual(app.wait_exit(60), 0)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "new")))
        self.assertTrue(os.path.exists(os.path.join(self.dir, EXE)))

    def test_crashed_shows_the_report(self):
        os.makedirs(os.path.join(self.dir, "data"))
        report = "1.0 ACCESS VIOLATION at: 401a2b\n\nrip=401a2b\nlog:\nopened a map\n\nstack: 1 8\n01020304\n"
        with open(self.data("crash.txt"), "w") as f:
            f.write(report)
        app = self.start("--crashed")
        window = window_named("^The Zelk " + VERSION + " Crash Report$")
        clip = wait(lambda: subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                                           text=True).stdout, 20, "the clipboard")
        self.assertEqual(clip.replace("\r\n", "\n"), report[:report.index("stack:")])
        keys(window, "alt+F4")
        self.assertEqual(app.wait_exit(60), 0)

    def test_a_damaged_store_starts_with_the_defaults(self):
        os.makedirs(os.path.join(self.dir, "data"))
        with open(self.data("zelk.viw"), "wb") as f:
            f.write(b"\x08info-def\x20cut")
        app = self.start("--connect", "127.0.0.1:1", "admin", "")
        frame = window_named(TITLE_SUFFIX + "$")
        self.assertTrue(app.lines_with("is damaged, starting with the defaults"))
        self.close_frame(frame, app, False)
        with open(self.data("zelk.viw"), "rb") as f:
            store = read_store(f.read())
        self.assertEqual(store["prefs-autoConnect"], b"\x01")
        self.assertEqual(read_store(store["info-def"])["newport"], struct.pack("<I", 1))

    def test_do_update_is_refused_outside_a_staging_directory(self):
        for name in ("keep.txt", "uninstall.exe"):
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(name)
        app = self.start("--do-update")
        self.assertNotEqual(app.wait_exit(60), 0)
        self.assertTrue(app.lines_with("is no staging directory"))
        for name in ("keep.txt", "uninstall.exe", EXE):
            self.assertTrue(os.path.exists(os.path.join(self.dir, name)), name)

    def test_do_update_replaces_the_installed_files(self):
        staging = os.path.join(self.dir, "new")
        os.makedirs(staging)
        os.makedirs(os.path.join(self.dir, "data"))
        for name, text in (("old.txt", "old"), ("both.txt", "old"), ("uninstall.exe", "u"), ("data/zelk.viw", "s")):
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(text)
        for name, text in (("both.txt", "new"), ("added.txt", "new")):
            with open(os.path.join(staging, name), "w") as f:
                f.write(text)
        install(staging)
        app = self.start("--do-update", directory=staging)
        status = app.wait_exit(60)

        def read(name):
            with open(os.path.join(self.dir, name)) as f:
                return f.read()

        # The installed files are replaced, "data" and "uninstall.exe" kept (read before the
        # installed program, started next, writes its store at its close).
        self.assertFalse(os.path.exists(os.path.join(self.dir, "old.txt")))
        self.assertEqual(read("both.txt"), "new")
        self.assertEqual(read("added.txt"), "new")
        self.assertEqual(read("uninstall.exe"), "u")
        self.assertEqual(read("data/zelk.viw"), "s")
        self.assertTrue(os.path.exists(os.path.join(self.dir, EXE)))
        if PACKAGE:
            # The installed zelk.exe starts with "--finish-update": it removes the staging
            # directory and opens its main window (closed here). (The winelib program's file is
            # zelk.exe.so, which no start of "zelk.exe" finds: the step ends there with 1.)
            self.assertEqual(status, 0)
            frame = window_named(TITLE_SUFFIX + "$")
            wait(lambda: not os.path.exists(staging), 30, "the staging directory removed by the installed program")
            keys(frame, "alt+F4")
            wait(lambda: not xdo("search", "--name", TITLE_SUFFIX + "$", check=False), 30, "the installed program's end")
        else:
            self.assertEqual(os.listdir(staging), [])


def grab(box):
    """The screen's pixels in the box (x, y, width, height), read with ImageMagick's import."""
    x, y, w, h = box
    shot = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-depth", "8",
                           "rgb:-"], capture_output=True, check=True, timeout=60).stdout
    if len(shot) != w * h * 3:
        raise AssertionError("import gave %d bytes for %dx%d pixels" % (len(shot), w, h))
    return Pixels(shot, box)


class Pixels:
    """Rows of RGB pixels taken from the screen at a box; boxes are in screen coordinates."""

    def __init__(self, rgb, box):
        self.rgb, self.box = rgb, box

    def crop(self, box):
        x0, y0, w, h = self.box
        x, y, cw, ch = box
        return b"".join(self.rgb[((y + r - y0) * w + x - x0) * 3:((y + r - y0) * w + x - x0 + cw) * 3]
                        for r in range(ch))

    def find(self, colour, box=None, tolerance=12):
        """How many pixels of the box (all by default) are of the colour, each channel within
        the tolerance, and the box that holds them ((x, y, width, height); None when none)."""
        box = box or self.box
        rows = self.crop(box)
        count, xs, ys = 0, [], []
        for i in range(0, len(rows), 3):
            if all(abs(rows[i + c] - colour[c]) <= tolerance for c in range(3)):
                count += 1
                xs.append(box[0] + i // 3 % box[2])
                ys.append(box[1] + i // 3 // box[2])
        if not count:
            return 0, None
        return count, (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


class MapPicturesTest(ProgramCase):
    """Map elements with pictures of every format an operator gives them, seen on the screen."""

    # The frame at (0, 0) in this size shows the login panel's Headquarters map with its point
    # (0, 0) at MAP_ORIGIN on the screen (its zoom 100 %: an element's place is its centre).
    FRAME_SIZE = (1260, 800)
    MAP_ORIGIN = (254, 77)
    # Each picture in a colour of its own that nothing else on the map shows, on a server of
    # the demo's Headquarters (up, no link ends at it; 115 pixels apart, rows 60 apart): the
    # format, the element, the colour. The raster files are made with ImageMagick's convert.
    PICTURE_SIZE = (36, 24)
    PICTURES = [
        ("png", 4010, (128, 0, 0)),
        ("jpeg", 4012, (0, 0, 128)),
        ("gif", 4013, (128, 0, 128)),
        ("bmp", 4014, (0, 128, 128)),
        ("ico", 4015, (128, 128, 0)),
        ("svg", 4016, (255, 0, 255)),
    ]
    # Half the width and height of the screen box around an element's centre that holds it,
    # its label and its picture, and nothing of its neighbours.
    ELEMENT_BOX = (54, 29)
    FIRST_FILE = 8101
    IMAGES_FOLDER = 8000
    # What the Windows program cannot do that the winelib program does, by format. Such a
    # picture shows as one that cannot be read (the element its shape, as without a
    # picture), and one log line names its file.
    UNREAD = {"svg": "the Windows program reads no SVG pictures (it has no librsvg)"} if PACKAGE else {}
    NOT_READ = ": not read (this program reads no SVG pictures)"
    # The log's lines of a file's transfer, which name the file too.
    TRANSFER = ("FileOperator: read ", "ZibFileTrans(")

    def file_name(self, kind):
        return "picture-%s.%s" % (kind, kind)

    def make_picture(self, kind, colour, folder):
        """The picture file in the server's folder of pictures; its length."""
        path = os.path.join(folder, self.file_name(kind))
        w, h = self.PICTURE_SIZE
        hex_colour = "#%02x%02x%02x" % colour
        if kind == "svg":
            size = 'width="%d" height="%d"' % (w, h)
            with open(path, "w") as f:
                f.write('<svg xmlns="http://www.w3.org/2000/svg" %s><rect %s fill="%s"/></svg>' %
                        (size, size, hex_colour))
        else:
            subprocess.run(["convert", "-size", "%dx%d" % (w, h), "xc:" + hex_colour, "-quality", "95",
                            "%s:%s" % (kind, path)], check=True, timeout=60)
        return os.path.getsize(path)

    def element_places(self):
        """The elements' places on the map, as the demo seed gives them."""
        places = {}
        with open(os.path.join(SEEDS, "demo.seed")) as f:
            for line in f:
                words = dict(w.split("=", 1) for w in line.split() if "=" in w)
                if line.startswith("74 ") and "itemX" in words:
                    places[int(line.split()[1])] = (int(words["itemX"]), int(words["itemY"]))
        return places

    def test_map_element_pictures_of_every_format(self):
        """PNG, JPEG, GIF, BMP, ICO and SVG pictures given to elements of the map on the
        dashboard: each raster picture drawn where its element is, in both programs; the SVG
        picture drawn by the winelib program, while the Windows program shows its element's
        shape as without a picture, and one log line names the file."""
        server = self.peer(control=True)
        folder = os.path.join(server.control("data-dir").split(" ", 1)[1], "files", "images")
        for i, (kind, _, colour) in enumerate(self.PICTURES):
            size = self.make_picture(kind, colour, folder)
            name = self.file_name(kind)
            self.assertTrue(server.control("add 5 id=%d name=%s fullName=images/%s parentID=%d type=1 size=%d" % (
                self.FIRST_FILE + i, name, name, self.IMAGES_FOLDER, size)).startswith("ok"))
        app = self.start("--connect", "127.0.0.1:%d" % server.port, "admin", "")
        frame = window_named(TITLE_SUFFIX + "$")
        wait(lambda: app.lines_with("MainWindow: connected to admin@127.0.0.1"), 60, "connected")
        xdo("windowmove", frame, "0", "0")
        xdo("windowsize", frame, str(self.FRAME_SIZE[0]), str(self.FRAME_SIZE[1]))
        wait(lambda: geometry(frame) == (0, 0) + self.FRAME_SIZE, 10, "the frame's place and size")
        # The pointer off the frame: no tooltip over the map.
        xdo("mousemove", "1270", "1010")

        places = self.element_places()
        ox, oy = self.MAP_ORIGIN
        hw, hh = self.ELEMENT_BOX
        centres = {element: (ox + places[element][0], oy + places[element][1]) for _, element, _ in self.PICTURES}
        boxes = {element: (x - hw, y - hh, 2 * hw, 2 * hh) for element, (x, y) in centres.items()}
        xs = [b[0] for b in boxes.values()]
        ys = [b[1] for b in boxes.values()]
        area = (min(xs), min(ys), max(xs) + 2 * hw - min(xs), max(ys) + 2 * hh - min(ys))

        def shapes_shown(shot):
            # Each element's shape: an up device is green.
            return all(shot.find((0, 200, 0), boxes[e], 80)[0] > 50 for e in boxes)

        def settled(condition, what, seconds=30):
            """The screen once it shows what the condition asks and stays so; the last one seen
            when it never does (the checks after it say what differs)."""
            end = time.monotonic() + seconds
            shot = grab(area)
            while time.monotonic() < end:
                if condition(shot):
                    time.sleep(0.5)
                    again = grab(area)
                    if again.rgb == shot.rgb:
                        return shot
                    shot = again
                    continue
                time.sleep(0.2)
                shot = grab(area)
            sys.stderr.write("the screen never settled on %s\n" % what)
            return shot

        before = settled(shapes_shown, "the map's elements")
        self.assertTrue(shapes_shown(before), "the map's elements are not where the demo seed places them")
        for kind, element, colour in self.PICTURES:
            self.assertEqual(before.find(colour, area)[0], 0, "the %s picture's colour is on the map before" % kind)

        # The elements take their pictures; the server tells the client.
        for i, (kind, element, _) in enumerate(self.PICTURES):
            self.assertTrue(server.control("set 74 %d 0x105DD0=b:yes itemImage=%d" % (
                element, self.FIRST_FILE + i)).startswith("ok"))

        w, h = self.PICTURE_SIZE

        def named(kind):
            """The log's lines that name the picture's file, but for those of its transfer."""
            return [l for l in app.lines_with(self.file_name(kind)) if not any(t in l for t in self.TRANSFER)]

        def judged(shot):
            logged = all(named(k) for k in self.UNREAD)
            return logged and all(shot.find(c, boxes[e])[0] >= w * h * 9 // 10 for k, e, c in self.PICTURES
                                  if k not in self.UNREAD)

        after = settled(judged, "the pictures")
        for kind, element, colour in self.PICTURES:
            with self.subTest(self.UNREAD.get(kind, kind)):
                name = self.file_name(kind)
                lines = named(kind)
                count, where = after.find(colour, area)
                if kind in self.UNREAD:
                    reason = self.UNREAD[kind]
                    # Not drawn: the element shows its shape, as before it had a picture.
                    self.assertEqual(count, 0, "%s, yet the %s picture's colour shows" % (reason, kind))
                    self.assertTrue(after.crop(boxes[element]) == before.crop(boxes[element]),
                                    "%s: its element should show its shape as without a picture" % reason)
                    self.assertEqual(len(lines), 1, "%s: one log line names %s: %s" % (reason, name, lines))
                    self.assertTrue(lines[0].startswith("SvgImage: ") and lines[0].endswith(self.NOT_READ), lines[0])
                    sys.stderr.write("%s: its element shows its shape, one log line names %s\n" % (reason, name))
                    continue
                # Drawn once, in its size, on its element (centred over its label), and no line
                # but those of its transfer names its file.
                x, y = centres[element]
                self.assertTrue(where, "the %s picture is not drawn" % kind)
                self.assertTrue(w * h * 9 // 10 <= count <= w * h, "the %s picture: %d pixels drawn" % (kind, count))
                self.assertTrue(abs(where[0] - (x - w // 2)) <= 1 and abs(where[2] - w) <= 1 and
                                abs(where[3] - h) <= 1 and y - hh <= where[1] and where[1] + where[3] <= y + hh,
                                "the %s picture at %s, not on its element at %s" % (kind, where, (x, y)))
                self.assertFalse(lines, "the %s picture is drawn, yet the log names it: %s" % (kind, lines))
        # And no other picture is taken for an SVG picture that is not read.
        self.assertEqual(len(app.lines_with("SvgImage: ")), len(self.UNREAD), app.lines_with("SvgImage: "))


if __name__ == "__main__":
    load_slot()
    unittest.main(verbosity=2)
