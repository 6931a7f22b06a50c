#!/usr/bin/env python3
"""Run by tests/package/ardour-gui-keys.sh: drives Ardour 7's window as a user does (XTEST mouse and
keys through xdotool, never sent to a window by name) and reads what Ardour made of it through its
OSC surface.

  ardour-gui-keys.py prepare SESSION_FILE ROUTE_ID PROCESSOR_ID
      turns Ardour's OSC surface on in the session (replies to the asking port) and has Ardour open
      the plug-in's own window (custom-ui) when it loads the session
  ardour-gui-keys.py check SESSION_FILE PROCESSOR_ID OSC_PORT SECONDS
      the checks, one line each; exits 0 when all pass, 1 otherwise; leaves the editor grown and the
      session saved
  ardour-gui-keys.py reopen SESSION_FILE PROCESSOR_ID OSC_PORT SECONDS
      the resizing checks again once Ardour has been started anew on that session

The parameters are read from the session Ardour saves on OSC's /save_state: the values Ardour holds
for the plug-in, normalised (0 to 1) as VST 3 hands them over.
"""

import os
import re
import socket
import struct
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

PLUGIN_WINDOW = "^Vorl: Vantrel Vorl "

# The knobs left to right at the editor's default size (980x600): the parameter each one holds as
# Ardour names it, and its centre and its value box's, in the editor's own pixels.
DEFAULT_SIZE = (980, 600)
KNOBS = ["Note", "Fine", "Feedback", "Damping", "LFO Rate", "LFO Depth", "Stereo", "Mix", "Output"]
KNOB_X0, KNOB_DX, KNOB_Y, BOX_Y = 207, 75, 494, 540

# Typed into a value box: the text, and the normalised value Ardour must then hold. Note runs from
# MIDI note 24 to 96 (E2 is 40), Mix from 0 to 100 %.
TYPED = [("Note", "E2", (40 - 24) / 72), ("Mix", "25", 0.25)]

# The knobs clicked one after another, each then given Up: a key must go to the knob clicked last.
ARROWED = ["Feedback", "Mix", "Note", "Damping"]

TOLERANCE = 1e-4


def prepare(session_file, route_id, processor_id):
    tree = ET.parse(session_file)
    root = tree.getroot()
    osc = [p for p in root.iter("Protocol") if p.get("name") == "Open Sound Control (OSC)"]
    if not osc:
        sys.exit(f"{session_file} lists no OSC surface")
    # address-only="0": replies go to the port a query came from.
    osc[0].attrib.update({"active": "1", "debugmode": "0", "address-only": "0", "remote-port": "8000",
                          "banksize": "0", "striptypes": "159", "feedback": "0", "gainmode": "0",
                          "send-page-size": "0", "plugin-page-size": "0"})
    extra = root.find("Extra")
    if extra is None:
        extra = ET.SubElement(root, "Extra")
    ui = extra.find("UI")
    if ui is None:
        ui = ET.SubElement(extra, "UI")
    ET.SubElement(ui, "Window", {"name": f"P-{route_id}-{processor_id}", "visible": "1", "custom-ui": "1",
                                 "x-off": "0", "y-off": "0"})
    tree.write(session_file, xml_declaration=True, encoding="UTF-8")


# OSC, as much of it as Ardour's answers need.
def _pad(b):
    return b + b"\0" * (4 - len(b) % 4)


def osc_message(path, *args):
    tags, data = ",", b""
    for a in args:
        if isinstance(a, float):
            tags, data = tags + "f", data + struct.pack(">f", a)
        elif isinstance(a, int):
            tags, data = tags + "i", data + struct.pack(">i", a)
        else:
            tags, data = tags + "s", data + _pad(a.encode())
    return _pad(path.encode()) + _pad(tags.encode()) + data


def osc_parse(b):
    def string(i):
        j = b.index(b"\0", i)
        return b[i:j].decode(), (j // 4 + 1) * 4
    path, i = string(0)
    tags, i = string(i)
    args = []
    for t in tags[1:]:
        if t in "fi":
            args.append(struct.unpack(">" + t, b[i:i + 4])[0])
            i += 4
        elif t in "dh":
            args.append(struct.unpack(">" + t.replace("h", "q"), b[i:i + 8])[0])
            i += 8
        elif t == "s":
            v, i = string(i)
            args.append(v)
    return path, args


class Ardour:
    def __init__(self, session_file, processor_id, port, limit):
        self.session_file, self.processor_id, self.limit = session_file, processor_id, limit
        self.address = ("127.0.0.1", port)
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))

    def send(self, path, *args):
        self.sock.sendto(osc_message(path, *args), self.address)

    def ask(self, path, seconds=3.0):
        """The first reply to PATH, or None."""
        self.send(path)
        end = time.time() + seconds
        while time.time() < end:
            self.sock.settimeout(max(0.01, end - time.time()))
            try:
                reply, args = osc_parse(self.sock.recv(65536))
            except socket.timeout:
                break
            if reply == path and args:
                return args[0]
        return None

    def speed(self):
        return self.ask("/transport_speed")

    def parameters(self):
        """The plug-in's parameters as Ardour saves them, on /save_state."""
        before = os.stat(self.session_file).st_mtime_ns
        self.send("/save_state")
        end = time.time() + self.limit
        while time.time() < end:
            time.sleep(0.2)
            if os.stat(self.session_file).st_mtime_ns == before:
                continue
            try:
                root = ET.parse(self.session_file).getroot()
            except ET.ParseError:
                continue  # still being written
            for p in root.iter("Processor"):
                if p.get("id") == self.processor_id:
                    return {c.get("name"): float(c.get("value")) for c in p.iter("Controllable")
                            if c.get("parameter") is not None}
            raise RuntimeError(f"the saved session holds no processor {self.processor_id}")
        raise RuntimeError(f"Ardour did not save the session within {self.limit} s of /save_state")


# The X side.
def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True,
                          timeout=20).stdout


def wait_for(what, probe, seconds):
    end = time.time() + seconds
    while time.time() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.25)
    raise RuntimeError(f"no {what} within {seconds} s")


def plugin_window():
    ids = subprocess.run(["xdotool", "search", "--name", PLUGIN_WINDOW], capture_output=True, text=True,
                         timeout=20).stdout.split()
    return ids[0] if ids else None


def geometry(window):
    """(width, height, x, y on the screen) of WINDOW."""
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, timeout=20).stdout
    field = lambda name: int(re.search(name + r":\s*(-?\d+)", info).group(1))
    return field("Width"), field("Height"), field("Absolute upper-left X"), field("Absolute upper-left Y")


def editor_window(top):
    """The editor's own X window: the deepest child of the plug-in's window."""
    tree = subprocess.run(["xwininfo", "-tree", "-id", top], capture_output=True, text=True, timeout=20).stdout
    deepest, depth = None, -1
    for line in tree.splitlines():
        m = re.match(r"^(\s+)(0x[0-9a-f]+) .*\)\s+(\d+)x(\d+)[+-]", line)
        if m and len(m.group(1)) > depth and int(m.group(3)) > 1:
            deepest, depth = m.group(2), len(m.group(1))
    return deepest


def minimum_size(top):
    hints = subprocess.run(["xprop", "-id", top, "WM_NORMAL_HINTS"], capture_output=True, text=True,
                           timeout=20).stdout
    m = re.search(r"minimum size: (\d+) by (\d+)", hints)
    return f"{m.group(1)}x{m.group(2)}" if m else "none"


# The processes of Ardour's window and of the window manager, as ardour-gui-keys.sh started them.
ARDOUR_PID, WM_PID = os.environ.get("ARDOUR_PID"), os.environ.get("WM_PID")


def cpu_share(pid, seconds=2.0):
    """The share of one core PID used over the next SECONDS."""
    def ticks():
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime
    before = ticks()
    time.sleep(seconds)
    return (ticks() - before) / os.sysconf("SC_CLK_TCK") / seconds


class Checks:
    def __init__(self):
        self.failed = 0

    def report(self, ok, name, detail):
        print(f"{'PASS' if ok else 'FAIL'} {name}: {detail}", flush=True)
        self.failed += not ok


def changed(before, after):
    return {n for n in after if abs(after[n] - before.get(n, after[n])) > TOLERANCE}


def describe(before, after):
    return ", ".join(f"{n} {before[n]:.4f} -> {after[n]:.4f}" for n in sorted(changed(before, after))) or "nothing moved"


def check(session_file, processor_id, port, limit):
    ardour = Ardour(session_file, processor_id, int(port), float(limit))
    checks = Checks()

    top = wait_for("plug-in window", plugin_window, float(limit))
    editor = wait_for("editor window inside the plug-in's window", lambda: editor_window(top), float(limit))
    width, height, ex, ey = geometry(editor)
    print(f"plug-in window {top} ({geometry(top)[0]}x{geometry(top)[1]}), editor {editor} ({width}x{height})",
          flush=True)
    if (width, height) != DEFAULT_SIZE:
        checks.report(False, "editor size", f"{width}x{height}, not the default {DEFAULT_SIZE[0]}x{DEFAULT_SIZE[1]}"
                      " the knobs' places are measured at")
        return 1
    wait_for("answer from Ardour's OSC surface", lambda: ardour.speed() is not None, float(limit))

    def knob(name):
        return ex + KNOB_X0 + KNOB_DX * KNOBS.index(name), ey + KNOB_Y

    def box(name):
        return ex + KNOB_X0 + KNOB_DX * KNOBS.index(name), ey + BOX_Y

    # A click on a knob, then Up: that knob's parameter goes up, no other moves.
    for name in ARROWED:
        before = ardour.parameters()
        xdotool("mousemove", *knob(name), "click", 1)
        time.sleep(0.4)
        xdotool("key", "Up")
        time.sleep(0.6)
        after = ardour.parameters()
        ok = changed(before, after) == {name} and after[name] > before[name]
        checks.report(ok, f"click {name}, Up", describe(before, after))

    # A double-click on a value box, a value typed, Return: the parameter takes the value.
    for name, text, expected in TYPED:
        before = ardour.parameters()
        xdotool("mousemove", *box(name), "click", "--repeat", 2, "--delay", 120, 1)
        time.sleep(0.4)
        xdotool("type", "--delay", 60, text)
        xdotool("key", "Return")
        time.sleep(0.6)
        after = ardour.parameters()
        ok = changed(before, after) == {name} and abs(after[name] - expected) < 1e-3
        checks.report(ok, f"type '{text}' into {name}'s box",
                      f"{describe(before, after)} (expected {name} {expected:.4f})")

    # Space is Ardour's: after a click on a knob, it still starts the transport.
    speed = ardour.speed()
    if speed is None or speed != 0.0:
        checks.report(False, "click Damping, space", f"the transport's speed is {speed} before the key, not 0")
    else:
        xdotool("mousemove", *knob("Damping"), "click", 1)
        time.sleep(0.4)
        xdotool("key", "space")
        try:
            speed = wait_for("transport start", lambda: (ardour.speed() or 0.0) != 0.0 and ardour.speed(), 3.0)
        except RuntimeError:
            speed = ardour.speed()
        checks.report(bool(speed), "click Damping, space", f"transport speed {speed} (0 is stopped)")
        ardour.send("/transport_stop")
        try:
            wait_for("transport stop", lambda: ardour.speed() == 0.0, 5.0)
        except RuntimeError as e:
            print(f"note: {e}", flush=True)

    # Nothing is left going round once the keys are over: a key the editor hands Ardour's window
    # that Ardour hands back (its embedding widget passes keys on to the window it holds) goes round
    # for good, and starves the window manager, which then holds the mouse (a click it has not yet
    # let through).
    busy = {name: cpu_share(pid) for name, pid in (("Ardour", ARDOUR_PID), ("openbox", WM_PID)) if pid}
    checks.report(all(share < 0.25 for share in busy.values()), "idle after the keys",
                  ", ".join(f"{name} {share:.0%} of a core over 2 s" for name, share in busy.items()))

    checks.failed += resize(ardour, top, editor, reopened=False)
    return 1 if checks.failed else 0


# The editor's limits, as its corner grip keeps to them.
MINIMUM, GROWN = (860, 540), (1280, 800)


def resize(ardour, top, editor, reopened):
    """The corner grip, in and out, then the window manager: the sizes each leaves. Ends with the editor
    at GROWN, saved, for Ardour's next start. The number of failed checks."""
    checks = Checks()

    def sizes():
        w, h, _, _ = geometry(editor)
        tw, th, _, _ = geometry(top)
        return (w, h), f"editor {w}x{h}, window {tw}x{th} (its minimum size {minimum_size(top)})"

    def drag_grip(dx, dy):
        w, h, x, y = geometry(editor)
        gx, gy = x + w - 4, y + h - 4
        xdotool("mousemove", gx, gy, "mousedown", 1)
        for step in range(1, 11):
            time.sleep(0.05)
            xdotool("mousemove", gx + dx * step // 10, gy + dy * step // 10)
        time.sleep(0.2)
        xdotool("mouseup", 1)
        time.sleep(1.0)
        return sizes()

    def near(size, wanted):
        return abs(size[0] - wanted[0]) <= 2 and abs(size[1] - wanted[1]) <= 2

    start, text = sizes()
    if reopened:
        # The editor reopens at the size it was left at, as the instance remembers it.
        checks.report(near(start, GROWN), "reopened at its last size", text)
    else:
        print(f"resize: at the start, {text}", flush=True)
        size, text = drag_grip(GROWN[0] - start[0], GROWN[1] - start[1])
        checks.report(near(size, GROWN), f"grow by the grip to {GROWN[0]}x{GROWN[1]}", text)
    # Past the minimum: the grip stops there.
    size, text = drag_grip(MINIMUM[0] - GROWN[0] - 100, MINIMUM[1] - GROWN[1] - 60)
    checks.report(near(size, MINIMUM), f"shrink by the grip to the minimum, {MINIMUM[0]}x{MINIMUM[1]}", text)

    # The window manager: reported, not checked; a host may keep the window to the editor's size and
    # leave resizing to the grip.
    w, h, _, _ = geometry(editor)
    tw, th, _, _ = geometry(top)
    for wanted in (GROWN, DEFAULT_SIZE):
        xdotool("windowsize", top, wanted[0] + tw - w, wanted[1] + th - h)
        time.sleep(1.0)
        print(f"resize: the window manager asked for the editor at {wanted[0]}x{wanted[1]}: {sizes()[1]}", flush=True)

    if not reopened:
        size, text = sizes()
        size, text = drag_grip(GROWN[0] - size[0], GROWN[1] - size[1])
        ardour.parameters()
        print(f"resize: saved with {text}", flush=True)
    return checks.failed


def reopen(session_file, processor_id, port, limit):
    ardour = Ardour(session_file, processor_id, int(port), float(limit))
    top = wait_for("plug-in window", plugin_window, float(limit))
    editor = wait_for("editor window inside the plug-in's window", lambda: editor_window(top), float(limit))
    wait_for("plug-in window as tall as the editor", lambda: geometry(top)[1] > geometry(editor)[1], float(limit))
    time.sleep(1.0)
    return 1 if resize(ardour, top, editor, reopened=True) else 0


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "prepare":
        prepare(*sys.argv[2:])
    elif len(sys.argv) == 6 and sys.argv[1] in ("check", "reopen"):
        try:
            sys.exit((check if sys.argv[1] == "check" else reopen)(*sys.argv[2:]))
        except (RuntimeError, subprocess.SubprocessError) as e:
            print(f"FAIL {e}", flush=True)
            sys.exit(1)
    else:
        sys.exit(__doc__)
