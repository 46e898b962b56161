#!/usr/bin/env python3
"""Fails when a source file includes a folder above its own.

The game's folders are layers, each building only on those before it in
LAYERS; the machine's own interfaces (SDL, terminals, sockets) are known to
the top layer alone. Folders outside the layers (tests, test doubles,
benchmarks, fuzz targets, tools) may use any of them.

    tools/check_layers.py [source root]
"""

import pathlib
import re
import sys

LAYERS = ["screen", "board", "link", "game", "asking_again", "player", "platform"]

# System headers through which a file would reach the machine itself.
MACHINE_HEADERS = re.compile(
    r"^(SDL[^/]*\.h|SDL2/.*|termios\.h|sys/socket\.h|netinet/.*|netdb\.h|pty\.h|poll\.h|"
    r"sys/ioctl\.h|png\.h)$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def faults_in(path, layer, root):
    level = LAYERS.index(layer)
    found = []
    for number, text in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        match = INCLUDE.match(text)
        if not match:
            continue
        kind, name = match.groups()
        where = "%s:%d" % (path.relative_to(root), number)
        if kind == '"':
            folder = name.split("/", 1)[0]
            if folder in LAYERS and LAYERS.index(folder) > level:
                found.append("%s: %s/ includes %s, a layer above it" % (where, layer, name))
        elif layer != "platform" and MACHINE_HEADERS.match(name):
            found.append("%s: %s/ includes <%s>; only platform/ knows the machine"
                         % (where, layer, name))
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    faults = []
    checked = 0
    for layer in LAYERS:
        for path in sorted((root / layer).glob("*")):
            if path.suffix in (".h", ".cpp"):
                checked += 1
                faults.extend(faults_in(path, layer, root))
    if checked == 0:
        print("check_layers: no sources under %s" % root, file=sys.stderr)
        return 2
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print("check_layers: the layers build on each other in this order: %s"
              % " <- ".join(LAYERS), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
