"""A Wine prefix for the Windows program alone, as the tests and the start-up benchmark run it.

Made from a configured prefix (the build's, or an X slot's): its system folder shared through
hard links (Wine never writes it), the rest a copy of its own, and fonts in the Windows Fonts
folder, as a Windows machine has them (Wine's own prefix keeps none there: Wine's GDI takes the
host's fonts, which the Windows program's fontconfig does not see). Nothing of the Linux build
is in it. It has an X display of its own (a private Xvfb, as scripts/with-display.sh starts
them): two Wine servers on one display fight over its input focus, and the display that a test
or a benchmark was given has its prefix's Wine on it. Wine's own processes (its server,
services and desktop) are started at once and kept until the prefix goes, as with-display.sh
keeps those of the build's prefixes: a program's start does not start them, nor race them for
the input focus.

    with WindowsPrefix(os.environ["WINEPREFIX"]) as prefix:
        subprocess.run(["wine", "zelk.exe"], env=prefix.env())
"""
import os
import shutil
import subprocess
import tempfile

FONTS = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSerif.ttf"]
FONT_DIR = "/usr/share/fonts/truetype/dejavu"


class WindowsPrefix:
    def __init__(self, source):
        self.source = source
        self.path = None
        self.keeper = None
        self.xvfb = None
        self.display = None

    def env(self):
        return dict(os.environ, WINEPREFIX=self.path, DISPLAY=self.display)

    def start_display(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
                                      "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        # The resource database a desktop session loads (scripts/with-display.sh says why).
        subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                        "*customization:\t-color\n"], env=dict(os.environ, DISPLAY=self.display), check=True)

    def __enter__(self):
        # Beside the source prefix, on its file system: hard links cannot cross to another one
        # (a /tmp of its own, as a tmpfs).
        beside = os.path.dirname(os.path.abspath(self.source))
        self.path = tempfile.mkdtemp(prefix="zelk-windows-prefix-", dir=beside)
        drive = os.path.join(self.path, "drive_c")
        os.makedirs(drive)
        subprocess.run(["cp", "-al", os.path.join(self.source, "drive_c", "windows"), drive], check=True)
        for name in os.listdir(self.source):
            if name != "drive_c":
                subprocess.run(["cp", "-a", os.path.join(self.source, name), self.path], check=True)
        for name in os.listdir(os.path.join(self.source, "drive_c")):
            if name != "windows":
                subprocess.run(["cp", "-a", os.path.join(self.source, "drive_c", name), drive], check=True)
        # A folder of its own: the hard-linked one is the source prefix's too.
        fonts = os.path.join(drive, "windows", "Fonts")
        shutil.rmtree(fonts, ignore_errors=True)
        os.makedirs(fonts)
        for f in FONTS:
            shutil.copy(os.path.join(FONT_DIR, f), fonts)
        self.start_display()
        quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env())
        self.keeper = subprocess.Popen(["wine", "cmd.exe"], stdin=subprocess.PIPE, **quiet)
        subprocess.run(["wine", "cmd.exe", "/c", "exit"], stdin=subprocess.DEVNULL, timeout=120, **quiet)
        return self

    def __exit__(self, *exc):
        quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env())
        self.keeper.stdin.close()
        try:
            self.keeper.wait(20)
        except subprocess.TimeoutExpired:
            self.keeper.kill()
        subprocess.run(["wineserver", "-k"], **quiet)
        subprocess.run(["wineserver", "-w"], **quiet)
        self.xvfb.terminate()
        self.xvfb.wait(20)
        shutil.rmtree(self.path, ignore_errors=True)
        return False
