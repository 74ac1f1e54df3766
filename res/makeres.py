#!/usr/bin/env python3
"""Builds the program's pictures from the icon themes and writes the resource script.

    makeres.py TABLE OUTDIR [--test]

Reads the table (res/resources.tsv), renders every row from its source (SVG through
rsvg-convert, PNG and X cursor files decoded here), converts it into the layout the
program's loaders expect and writes OUTDIR/zelk.rc with one line per resource:
  - bitmaps: 8-bit palette BMPs, the transparency key pink (255, 192, 192) at palette
    index 0 and in every pixel that is transparent in the source;
  - icons: .ico files with 16, 32 and 48 pixel images (32-bit with alpha and mask);
  - cursors: 32 x 32 .cur files with the source's hot spot.
With --test it also writes the pictures the loader tests need (ids 9001 and up, odd
formats included) into OUTDIR/test.rc.
"""
import os
import struct
import subprocess
import sys
import zlib

ICONS = "/usr/share/icons"
PINK = (255, 192, 192)
MENU_BG = (212, 208, 200)  # what half-transparent edges are blended over


class Image:
    def __init__(self, w, h, px=None):
        self.w, self.h = w, h
        self.px = px if px is not None else [(0, 0, 0, 0)] * (w * h)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def set(self, x, y, v):
        self.px[y * self.w + x] = v


def fail(msg):
    sys.stderr.write("makeres: " + msg + "\n")
    sys.exit(1)


# ---- decoding -------------------------------------------------------------------------

def decode_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG")
    pos, idat, plte, trns = 8, b"", None, None
    while pos < len(data):
        n, typ = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if typ == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif typ == b"PLTE":
            plte = body
        elif typ == b"tRNS":
            trns = body
        elif typ == b"IDAT":
            idat += body
    if depth != 8 or interlace:
        fail("PNG with depth %d interlace %d not supported" % (depth, interlace))
    chans = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = w * chans
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(h):
        f = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - chans] if i >= chans else 0
            b = prev[i]
            c = prev[i - chans] if i >= chans else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        rows.append(line)
        prev = line
    img = Image(w, h)
    for y, line in enumerate(rows):
        for x in range(w):
            q = line[x * chans:(x + 1) * chans]
            if ctype == 6:
                v = tuple(q)
            elif ctype == 2:
                v = (q[0], q[1], q[2], 255)
            elif ctype == 0:
                v = (q[0], q[0], q[0], 255)
            elif ctype == 4:
                v = (q[0], q[0], q[0], q[1])
            else:
                i = q[0]
                a = trns[i] if trns and i < len(trns) else 255
                v = (plte[3 * i], plte[3 * i + 1], plte[3 * i + 2], a)
            img.set(x, y, v)
    return img


def render_svg(path, w, h):
    out = subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png", path],
                         check=True, stdout=subprocess.PIPE).stdout
    return decode_png(out)


def read_xcursor(name, nominal=24):
    """An X cursor of Adwaita: (image, hot x, hot y) of the nominal size (or the nearest)."""
    path = os.path.realpath(os.path.join(ICONS, "Adwaita/cursors", name))
    data = open(path, "rb").read()
    if data[:4] != b"Xcur":
        fail("not an X cursor: " + path)
    hsize, _, ntoc = struct.unpack("<III", data[4:16])
    best = None
    for i in range(ntoc):
        typ, sub, pos = struct.unpack("<III", data[16 + 12 * i:28 + 12 * i])
        if typ == 0xFFFD0002 and (best is None or abs(sub - nominal) < abs(best[0] - nominal)):
            best = (sub, pos)
    _, pos = best
    _, _, _, _, w, h, xhot, yhot, _ = struct.unpack("<9I", data[pos:pos + 36])
    img = Image(w, h)
    p = pos + 36
    for i in range(w * h):
        argb, = struct.unpack("<I", data[p + 4 * i:p + 4 * i + 4])
        a = argb >> 24
        r, g, b = (argb >> 16) & 255, (argb >> 8) & 255, argb & 255
        if a:  # X cursors are premultiplied
            r, g, b = min(255, r * 255 // a), min(255, g * 255 // a), min(255, b * 255 // a)
        img.px[i] = (r, g, b, a)
    return img, xhot, yhot


def scale(img, w, h):
    """Box-filter (down) or nearest (up) scaling with premultiplied alpha."""
    if (img.w, img.h) == (w, h):
        return img
    out = Image(w, h)
    for y in range(h):
        y0, y1 = y * img.h // h, max(y * img.h // h + 1, (y + 1) * img.h // h)
        for x in range(w):
            x0, x1 = x * img.w // w, max(x * img.w // w + 1, (x + 1) * img.w // w)
            sr = sg = sb = sa = n = 0
            for yy in range(y0, y1):
                for xx in range(x0, x1):
                    r, g, b, a = img.get(xx, yy)
                    sr += r * a
                    sg += g * a
                    sb += b * a
                    sa += a
                    n += 1
            if sa:
                out.set(x, y, (sr // sa, sg // sa, sb // sa, sa // n))
    return out


# ---- sources --------------------------------------------------------------------------

def theme_file(theme, rel, w, h):
    if theme == "tango":
        for size in (16, 22, 24, 32):
            p = os.path.join(ICONS, "Tango/%dx%d" % (size, size), rel + ".png")
            if size == w == h and os.path.exists(p):
                return p
        return os.path.join(ICONS, "Tango/scalable", rel + ".svg")
    if theme == "breeze":
        return os.path.join(ICONS, "breeze", rel + ".svg")
    if theme == "adwaita":
        return os.path.join(ICONS, "Adwaita/scalable", rel + ".svg")
    fail("unknown theme " + theme)


def drawn_svg(name, w, h):
    """The few pictures no theme icon fits, as SVG drawn here."""
    s = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 16 16">' % (w, h)
    if name == "hexagon":
        s += '<polygon points="4.5,2 11.5,2 15,8 11.5,14 4.5,14 1,8" fill="#729fcf" stroke="#204a87"/>'
    elif name == "diamond":
        s += '<polygon points="8,1 15,8 8,15 1,8" fill="#729fcf" stroke="#204a87"/>'
    else:
        fail("unknown drawing " + name)
    return s + "</svg>"


def drawn_pixels(name, w, h):
    """Pixel-exact drawings in the classic system colours that the loader re-themes."""
    img = Image(w, h)
    white, black, shadow, dark, light, face = (255, 255, 255, 255), (0, 0, 0, 255), \
        (128, 128, 128, 255), (64, 64, 64, 255), (192, 192, 192, 255), (212, 208, 200, 255)
    if name == "checker":
        for y in range(h):
            for x in range(w):
                img.set(x, y, shadow if (x + y) % 2 else face)
    elif name in ("checkbox-white", "checkbox-grey"):
        inner = white if name == "checkbox-white" else light
        for y in range(h):
            for x in range(w):
                if x == 0 or y == 0:
                    v = shadow
                elif x == w - 1 or y == h - 1:
                    v = white
                elif x == 1 or y == 1:
                    v = dark
                elif x == w - 2 or y == h - 2:
                    v = light
                else:
                    v = inner
                img.set(x, y, v)
    elif name in ("expander-plus", "expander-minus"):
        x0, y0, n = (w - 9) // 2, (h - 9) // 2, 9
        for i in range(n):
            for (x, y) in ((x0 + i, y0), (x0 + i, y0 + n - 1), (x0, y0 + i), (x0 + n - 1, y0 + i)):
                img.set(x, y, shadow)
        for y in range(y0 + 1, y0 + n - 1):
            for x in range(x0 + 1, x0 + n - 1):
                img.set(x, y, white)
        for i in range(2, n - 2):
            img.set(x0 + i, y0 + 4, black)
            if name == "expander-plus":
                img.set(x0 + 4, y0 + i, black)
    else:
        return None
    return img


def load_layer(spec, w, h):
    """One layer: 'theme:path|op|op'. Returns (image at w x h, hot spot or None)."""
    parts = [p.strip() for p in spec.split("|")]
    src, ops = parts[0], parts[1:]
    box = None
    for op in ops:
        if op.startswith("at="):
            box = [int(v) for v in op[3:].split(",")]
    bw, bh = (box[2], box[3]) if box else (w, h)
    hot = None
    theme, _, rel = src.partition(":")
    if theme == "xcursor":
        img, hx, hy = read_xcursor(rel)
        if (bw, bh) == (32, 32) and img.w <= 32 and img.h <= 32:
            canvas = Image(32, 32)
            for y in range(img.h):
                for x in range(img.w):
                    canvas.set(x, y, img.get(x, y))
            img, hot = canvas, (hx, hy)
        else:
            img = scale(img, bw, bh)
    elif theme == "draw":
        img = drawn_pixels(rel, bw, bh)
        if img is None:
            import tempfile
            with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
                f.write(drawn_svg(rel, bw, bh))
            img = render_svg(f.name, bw, bh)
            os.unlink(f.name)
    else:
        path = theme_file(theme, rel, bw, bh)
        if not os.path.exists(path):
            fail("missing source " + path)
        if path.endswith(".png"):
            img = scale(decode_png(open(path, "rb").read()), bw, bh)
        else:
            img = render_svg(path, bw, bh)
    for op in ops:
        if op == "grey":
            px = []
            for r, g, b, a in img.px:
                lum = (r * 30 + g * 59 + b * 11) // 100
                v = 255 - (255 - lum) * 45 // 100
                px.append((v, v, v, a * 7 // 10))
            img.px = px
        elif op.startswith("color="):
            c = int(op[7:], 16)
            img.px = [((c >> 16) & 255, (c >> 8) & 255, c & 255, a) for (_, _, _, a) in img.px]
        elif op == "swaprg":
            img.px = [(g, r, b, a) for (r, g, b, a) in img.px]
        elif op == "swapgb":
            img.px = [(r, b, g, a) for (r, g, b, a) in img.px]
        elif op == "flipv":
            img.px = [img.get(x, img.h - 1 - y) for y in range(img.h) for x in range(img.w)]
        elif op == "fliph":
            img.px = [img.get(img.w - 1 - x, y) for y in range(img.h) for x in range(img.w)]
        elif op == "rot90":
            img.px = [img.get(y, img.w - 1 - x) for y in range(img.h) for x in range(img.w)]
    if box:
        canvas = Image(w, h)
        for y in range(img.h):
            for x in range(img.w):
                if 0 <= box[0] + x < w and 0 <= box[1] + y < h:
                    canvas.set(box[0] + x, box[1] + y, img.get(x, y))
        img = canvas
    return img, hot


def over(dst, src):
    for i, (r, g, b, a) in enumerate(src.px):
        if a == 0:
            continue
        R, G, B, A = dst.px[i]
        oa = a + A * (255 - a) // 255
        mix = lambda s, d: (s * a + d * A * (255 - a) // 255) // oa
        dst.px[i] = (mix(r, R), mix(g, G), mix(b, B), oa)


def render(source, w, h):
    """A whole source: layers over one another ('&'), parts stacked vertically (';')."""
    parts = [p.strip() for p in source.split(";")]
    ph = h // len(parts)
    out, hot = Image(w, h), None
    for k, part in enumerate(parts):
        img, hotspot = None, None
        for layer in part.split("&"):
            li, lh = load_layer(layer.strip(), w, ph)
            if img is None:
                img, hotspot = li, lh
            else:
                over(img, li)
        hot = hot or hotspot
        for y in range(ph):
            for x in range(w):
                out.set(x, k * ph + y, img.get(x, y))
    return out, hot


# ---- writing --------------------------------------------------------------------------

def to_palette(img):
    """8-bit palette with pink at index 0; transparent pixels become pink."""
    def flat(p, shift):
        r, g, b, a = p
        if a < 128:
            return PINK
        r = (r * a + MENU_BG[0] * (255 - a)) // 255
        g = (g * a + MENU_BG[1] * (255 - a)) // 255
        b = (b * a + MENU_BG[2] * (255 - a)) // 255
        if shift:
            rnd = lambda c: min(255, ((c + (1 << (shift - 1))) >> shift) << shift)
            r, g, b = rnd(r), rnd(g), rnd(b)
        if (r, g, b) == PINK:
            b += 1
        return (r, g, b)
    for shift in range(0, 6):
        pixels = [flat(p, shift) for p in img.px]
        colours = [PINK] + sorted(set(pixels) - {PINK})
        if len(colours) <= 256:
            break
    index = {c: i for i, c in enumerate(colours)}
    return colours, [index[p] for p in pixels]


def bmp8(w, h, colours, indexes):
    stride = (w + 3) & ~3
    rows = b""
    for y in range(h - 1, -1, -1):
        row = bytes(indexes[y * w:(y + 1) * w])
        rows += row + b"\0" * (stride - w)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)
    hdr = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(rows), 2835, 2835, len(colours), 0)
    body = hdr + pal + rows
    return struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + 40 + len(pal)) + body


def dib32(img):
    """A 32-bit icon/cursor image: header with double height, BGRA rows, AND mask."""
    w, h = img.w, img.h
    xor = b"".join(struct.pack("<BBBB", b, g, r, a)
                   for y in range(h - 1, -1, -1) for (r, g, b, a) in img.px[y * w:(y + 1) * w])
    mstride = ((w + 31) // 32) * 4
    mask = b""
    for y in range(h - 1, -1, -1):
        bits = bytearray(mstride)
        for x in range(w):
            if img.get(x, y)[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    hdr = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return hdr + xor + mask


def ico(images, cursor_hot=None):
    kind = 2 if cursor_hot else 1
    out = struct.pack("<HHH", 0, kind, len(images))
    off = 6 + 16 * len(images)
    blobs = []
    for img in images:
        blob = dib32(img)
        a, b = cursor_hot if cursor_hot else (1, 32)
        out += struct.pack("<BBBBHHII", img.w & 255, img.h & 255, 0, 0, a, b, len(blob), off)
        off += len(blob)
        blobs.append(blob)
    return out + b"".join(blobs)


def read_table(path):
    rows = []
    for ln, line in enumerate(open(path), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cols = line.rstrip("\n").split("\t")
        if len(cols) != 5:
            fail("%s:%d: expected 5 tab-separated columns" % (path, ln))
        rows.append(cols)
    return rows


def write_test_pictures(out):
    """Pictures of the loader tests: odd depths, palettes and widths."""
    lines = []

    def raw_bmp(name, w, h, bits, colours, pixel, clr_used=None, compression=0):
        if bits == 4:
            stride = ((w + 1) // 2 + 3) & ~3
        elif bits == 8:
            stride = (w + 3) & ~3
        else:
            stride = (w * 3 + 3) & ~3
        rows = b""
        for y in range(h - 1, -1, -1):
            row = bytearray(stride)
            for x in range(w):
                v = pixel(x, y)
                if bits == 4:
                    row[x // 2] |= (v << 4) if x % 2 == 0 else v
                elif bits == 8:
                    row[x] = v
                else:
                    row[3 * x:3 * x + 3] = bytes(v)
            rows += bytes(row)
        pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)
        used = len(colours) if clr_used is None else clr_used
        hdr = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, len(rows), 0, 0, used, 0)
        body = hdr + pal + rows
        data = struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + 40 + len(pal)) + body
        open(os.path.join(out, name), "wb").write(data)

    # 9001: 4-bit, no biClrUsed (16 entries), pink key at index 3, left half key, right half red.
    pal16 = [(0, 0, 0)] * 16
    pal16[1], pal16[2], pal16[3] = (255, 0, 0), (0, 0, 255), PINK
    raw_bmp("t9001.bmp", 9, 9, 4, pal16, lambda x, y: 3 if x < 4 else 1, clr_used=0)
    # 9002: 4-bit with biClrUsed 5; the pink key at index 6 lies beyond the used entries.
    pal6 = [(10, 20, 30), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
    raw_bmp("t9002.bmp", 17, 3, 4, pal6, lambda x, y: 0 if x == 0 else 1)
    # 9003: 24-bit, refused.
    raw_bmp("t9003.bmp", 4, 4, 24, [], lambda x, y: (1, 2, 3))
    # 9004: 8-bit without the pink key: index 0 (blue) becomes transparent.
    raw_bmp("t9004.bmp", 8, 8, 8, [(0, 0, 255), (255, 0, 0)], lambda x, y: 0 if y < 4 else 1)
    # 9005: 8-bit with the pink key at index 1 and the classic colours that are re-themed:
    # rows 0-1 pink, 2 black, 3 (64,64,64), 4 (128,128,128), 5 white, 6 (192,192,192), 7 (255,0,0).
    pal9005 = [(0, 0, 255), PINK, (0, 0, 0), (64, 64, 64), (128, 128, 128), (255, 255, 255),
               (192, 192, 192), (255, 0, 0)]
    raw_bmp("t9005.bmp", 8, 8, 8, pal9005, lambda x, y: 1 if y < 2 else y)
    # 9006: 8-bit, RLE-compressed (biCompression 1), refused.
    raw_bmp("t9006.bmp", 4, 4, 8, [(0, 0, 0)], lambda x, y: 0, compression=1)
    for i in range(1, 7):
        lines.append("%d BITMAP \"t900%d.bmp\"" % (9000 + i, i))
    open(os.path.join(out, "test.rc"), "w").write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) < 3:
        fail("usage: makeres.py TABLE OUTDIR [--test]")
    table, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    lines = ["/* Generated by res/makeres.py from res/resources.tsv; do not edit. */"]
    for rid, kind, size, meaning, source in read_table(table):
        rid = int(rid)
        if kind == "bitmap":
            w, h = (int(v) for v in size.split("x"))
            img, _ = render(source, w, h)
            colours, idx = to_palette(img)
            name = "b%d.bmp" % rid
            open(os.path.join(out, name), "wb").write(bmp8(w, h, colours, idx))
            lines.append('%d BITMAP "%s"' % (rid, name))
        elif kind == "icon":
            images = [render(source, s, s)[0] for s in (16, 32, 48)]
            name = "i%d.ico" % rid
            open(os.path.join(out, name), "wb").write(ico(images))
            lines.append('%d ICON "%s"' % (rid, name))
        elif kind == "cursor":
            img, hot = render(source, 32, 32)
            name = "c%d.cur" % rid
            open(os.path.join(out, name), "wb").write(ico([img], hot or (0, 0)))
            lines.append('%d CURSOR "%s"' % (rid, name))
        else:
            fail("unknown kind " + kind)
    open(os.path.join(out, "zelk.rc"), "w").write("\n".join(lines) + "\n")
    if "--test" in sys.argv:
        write_test_pictures(out)


if __name__ == "__main__":
    main()
