#!/usr/bin/env python3
"""Checks of the Windows build against the Linux build, for scripts/test-windows.sh.

    checks.py input OUT.wav RATE            a test input: impulses, a noise burst, a sweep, silence
    checks.py same-audio A.wav B.wav        exit 0 when the two files hold the same samples
    checks.py version-resource MODULE       prints the module's version strings as KEY=VALUE lines
    checks.py same-editor LINUX.png WINDOWS.png TEXTS WxH [SCALE]
                                            exit 0 when the Windows snapshot of the editor asked for
                                            at WxH on a desktop at SCALE (1 unless given; 1.5 is
                                            150 %) shows the editor as the Linux one does: size,
                                            layout, text size, lit meters
    checks.py text-at-scale-1 SCALED.png UNSCALED.png TEXTS WxH SCALE OUT.png
                                            a faulty picture for showing that same-editor sees it:
                                            SCALED.png with each text it measures replaced by that
                                            text as UNSCALED.png (the editor at scale 1) draws it

TEXTS is what the Linux build's vorl_editor_texts prints for the editor at WxH: where it draws each
text that is measured (its face, its font's height and a box around it, in points) and where its
meters are.

Every failure prints one line that says what differs. Standard library only, plus ImageMagick's
`identify` and `convert` for reading and writing PNG files.
"""

import math
import os
import random
import struct
import subprocess
import sys
import wave


def fail(message):
    print(message)
    sys.exit(1)


# --- audio -----------------------------------------------------------------------------------

def make_input(path, rate):
    """One second of stereo 16-bit audio: an impulse on each channel, a decaying noise burst, a
    rising sine sweep, then a near-silent tail, so every comb, the damping and the LFO are heard."""
    rng = random.Random(1234)
    frames = []
    n = rate
    for i in range(n):
        t = i / rate
        left = right = 0.0
        if i == 0:
            left = 0.9
        if i == rate // 10:
            right = -0.9
        if 0.15 <= t < 0.4:
            env = math.exp(-8.0 * (t - 0.15))
            left += 0.5 * env * (rng.random() - 0.5)
            right += 0.5 * env * (rng.random() - 0.5)
        if 0.45 <= t < 0.8:
            phase = 2 * math.pi * (60.0 * (t - 0.45) + 0.5 * 3000.0 * (t - 0.45) ** 2)
            left += 0.3 * math.sin(phase)
            right += 0.3 * math.sin(phase + 0.7)
        frames.append(struct.pack('<hh', int(max(-1, min(1, left)) * 32767), int(max(-1, min(1, right)) * 32767)))
    with wave.open(path, 'wb') as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b''.join(frames))


def wav_chunks(path):
    data = open(path, 'rb').read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        fail(f'{path}: not a WAV file')
    chunks, pos = {}, 12
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        chunks[tag] = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    return chunks


def same_audio(a, b):
    ca, cb = wav_chunks(a), wav_chunks(b)
    if ca.get(b'fmt ') != cb.get(b'fmt '):
        fail(f'the formats differ: {a} and {b}')
    da, db = ca.get(b'data', b''), cb.get(b'data', b'')
    if len(da) != len(db):
        fail(f'the lengths differ: {len(da) // 4} and {len(db) // 4} samples')
    if da == db:
        print(f'identical: {len(da) // 4} samples')
        return
    fa = struct.unpack(f'<{len(da) // 4}f', da)
    fb = struct.unpack(f'<{len(db) // 4}f', db)
    diffs = [abs(x - y) for x, y in zip(fa, fb) if x != y]
    fail(f'{len(diffs)} of {len(fa)} samples differ, by at most {max(diffs):.3g}')


# --- the module's version resource ------------------------------------------------------------

def version_resource(path):
    """The string table of the VS_VERSIONINFO resource, read structure by structure."""
    data = open(path, 'rb').read()
    key = 'VS_VERSION_INFO'.encode('utf-16-le')
    at = data.find(key)
    if at < 6:
        fail(f'{path}: no version resource')
    start = at - 6

    def node(pos):
        length, value_length, kind = struct.unpack('<HHH', data[pos:pos + 6])
        end = data.index(b'\0\0', pos + 6)
        while (end - (pos + 6)) % 2:
            end = data.index(b'\0\0', end + 1)
        name = data[pos + 6:end].decode('utf-16-le')
        value_at = (end + 2 + 3) & ~3
        return length, value_length, kind, name, value_at

    length, value_length, _, _, value_at = node(start)
    pos = (value_at + value_length + 3) & ~3
    strings = {}
    while pos < start + length:
        child_length, _, _, child_name, child_value = node(pos)
        if child_name == 'StringFileInfo':
            table = child_value
            table_length, _, _, _, entry = node(table)
            while entry < table + table_length:
                entry_length, entry_value_length, _, entry_name, entry_value = node(entry)
                text = data[entry_value:entry_value + 2 * entry_value_length].decode('utf-16-le').rstrip('\0')
                strings[entry_name] = text
                entry = (entry + entry_length + 3) & ~3
        pos = (pos + child_length + 3) & ~3
    for k, v in strings.items():
        print(f'{k}={v}')


# --- editor snapshots --------------------------------------------------------------------------

def load_rgb(path):
    size = subprocess.run(['identify', '-format', '%w %h', path], capture_output=True, text=True, check=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    raw = subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], capture_output=True, check=True).stdout
    return w, h, raw


def pixel(img, x, y):
    w, _, raw = img
    i = 3 * (y * w + x)
    return raw[i], raw[i + 1], raw[i + 2]


FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'fonts')
FACES = {'mono': 'VT323-Regular.ttf', 'regular': 'ChakraPetch-Regular.ttf'}


def cap_height_fraction(path):
    """A face's cap height as a fraction of its font height, which the framework takes to be the
    line height by the file's hhea table (ascender - descender); the editor sizes its embedded faces
    so that their capitals are that tall on every platform."""
    data = open(path, 'rb').read()
    tables = {}
    for i in range(struct.unpack('>H', data[4:6])[0]):
        entry = 12 + 16 * i
        tables[data[entry:entry + 4]] = struct.unpack('>I', data[entry + 8:entry + 12])[0]
    hhea, os2 = tables[b'hhea'], tables[b'OS/2']
    ascender, descender = struct.unpack('>hh', data[hhea + 4:hhea + 8])
    cap_height = struct.unpack('>h', data[os2 + 88:os2 + 90])[0]
    return cap_height / (ascender - descender)


def read_texts(path):
    """The texts and the meters' box from vorl_editor_texts's output, in points."""
    texts, meters = {}, None
    for line in open(path, encoding='utf-8'):
        fields = line.rstrip('\n').split('\t')
        if fields[0] == 'text' and len(fields) == 8:
            face, height, box, text = fields[1], float(fields[2]), tuple(float(v) for v in fields[3:7]), fields[7]
            texts[f'{text} ({face}, {height:g})'] = (face, height, box)
        elif fields[0] == 'meters' and len(fields) == 5:
            meters = tuple(float(v) for v in fields[1:5])
    if not texts or meters is None:
        fail(f'{path}: no texts or no meters (is it what vorl_editor_texts prints?)')
    return texts, meters


def layout(texts, scale):
    """Each text's face, font height in points and box in pixels (x0, y0, x1, y1) for the editor
    drawn at `scale` pixels per point: the box around the text, taken in to whole pixels."""
    return {name: (face, height, (math.ceil(x0 * scale), math.ceil(y0 * scale), math.floor(x1 * scale), math.floor(y1 * scale)))
            for name, (face, height, (x0, y0, x1, y1)) in texts.items()}


def background(img, box):
    """The most common colour in a box."""
    x0, y0, x1, y1 = box
    counts = {}
    for y in range(y0, y1):
        for x in range(x0, x1):
            p = pixel(img, x, y)
            counts[p] = counts.get(p, 0) + 1
    return max(counts, key=counts.get)


def ink_height(img, box):
    """The height of what is drawn in a box, against the box's own background: the cap height of a
    line of capitals and digits."""
    x0, y0, x1, y1 = box
    bg = background(img, box)
    rows = [y for y in range(y0, y1)
            if any(max(abs(a - b) for a, b in zip(pixel(img, x, y), bg)) > 60 for x in range(x0, x1))]
    return (rows[-1] - rows[0] + 1) if rows else 0


def same_editor(linux_path, windows_path, texts_path, size, scale):
    """The two snapshots of the editor asked for at `size` (points) on a desktop at `scale`."""
    lin, win = load_rgb(linux_path), load_rgb(windows_path)
    texts, meters = read_texts(texts_path)
    w, h = size
    # The host sizes the window as the framework rounds: to the nearest pixel, halves up.
    expected = (math.floor(w * scale + 0.5), math.floor(h * scale + 0.5))
    wrong = [f'the {name} picture is {img[0]}x{img[1]}'
             for name, img in (('Linux', lin), ('Windows', win)) if img[:2] != expected]
    if wrong:
        fail(f'{", ".join(wrong)}, not the {expected[0]}x{expected[1]} of the editor at {w}x{h} drawn at {100 * scale:g} %')
    pw, ph = expected

    # Layout: in every tile of 40 points the two pictures differ little on average. Text drawn by
    # two different rasterisers differs at its edges; a part drawn elsewhere, left undrawn, or a
    # stale picture of another size differs by far more.
    worst, where = 0.0, None
    tile = max(1, round(40 * scale))
    for ty in range(0, ph, tile):
        for tx in range(0, pw, tile):
            total, count = 0, 0
            for y in range(ty, min(ph, ty + tile)):
                for x in range(tx, min(pw, tx + tile), 2):
                    a, b = pixel(lin, x, y), pixel(win, x, y)
                    total += sum(abs(p - q) for p, q in zip(a, b)) / 3
                    count += 1
            mean = total / count
            if mean > worst:
                worst, where = mean, (tx, ty)
    print(f'layout: largest mean difference of a {tile}-px tile {worst:.1f} (at {where[0]},{where[1]})')
    failures = []
    if worst > 24:
        failures.append(f'the pictures differ in the tile at {where[0]},{where[1]} (mean difference {worst:.1f} of 255)')

    # Text: on both platforms, capitals as tall as the face's cap height at the font's height times
    # the scale (antialiasing may add a row at either edge), and the same cap height within a pixel.
    # A text left at its unscaled size is a third or more too short at 150 %.
    fractions = {face: cap_height_fraction(os.path.join(FONTS, file)) for face, file in FACES.items()}
    for name, (face, height, box) in layout(texts, scale).items():
        lh, wh = ink_height(lin, box), ink_height(win, box)
        cap = fractions[face] * height * scale
        print(f'text {name}: cap height Linux {lh} px, Windows {wh} px (the face\'s capitals: {cap:.1f} px)')
        for platform, got in (('Linux', lh), ('Windows', wh)):
            if not cap - 1 <= got <= cap + 1.5:
                failures.append(f'the text {name} is {got} px tall on {platform}, not the {cap:.1f} px of its capitals')
        if abs(lh - wh) > 1:
            failures.append(f'the text {name} is {wh} px tall on Windows and {lh} px on Linux')

    # Meters: every meter pixel lit in the Linux picture (the accent, the yellow or the warning red
    # of a segment) is lit on Windows too.
    lit_colours = {(0xff, 0xc4, 0x6a), (0xff, 0xff, 0x00), (0xff, 0x5a, 0x36)}
    xs = range(round(meters[0] * scale), round(meters[2] * scale))
    ys = range(round(meters[1] * scale), round(meters[3] * scale))
    lit = [(x, y) for y in ys for x in xs if pixel(lin, x, y) in lit_colours]
    dark = [(x, y) for x, y in lit if pixel(win, x, y) != pixel(lin, x, y)]
    print(f'meters: {len(lit)} lit pixels on Linux, {len(lit) - len(dark)} of them lit alike on Windows')
    if not lit:
        failures.append('the Linux picture shows no lit meter segment (nothing to compare)')
    elif len(dark) > len(lit) // 100:
        failures.append(f'{len(dark)} of the {len(lit)} lit meter pixels are not lit on Windows')

    if failures:
        fail('; '.join(failures))


def text_at_scale_1(scaled_path, unscaled_path, texts_path, size, scale, out_path):
    """Writes SCALED with every text same-editor measures as UNSCALED draws it: each text's box
    filled with its background, and the unscaled box's pixels set into it, centred vertically."""
    w, h = size
    scaled, unscaled = load_rgb(scaled_path), load_rgb(unscaled_path)
    if unscaled[:2] != (w, h):
        fail(f'{unscaled_path} is {unscaled[0]}x{unscaled[1]}, not {w}x{h}')
    pw, ph, raw = scaled
    out = bytearray(raw)
    texts, _ = read_texts(texts_path)
    small, large = layout(texts, 1), layout(texts, scale)
    for name, (_, _, (x0, y0, x1, y1)) in large.items():
        bg = bytes(background(scaled, (x0, y0, x1, y1)))
        for y in range(y0, y1):
            out[3 * (y * pw + x0):3 * (y * pw + x1)] = bg * (x1 - x0)
        sx0, sy0, sx1, sy1 = small[name][2]
        top = y0 + ((y1 - y0) - (sy1 - sy0)) // 2
        for row in range(sy1 - sy0):
            at = 3 * ((top + row) * pw + x0)
            out[at:at + 3 * (sx1 - sx0)] = unscaled[2][3 * ((sy0 + row) * w + sx0):3 * ((sy0 + row) * w + sx1)]
    subprocess.run(['convert', '-size', f'{pw}x{ph}', '-depth', '8', 'rgb:-', out_path], input=bytes(out), check=True)


def parse_size(text):
    w, _, h = text.partition('x')
    if not (w.isdigit() and h.isdigit()):
        print(f'a size is WIDTHxHEIGHT, got {text!r}', file=sys.stderr)
        sys.exit(2)
    return int(w), int(h)


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == 'input':
        make_input(args[1], int(args[2]))
    elif len(args) == 3 and args[0] == 'same-audio':
        same_audio(args[1], args[2])
    elif len(args) == 2 and args[0] == 'version-resource':
        version_resource(args[1])
    elif len(args) in (5, 6) and args[0] == 'same-editor':
        same_editor(args[1], args[2], args[3], parse_size(args[4]), float(args[5]) if len(args) == 6 else 1.0)
    elif len(args) == 7 and args[0] == 'text-at-scale-1':
        text_at_scale_1(args[1], args[2], args[3], parse_size(args[4]), float(args[5]), args[6])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == '__main__':
    main()
