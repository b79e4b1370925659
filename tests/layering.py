#!/usr/bin/env python3
"""layering.py — the floors of the core: which folders each lower folder may include, and that
the services of platform/port.h are written by every port while those of platform/files.h
come from platform/files.cc alone. Usage: layering.py TOP"""
import glob
import os
import re
import sys

top = sys.argv[1]
os.chdir(top)
faults = []

# What each lower folder may include ("kelcfg" stands for the port's facts, kelcfg.h).
ALLOWED = {
    "text": {"text", "kelcfg"},
    "platform": {"platform", "text", "kelcfg"},  # its own files; the layers' folders apart
    "files": {"files", "platform", "text", "kelcfg"},
    "config": {"config", "log", "files", "platform", "text", "kelcfg"},
    "log": {"config", "log", "files", "platform", "text", "kelcfg"},
}


def included(path):
    for name in re.findall(r'(?m)^#include "([^"]+)"', open(path, encoding="latin-1").read()):
        yield "kelcfg" if "/" not in name else name.split("/")[0]


for folder, allowed in ALLOWED.items():
    for path in sorted(glob.glob(folder + "/*.h") + glob.glob(folder + "/*.cc")):
        for other in set(included(path)) - allowed:
            faults.append("%s includes %s" % (path, other))


def code(path):
    """The file's text without its comments."""
    text = open(path, encoding="latin-1").read()
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def declared(header, part=None):
    """The functions a header declares at its top level; part: the number of the header's
    part (parts begin at lines "// ---- written by" or "// ---- given by")."""
    text = open(header, encoding="latin-1").read()
    if part is not None:
        text = re.split(r"(?m)^// ---- (?:written|given) by", text)[part]
    text = re.sub(r"//[^\n]*", "", text)
    found = re.findall(r"(?m)^(?:\[\[noreturn\]\]\s*)?[A-Za-z_][\w\s\*&]*?[\s\*&](\w+)\(([^;{}]*)\)\s*;", text)
    return {name for name, _ in found}


def defined(paths):
    """The functions the files define at their top level."""
    names = set()
    for path in paths:
        names |= set(re.findall(r"(?m)^(?:\[\[noreturn\]\]\s*)?[A-Za-z_][\w\s\*&:]*?[\s\*&](\w+)\([^;{}]*\)\s*\{",
                                code(path)))
    return names


PORTS = ["platform/posix", "platform/win32", "platform/dos", "platform/os2", "tests/fake"]
# platform/sys.h: its first part each port writes beneath files.cc, its second files.cc gives back.
port = declared("platform/port.h") | declared("platform/sys.h", 1)
given = declared("platform/files.h") | declared("platform/sys.h", 2)
files_cc = defined(["platform/files.cc"])
if len(port) < 30 or len(given) < 30:
    faults.append("the services of platform/port.h and sys.h (%d) or of platform/files.h and sys.h (%d) "
                  "were not found" % (len(port), len(given)))
for layer in PORTS:
    written = defined(glob.glob(layer + "/*.cc"))
    for name in sorted(port - written):
        faults.append("%s does not write %s (platform/port.h, sys.h)" % (layer, name))
    for name in sorted(given & written):
        faults.append("%s writes %s, which platform/files.cc gives (platform/files.h, sys.h)" % (layer, name))
for name in sorted(given - files_cc):
    faults.append("platform/files.cc does not give %s (platform/files.h, sys.h)" % name)
for name in sorted(port & files_cc):
    faults.append("platform/files.cc writes %s, which each port writes (platform/port.h, sys.h)" % name)

for fault in faults:
    print(fault)
if faults:
    sys.exit(1)
print("text/ stands on the port's facts alone; every port writes the %d services of platform/port.h and "
      "sys.h, platform/files.cc gives the %d of platform/files.h and sys.h" % (len(port), len(given)))
