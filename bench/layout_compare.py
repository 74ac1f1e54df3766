#!/usr/bin/env python3
"""The map's automatic layout beside Graphviz's sfdp on the same graphs.

    layout_compare.py BENCH_LAYOUT [NODES...]     (default 1000 5000)

For each size, bench_layout --dump lays the network-like graph out at the layout dialog's
defaults and writes the graph (with the element boxes) and its positions; sfdp lays out the
same graph file. Both results are counted by this one script: the time (the engine's own
run; sfdp's whole process), edge crossings (two links crossing away from a shared end) and
overlapping element boxes. sfdp's drawing is first scaled to the engine's mean link length,
so that both boxes are counted at the same link length; crossings do not depend on scale.
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import time


def read_graph(path):
    sizes, edges = {}, []
    for line in open(path):
        m = re.match(r'\s*(n\d+) \[width=([\d.]+) height=([\d.]+)\]', line)
        if m:
            sizes[m.group(1)] = (float(m.group(2)) * 72, float(m.group(3)) * 72)
            continue
        m = re.match(r'\s*(n\d+) -- (n\d+);', line)
        if m:
            edges.append((m.group(1), m.group(2)))
    return sizes, edges


def read_engine(path):
    pos = {}
    for line in open(path):
        i, x, y, _w, _h = line.split()
        pos['n' + i] = (float(x), float(y))
    return pos


def read_plain(text):
    pos = {}
    for line in text.splitlines():
        parts = line.split()
        if parts and parts[0] == 'node':
            pos[parts[1]] = (float(parts[2]) * 72, float(parts[3]) * 72)
    return pos


def mean_length(pos, edges):
    total = sum(math.dist(pos[a], pos[b]) for a, b in edges)
    return total / len(edges) if edges else 1


def cells_of(box, size):
    x0, y0, x1, y1 = box
    for cx in range(int(math.floor(x0 / size)), int(math.floor(x1 / size)) + 1):
        for cy in range(int(math.floor(y0 / size)), int(math.floor(y1 / size)) + 1):
            yield cx, cy


def orient(p, q, r):
    v = (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    return (v > 0) - (v < 0)


def crossings(pos, edges):
    """Pairs of links that cross properly (not at a shared end, not merely touching)."""
    segs = [(pos[a], pos[b], a, b) for a, b in edges if a != b]
    size = max(mean_length(pos, edges), 1.0)
    grid = {}
    for k, (p, q, _a, _b) in enumerate(segs):
        box = (min(p[0], q[0]), min(p[1], q[1]), max(p[0], q[0]), max(p[1], q[1]))
        for c in cells_of(box, size):
            grid.setdefault(c, []).append(k)
    seen, count = set(), 0
    for members in grid.values():
        for i in range(len(members)):
            for j in range(i + 1, len(members)):
                a, b = members[i], members[j]
                if (a, b) in seen:
                    continue
                seen.add((a, b))
                p1, q1, a1, b1 = segs[a]
                p2, q2, a2, b2 = segs[b]
                if len({a1, b1, a2, b2}) < 4:
                    continue
                if (orient(p1, q1, p2) * orient(p1, q1, q2) < 0 and
                        orient(p2, q2, p1) * orient(p2, q2, q1) < 0):
                    count += 1
    return count


def overlaps(pos, sizes):
    """Pairs of element boxes (centred on the positions) that overlap."""
    names = list(pos)
    size = max(max(w, h) for w, h in sizes.values()) + 1
    grid = {}
    for n in names:
        x, y = pos[n]
        grid.setdefault((int(x // size), int(y // size)), []).append(n)
    count = 0
    for n in names:
        x, y = pos[n]
        w, h = sizes[n]
        cx, cy = int(x // size), int(y // size)
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for m in grid.get((cx + dx, cy + dy), ()):
                    if m <= n:
                        continue
                    mx, my = pos[m]
                    mw, mh = sizes[m]
                    if abs(x - mx) < (w + mw) / 2 and abs(y - my) < (h + mh) / 2:
                        count += 1
    return count


def main():
    bench = sys.argv[1]
    sizes_list = [int(a) for a in sys.argv[2:]] or [1000, 5000]
    print('%-6s %-6s | %-9s %-9s %-9s %-9s | %-9s %-9s %-9s | %s' % (
        'nodes', 'links', 'engine ms', 'slice ms', 'crossings', 'overlaps',
        'sfdp ms', 'crossings', 'overlaps', 'goals'))
    ok = True
    for n in sizes_list:
        with tempfile.TemporaryDirectory() as d:
            out = subprocess.run([bench, '--dump', str(n), d], check=True, capture_output=True, text=True).stdout
            fig = dict(zip(out.split()[0::2], out.split()[1::2]))
            sizes, edges = read_graph(os.path.join(d, 'graph.dot'))
            ours = read_engine(os.path.join(d, 'layout.txt'))
            t0 = time.monotonic()
            plain = subprocess.run(['sfdp', '-Tplain', os.path.join(d, 'graph.dot')], check=True,
                                   capture_output=True, text=True).stdout
            sfdp_ms = (time.monotonic() - t0) * 1000
            theirs = read_plain(plain)
            scale = mean_length(ours, edges) / mean_length(theirs, edges)
            theirs = {k: (x * scale, y * scale) for k, (x, y) in theirs.items()}
            ours_x, theirs_x = crossings(ours, edges), crossings(theirs, edges)
            ours_o, theirs_o = overlaps(ours, sizes), overlaps(theirs, sizes)
            engine_ms = float(fig['time_ms'])
            goals = []
            goals.append('time %s' % ('ok' if engine_ms <= sfdp_ms else 'SLOWER'))
            goals.append('overlaps %s' % ('ok' if ours_o == 0 else 'SOME'))
            goals.append('crossings %s' % ('ok' if ours_x <= 1.5 * theirs_x else 'TOO MANY'))
            goals.append('slice %s' % ('ok' if float(fig['longest_slice_ms']) <= 50 else 'LONG'))
            ok = ok and all(g.endswith('ok') for g in goals)
            print('%-6d %-6d | %-9.1f %-9.2f %-9d %-9d | %-9.1f %-9d %-9d | %s' % (
                n, len(edges), engine_ms, float(fig['longest_slice_ms']), ours_x, ours_o,
                sfdp_ms, theirs_x, theirs_o, ', '.join(goals)))
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
