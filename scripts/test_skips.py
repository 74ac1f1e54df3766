#!/usr/bin/env python3
"""Lists the tests that skipped in a test run and fails on any skip not allowed.

    test_skips.py ALLOWED_FILE RESULT_DIR...

RESULT_DIR holds GoogleTest's XML results (GTEST_OUTPUT of every test entry, see zelk_test in
cmake/zelk.cmake). ALLOWED_FILE names, one per line, the tests that may skip (glob patterns
of Suite.Test, a '#' starts a comment): only skips that depend on the machine's processor
belong there, since set-up installs every tool and service a test needs. Exit 0 when every
skip is allowed, 1 otherwise.
"""
import fnmatch
import glob
import os
import sys
import xml.etree.ElementTree as ET


def allowed_patterns(path):
    patterns = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                patterns.append(line)
    return patterns


def skips(result_dirs):
    found = []
    for d in result_dirs:
        for path in sorted(glob.glob(os.path.join(d, "*.xml"))):
            entry = os.path.basename(path)[:-4]
            try:
                root = ET.parse(path).getroot()
            except ET.ParseError as e:
                found.append((entry, "(results unreadable: %s)" % e, ""))
                continue
            for case in root.iter("testcase"):
                skipped = case.find("skipped")
                if skipped is None and case.get("result") != "skipped":
                    continue
                name = "%s.%s" % (case.get("classname"), case.get("name"))
                message = skipped.get("message", "") if skipped is not None else ""
                found.append((entry, name, message.strip()))
    return found


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    patterns = allowed_patterns(argv[1])
    found = skips(argv[2:])
    bad = 0
    if found:
        print("Tests that skipped:")
        for entry, name, message in found:
            ok = any(fnmatch.fnmatchcase(name, p) for p in patterns)
            bad += 0 if ok else 1
            print("  %s %s (%s)%s" % (name, message or "no reason", entry, "" if ok else "  <- not allowed"))
    if bad:
        print("test: %d test(s) skipped that must run: set-up installs every tool a test needs" % bad)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
