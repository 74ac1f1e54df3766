#!/usr/bin/env python3
"""The Windows program's package as an operator receives it (build/dist/zelk-<version>-win64.zip).

Unzipped into a fresh folder:
  - zelk.exe is a PE32+ program for x86-64 with the Windows GUI subsystem;
  - every DLL that zelk.exe imports, and every DLL that those import in turn, is in the package
    or is one of Windows' own: nothing else need be installed;
  - no file names a folder of the build machine (the checkout, the build folder, the library
    cache, the home folder) or a Linux path, in 8-bit or UTF-16 text;
  - fontconfig's configuration (fonts/fonts.conf) is well-formed and names the system's Fonts
    folder.
The imports and the folders are checked by package_check.py, which the libraries' probe
(libs_probe.sh) shares.

Environment: ZELK_PACKAGE (the zip), ZELK_MACHINE_DIRS (folders of the build machine that no
file may name, separated by ':').
"""
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from package_check import OBJDUMP, machine_paths, unresolved_imports

PACKAGE = os.environ.get("ZELK_PACKAGE", "")
MACHINE_DIRS = [d for d in os.environ.get("ZELK_MACHINE_DIRS", "").split(":") if d]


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
        missing, reached = unresolved_imports(self.files, "zelk.exe")
        self.assertEqual(missing, [], "DLLs neither packaged nor Windows' own")
        # Every DLL of the package is used: none was shipped for nothing.
        unused = sorted(os.path.basename(f) for f in self.files
                        if f.lower().endswith(".dll") and os.path.basename(f).lower() not in reached)
        self.assertEqual(unused, [])

    def test_no_file_names_a_folder_of_the_build_machine(self):
        found = []
        for path in self.files:
            with open(path, "rb") as f:
                found += machine_paths(f.read(), MACHINE_DIRS, os.path.relpath(path, self.dir))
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
