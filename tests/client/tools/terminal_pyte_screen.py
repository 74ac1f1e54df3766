#!/usr/bin/python3
"""The screen an independent VT102 emulator (pyte, Debian's python3-pyte) shows for a byte
stream: its lines without trailing blanks, one a line, for the terminal window's journey test.

    terminal_pyte_screen.py BYTES_FILE COLUMNS ROWS       (exit 1, naming its package, when pyte is missing)
"""
import sys

try:
    import pyte
except ImportError:
    print("pyte is missing (Debian package python3-pyte; scripts/setup.sh installs it)")
    sys.exit(1)

data = open(sys.argv[1], "rb").read()
screen = pyte.Screen(int(sys.argv[2]), int(sys.argv[3]))
stream = pyte.ByteStream(screen)
stream.feed(data)
for line in screen.display:
    print(line.rstrip())
