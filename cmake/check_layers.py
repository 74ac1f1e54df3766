#!/usr/bin/env python3
"""The layering check of the rooms.

Reads the room table that zelk_room() writes (build/rooms.txt: one room a line, tab-separated:
folder, library, "product" or "both", the libraries it uses, extra header folders; the test
server's peer_room() writes one of the same form for tests/peer) and every source of every
room. It fails
  - when a source includes a header of a room its own room may not use (the rooms it names,
    and the rooms those name in turn), or a header that belongs to no room;
  - when a room uses a library that is no room, or the graph of the rooms' libraries has a
    cycle.
Each finding is one line: file, line, what was included and why it is refused.

  check_layers.py ROOMS_TXT SOURCE_DIR
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = ('.cpp', '.h', '.c', '.inc')


def read_rooms(path):
    rooms = []
    with open(path) as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cols = line.split('\t')
            while len(cols) < 5:
                cols.append('')
            folder, lib, kind, uses, headers = cols[:5]
            rooms.append({
                'folder': folder,
                'lib': lib,
                'kind': kind,
                'uses': uses.split(),
                'headers': headers.split(),
            })
    return rooms


def find_cycle(graph):
    """A cycle of the graph as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in graph.get(node, ()):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    if len(sys.argv) != 3:
        print('usage: check_layers.py ROOMS_TXT SOURCE_DIR', file=sys.stderr)
        return 2
    rooms = read_rooms(sys.argv[1])
    src = os.path.abspath(sys.argv[2])
    by_lib = {r['lib']: r for r in rooms}
    failures = []

    # The library graph.
    graph = {}
    for r in rooms:
        graph[r['lib']] = []
        for used in r['uses']:
            if used not in by_lib:
                failures.append('%s: room %s uses %s, which is no room' % (r['folder'], r['lib'], used))
                continue
            graph[r['lib']].append(used)
    cycle = find_cycle(graph)
    if cycle:
        failures.append('the library graph has a cycle: ' + ' -> '.join(cycle))

    # What each room may include: itself and every room below the ones it names.
    allowed = {}
    for r in rooms:
        seen = set()
        todo = [r['lib']]
        while todo:
            lib = todo.pop()
            if lib in seen:
                continue
            seen.add(lib)
            todo.extend(graph.get(lib, ()))
        allowed[r['lib']] = seen

    # The room of a folder (header folders included).
    room_of_folder = {}
    for r in rooms:
        room_of_folder[r['folder']] = r
        for h in r['headers']:
            room_of_folder[h] = r

    def room_of(rel_path):
        return room_of_folder.get(os.path.dirname(rel_path))

    def resolve(include, including_dir):
        # Quoted includes: beside the including file, then from the source root, then from
        # include/ (the crypto headers).
        for base in (including_dir, src, os.path.join(src, 'include')):
            candidate = os.path.normpath(os.path.join(base, include))
            if os.path.isfile(candidate):
                return os.path.relpath(candidate, src)
        return None

    checked = 0
    for folder in sorted(room_of_folder):
        room = room_of_folder[folder]
        directory = os.path.join(src, folder)
        if not os.path.isdir(directory):
            continue
        for name in sorted(os.listdir(directory)):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(directory, name)
            rel = os.path.relpath(path, src)
            checked += 1
            with open(path, errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = resolve(m.group(1), directory)
                    if target is None:
                        # A system or generated header: not the rooms' business.
                        continue
                    owner = room_of(target)
                    if owner is None:
                        failures.append('%s:%d: includes %s, which belongs to no room' % (rel, number, m.group(1)))
                    elif owner['lib'] not in allowed[room['lib']]:
                        failures.append('%s:%d: includes %s of room %s (%s), which room %s (%s) may not use' %
                                        (rel, number, m.group(1), owner['folder'], owner['lib'], room['folder'],
                                         room['lib']))
    for f in failures:
        print(f)
    if failures:
        print('layering check: %d finding(s) in %d sources of %d rooms' % (len(failures), checked, len(rooms)))
        return 1
    print('layering check: %d sources of %d rooms keep to their layers' % (checked, len(rooms)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
