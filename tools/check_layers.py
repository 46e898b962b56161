#!/usr/bin/env python3
"""Fails when a source file includes what its folder may not use, or when
headers include each other in a loop.

Each of the game's folders names in USES what it builds on: whole folders
("board/") or, where a folder needs one header of another and no more, that
header alone ("screen/keys.h"). A folder may always use itself. The machine's
own interfaces (SDL, terminals, sockets, Xlib, libpng: every system header
outside the C++ standard library) are known to platform/ alone. Folders
outside the graph (tests, test doubles, benchmarks, fuzz targets, tools) may
use any folder; their headers still take part in the loop check.

    tools/check_layers.py [source root]
"""

import pathlib
import re
import sys

USES = {
    # Drawing, the font, the console and the transcript: the ground floor.
    "screen": (),
    # The board and its ships, drawn on the screen.
    "board": ("screen/",),
    # The line to the other station: frames and the port, with their messages
    # on the screen.
    "link": ("screen/",),
    # The phases of a game, played on the boards over the line.
    "game": ("screen/", "board/", "link/"),
    # Asking again for what the line lost, between two salvo stations.
    "asking_again": ("screen/", "board/", "link/", "game/"),
    # After the game, between two salvo stations: the fleets shown, a new
    # game; it takes frames as asking again does.
    "after_game": ("screen/", "board/", "link/", "game/", "asking_again/"),
    # The computer player's brain: it follows the game's events and answers
    # with the keys a person would press; it knows neither the line nor the
    # game's state.
    "player": ("board/", "screen/keys.h", "game/game_events.h"),
    # The machine, and main(), which joins everything to it.
    "platform": ("screen/", "board/", "link/", "game/", "asking_again/", "after_game/",
                 "player/"),
}

# The folders outside the graph whose sources are read for the loop check.
OUTSIDE = ("tests", "testing", "bench", "fuzz", "tools")

SOURCE_SUFFIXES = (".h", ".cpp")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def includes_of(path):
    """Yields (line number, '<' or '"', name) for each #include of a file."""
    for number, text in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        match = INCLUDE.match(text)
        if match:
            yield number, match.group(1), match.group(2)


def may_use(folder, name):
    allowed = USES[folder]
    return name.startswith(folder + "/") or any(
        name.startswith(use) if use.endswith("/") else name == use for use in allowed)


def what_folder_uses(folder):
    allowed = USES[folder]
    return "%s/ may use %s" % (folder, ", ".join(allowed) if allowed else "only itself")


def is_machine_header(name):
    # The C++ standard library's headers have neither a suffix nor a folder
    # (<cstdint>, <vector>); everything else in angle brackets is the system's.
    return "/" in name or "." in name


def include_faults(path, folder, root):
    found = []
    for number, kind, name in includes_of(path):
        where = "%s:%d" % (path.relative_to(root).as_posix(), number)
        if kind == '"':
            if "/" not in name:
                found.append('%s: %s/ includes "%s"; name the folder of a project header'
                             % (where, folder, name))
            elif not may_use(folder, name):
                found.append("%s: %s/ may not include %s (%s)"
                             % (where, folder, name, what_folder_uses(folder)))
        elif folder != "platform" and is_machine_header(name):
            found.append("%s: %s/ includes <%s>; only platform/ knows the machine"
                         % (where, folder, name))
    return found


def resolve(name, including, root):
    """The scanned file an #include "name" reaches, or None."""
    for candidate in (root / name, including.parent / name):
        if candidate.is_file():
            reached = candidate.resolve()
            return reached if reached.is_relative_to(root) else None
    return None


def include_cycles(edges, root):
    """One loop, as a message, for each group of files that reach each other.

    edges maps a file to [(line number, included file)]. Tarjan's strongly
    connected components; a group of more than one file, or a file that
    includes itself, is a loop."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    groups = []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for _, target in edges.get(node, ()):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1 or any(t == node for _, t in edges.get(node, ())):
                groups.append(set(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)

    def name(node):
        return node.relative_to(root).as_posix()

    messages = []
    for group in groups:
        start = min(group)
        # The shortest way from start back to itself inside the group, found
        # breadth first, so that the message shows a loop and not the group.
        came_from = {}
        frontier = [start]
        while start not in came_from:
            following = []
            for node in frontier:
                for number, target in edges.get(node, ()):
                    if target in group and target not in came_from:
                        came_from[target] = (node, number)
                        following.append(target)
            frontier = following
        steps = []
        node = start
        while True:
            previous, number = came_from[node]
            steps.append("%s:%d" % (name(previous), number))
            node = previous
            if node == start:
                break
        loop = " -> ".join(reversed(steps)) + " -> " + name(start)
        messages.append("include loop: %s" % loop)
    return sorted(messages)


def sources_in(root, folder):
    return sorted(p for p in (root / folder).rglob("*")
                  if p.suffix in SOURCE_SUFFIXES and p.is_file())


def check(root):
    """(faults, number of files checked against the graph)."""
    faults = []
    checked = 0
    edges = {}
    for folder in list(USES) + list(OUTSIDE):
        for path in sources_in(root, folder):
            if folder in USES:
                checked += 1
                faults.extend(include_faults(path, folder, root))
            reached = []
            for number, kind, name in includes_of(path):
                target = resolve(name, path, root) if kind == '"' else None
                if target is not None and target.suffix in SOURCE_SUFFIXES:
                    reached.append((number, target))
            edges[path.resolve()] = reached
    faults.extend(include_cycles(edges, root.resolve()))
    return faults, checked


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    faults, checked = check(root)
    if checked == 0:
        print("check_layers: no sources under %s" % root, file=sys.stderr)
        return 2
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print("check_layers: %d fault(s); the folders and what each may use are "
              "in USES in tools/check_layers.py" % len(faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
