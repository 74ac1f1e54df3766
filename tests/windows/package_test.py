#!/usr/bin/env python3
"""The Windows program's package as an operator receives it (build/dist/zelk-<version>-win64.zip).

Unzipped into a fresh folder:
  - zelk.exe is a PE32+ program for x86-64 with the Windows GUI subsystem;
  - every DLL that zelk.exe imports, and every DLL that those import in turn, is in the package
    or is one of Windows' own (WINDOWS_DLLS): nothing else need be installed;
  - no file names a folder of the build machine (the checkout, the build folder, the library
    cache, the home folder) or a Linux path, in 8-bit or UTF-16 text;
  - fontconfig's configuration (fonts/fonts.conf) is well-formed and names the system's Fonts
    folder.
The import tables are read by binutils' objdump, which knows the PE format apart from us.

Environment: ZELK_PACKAGE (the zip), ZELK_MACHINE_DIRS (folders of the build machine that no
file may name, separated by ':').
"""
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

PACKAGE = os.environ.get("ZELK_PACKAGE", "")
MACHINE_DIRS = [d for d in os.environ.get("ZELK_MACHINE_DIRS", "").split(":") if d]
OBJDUMP = shutil.which("x86_64-w64-mingw32-objdump") or "x86_64-w64-mingw32-objdump"

# The DLLs of a Windows 10 or 11 installation that the program may take as given.
WINDOWS_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dnsapi.dll", "gdi32.dll", "imm32.dll",
    "iphlpapi.dll", "kernel32.dll", "msimg32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "rpcrt4.dll",
    "shell32.dll", "shlwapi.dll", "user32.dll", "usp10.dll", "uxtheme.dll", "version.dll", "winmm.dll",
    "ws2_32.dll", "bcrypt.dll", "secur32.dll", "userenv.dll", "ntdll.dll",
}

# A Linux path: a system folder at the start of an absolute path.
LINUX_PATH = re.compile(rb"(?<![A-Za-z0-9_.~-])/(?:usr|etc|home|root|tmp|var|opt|lib|lib64|bin|sbin|srv|proc|run|mnt|"
                        rb"media|boot|build|work|nix|snap)/")


def imports(path):
    """The DLL names in the import table of a PE file (objdump -p)."""
    out = subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True, check=True).stdout
    return [m.group(1) for m in re.finditer(r"^\s*DLL Name: (\S+)", out, re.M)]


def folder_pattern(folder):
    """A folder of the machine named as a path: not the tail of a longer name or path ("/src" is
    not in "../../src/x" nor in "/zelk-src"), and followed by a separator or the end of a name."""
    return re.compile(rb"(?<![A-Za-z0-9_.~/-])" + re.escape(folder) + rb"(?![A-Za-z0-9_.~-])")


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not PACKAGE or not os.path.exists(PACKAGE):
            raise AssertionError("the package is not built (%s)" % PACKAGE)
        cls.dir = tempfile.mkdtemp(prefix="zelk-package-")
        with zipfile.ZipFile(PACKAGE) as z:
            z.extractall(cls.dir)
        cls.files = []
        for root, _, names in os.walk(cls.dir):
            for n in names:
                cls.files.append(os.path.join(root, n))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_the_program_is_a_64_bit_windows_gui_program(self):
        exe = os.path.join(self.dir, "zelk.exe")
        self.assertTrue(os.path.isfile(exe), "zelk.exe is not at the package's top")
        head = subprocess.run([OBJDUMP, "-f", exe], capture_output=True, text=True, check=True).stdout
        self.assertIn("file format pei-x86-64", head)
        private = subprocess.run([OBJDUMP, "-p", exe], capture_output=True, text=True, check=True).stdout
        self.assertRegex(private, r"Magic\s+020b\s+\(PE32\+\)")
        self.assertRegex(private, r"Subsystem\s+00000002\s+\(Windows GUI\)")

    def test_every_imported_dll_is_in_the_package_or_windows_own(self):
        packaged = {os.path.basename(f).lower(): f for f in self.files if f.lower().endswith((".dll", ".exe"))}
        seen, todo, missing = set(), ["zelk.exe"], []
        while todo:
            name = todo.pop()
            if name in seen:
                continue
            seen.add(name)
            for dll in imports(packaged[name]):
                low = dll.lower()
                if low in packaged:
                    todo.append(low)
                elif low not in WINDOWS_DLLS:
                    missing.append("%s (imported by %s)" % (dll, name))
        self.assertEqual(missing, [], "DLLs neither packaged nor Windows' own")
        # Every DLL of the package is used: none was shipped for nothing.
        unused = sorted(n for n in packaged if n.endswith(".dll") and n not in seen)
        self.assertEqual(unused, [])

    def test_no_file_names_a_folder_of_the_build_machine(self):
        found = []
        folders = [(d, folder_pattern(d.encode())) for d in MACHINE_DIRS]
        for path in self.files:
            with open(path, "rb") as f:
                data = f.read()
            rel = os.path.relpath(path, self.dir)
            # 8-bit text as it stands; UTF-16 text (ASCII in every other byte) in either half.
            for blob, form in ((data, ""), (data[0::2], " (UTF-16)"), (data[1::2], " (UTF-16)")):
                for d, pattern in folders:
                    m = pattern.search(blob)
                    if m:
                        found.append("%s%s names %s: %r" % (rel, form, d, blob[max(0, m.start() - 20):m.end() + 30]))
                for m in LINUX_PATH.finditer(blob):
                    found.append("%s%s: %r" % (rel, form, blob[max(0, m.start() - 20):m.end() + 30]))
        self.assertEqual(found, [])

    def test_fontconfig_reads_the_system_fonts(self):
        conf = os.path.join(self.dir, "fonts", "fonts.conf")
        self.assertTrue(os.path.isfile(conf), "fonts/fonts.conf is missing")
        r = subprocess.run(["xmllint", "--noout", conf], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(conf) as f:
            self.assertIn("<dir>WINDOWSFONTDIR</dir>", f.read())


if __name__ == "__main__":
    unittest.main(verbosity=2)
