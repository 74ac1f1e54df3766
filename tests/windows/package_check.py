#!/usr/bin/env python3
"""What a Windows program that leaves this machine must hold to: the checks that the package test
(package_test.py, on every file of the zip) and the libraries' probe (libs_probe.sh, on a program
linked with every library) share.

  - every DLL that a program imports, and every DLL that those import in turn, is among the files
    given or is one of Windows' own (WINDOWS_DLLS);
  - no file names a folder of the build machine or a Linux path, in 8-bit or UTF-16 text.

The import tables are read by binutils' objdump, which knows the PE format apart from us.

As a program:
  package_check.py --folders DIR[:DIR...] --start NAME FILE...
checks the imports from the file named NAME on (its DLLs among FILE...) and every FILE's text;
prints what it finds and exits 1 when it finds anything.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

OBJDUMP = shutil.which("x86_64-w64-mingw32-objdump") or "x86_64-w64-mingw32-objdump"

# The DLLs of a Windows 10 or 11 installation that a program may take as given.
WINDOWS_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dnsapi.dll", "gdi32.dll",
    "gdiplus.dll", "imm32.dll", "iphlpapi.dll", "kernel32.dll", "msimg32.dll", "msvcrt.dll", "ntdll.dll",
    "ole32.dll", "oleaut32.dll", "rpcrt4.dll", "secur32.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "userenv.dll", "usp10.dll", "uxtheme.dll", "version.dll", "winmm.dll", "winspool.drv",
    "ws2_32.dll",
}

# A Linux path: a system folder at the start of an absolute path, or named alone ("/usr" at the
# end of a string).
LINUX_PATH = re.compile(rb"(?<![A-Za-z0-9_.~-])/(?:usr|etc|home|root|tmp|var|opt|lib|lib64|bin|sbin|srv|proc|sys|"
                        rb"dev|run|mnt|media|boot|build|work|nix|snap)(?:/|\x00|\Z)")


def imports(path):
    """The DLL names in the import table of a PE file (objdump -p)."""
    out = subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True, check=True).stdout
    return [m.group(1) for m in re.finditer(r"^\s*DLL Name: (\S+)", out, re.M)]


def unresolved_imports(files, start):
    """Follows the imports from the file named `start` (a base name) through the DLLs among
    `files`. Returns (the DLLs it imports that are neither among the files nor Windows' own,
    as "name (imported by file)"; the base names of the files it reached, lower case)."""
    given = {os.path.basename(f).lower(): f for f in files if f.lower().endswith((".dll", ".exe"))}
    seen, todo, missing = set(), [start.lower()], []
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        for dll in imports(given[name]):
            low = dll.lower()
            if low in given:
                todo.append(low)
            elif low not in WINDOWS_DLLS:
                missing.append("%s (imported by %s)" % (dll, name))
    return missing, seen


def folder_pattern(folder):
    """A folder of the machine named as a path: not the tail of a longer name or path ("/src" is
    not in "../../src/x" nor in "/zelk-src"), and followed by a separator or the end of a name."""
    return re.compile(rb"(?<![A-Za-z0-9_.~/-])" + re.escape(folder) + rb"(?![A-Za-z0-9_.~-])")


def machine_paths(data, folders, name):
    """Where the bytes `data` of the file `name` name one of `folders` or a Linux path: 8-bit text
    as it stands, and UTF-16 text (ASCII in every other byte) in either half. A line each."""
    found = []
    patterns = [(d, folder_pattern(os.fsencode(d))) for d in folders if d]
    for blob, form in ((data, ""), (data[0::2], " (UTF-16)"), (data[1::2], " (UTF-16)")):
        for d, pattern in patterns:
            m = pattern.search(blob)
            if m:
                found.append("%s%s names %s: %r" % (name, form, d, blob[max(0, m.start() - 20):m.end() + 30]))
        for m in LINUX_PATH.finditer(blob):
            found.append("%s%s: %r" % (name, form, blob[max(0, m.start() - 20):m.end() + 30]))
    return found


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the imports and texts of Windows programs and DLLs.")
    parser.add_argument("--folders", default="", help="folders of this machine that no file may name, ':'-separated")
    parser.add_argument("--start", required=True, help="the program whose imports are followed")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args(argv)
    missing, _ = unresolved_imports(args.files, args.start)
    found = []
    for path in args.files:
        with open(path, "rb") as f:
            found += machine_paths(f.read(), args.folders.split(":"), os.path.basename(path))
    for m in missing:
        print("package_check: %s is neither given nor one of Windows' own DLLs" % m)
    for f in found:
        print("package_check: %s" % f)
    return 1 if missing or found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
