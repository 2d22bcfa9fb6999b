"""The player against the mpv command-line player, side by side under one private Xvfb
(no window manager), in one invocation: both get the video outputs "gpu,xv,x11", the
default audio output and the same video size, on a 2-minute 1080p30 H.264 movie.

Per run it measures:
  window   launch without a file -> first top-level window mapped
  picture  launch with the movie -> first video frame seen in the window's pixels
  cpu      CPU seconds (user + system, the process and its children) over SECONDS
           of playback, starting one second after the first picture
  rss      peak resident memory (VmHWM) of the process and its children by then
  key seek 5 s forward on the keyboard (exact on both: mpv gets --hr-seek=yes), paused,
           at 20 positions: key press -> the new frame in the window's pixels
  bar seek a click on the seek bar (mpv: its on-screen controller's) at 20 positions
           spread over the movie, paused: click -> the new frame
  next     Next (N; mpv ">") during playback -> the next item's first picture
  run-on   the end of a 3-s item -> the next item's first picture, the playlist
           going on by itself
and, beside them, the floor for the CPU figure: ffmpeg decoding the same seconds of
the movie and scaling them to the video size, nothing else (getrusage of the child).

It prints the median of each over the runs (a run's seek figure is the median of its
20 seeks), and the ratios player / mpv. The runs alternate between the two programs
so that load on the machine falls on both. Seeks are timed with playback paused, so
that the new frame is the only change in the picture; both show their seek message
as text in the top corner (mpv: --osd-on-seek=msg), outside the rows watched.

  python3 bench/bench_vs_mpv.py PLAYER XWATCH MOVIE ITEM_A ITEM_B [--runs 7] [--seconds 20]
(bench/vs-mpv installs, builds and makes the media first: ITEM_A a 3-s orange clip,
ITEM_B a 10-s blue one, both 1080p30 H.264.)
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")
OUTPUTS = "gpu,xv,x11"


def process_tree(pid):
    """pid and every live descendant of it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo.extend(children.get(p, []))
    return tree


def cpu_seconds(pid):
    """User + system time of the process tree, including children already reaped."""
    total = 0
    for p in process_tree(pid):
        try:
            with open("/proc/%d/stat" % p) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += sum(int(fields[i]) for i in (11, 12, 13, 14))
    return total / TICK


def peak_rss_mb(pid):
    total = 0
    for p in process_tree(pid):
        try:
            with open("/proc/%d/status" % p) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total / 1024


class Watched:
    """A program started by bench_xwatch, which reports its window or first picture."""

    def __init__(self, xwatch, event, cmd, env, log, timeout=30):
        env = dict(env, BENCH_XWATCH_LOG=log)
        self.proc = subprocess.Popen([xwatch, event, str(timeout), *cmd], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        pid_line = self._line("pid")
        self.pid = int(pid_line[1])
        self.start = float(pid_line[2])
        self.log = log
        line = self.proc.stdout.readline().split()
        if not line or line[0] != event:
            self.stop()
            with open(log, errors="replace") as f:
                tail = f.read()[-3000:]
            raise SystemExit("%s: no %s (%s)\n%s" % (cmd[0], event, " ".join(line) or "no answer", tail))
        self.seconds = float(line[1])

    def _line(self, word):
        line = self.proc.stdout.readline().split()
        if not line or line[0] != word:
            raise SystemExit("bench_xwatch: expected %s, got %r" % (word, line))
        return line

    def command(self, text):
        """One bench_xwatch command; its answer's words."""
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().split()

    def timed(self, text):
        """An input and what it waits for: seconds from one to the other."""
        answer = self.command(text)
        if not answer or answer[0] != "done":
            self.stop()
            with open(self.log, errors="replace") as f:
                tail = f.read()[-3000:]
            raise SystemExit("%s: %r got %r\n%s" % (os.path.basename(self.log), text, answer, tail))
        return float(answer[2]) - float(answer[1]), float(answer[2])

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.stdout.read()
            self.proc.wait(30)


def video_panel(title_part):
    """Size of the largest child of the player's main window (its video panel) and
    its place in that window."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=True).stdout
    lines = out.splitlines()
    for i, line in enumerate(lines):
        if title_part in line and "children" not in line:
            indent = len(line) - len(line.lstrip())
            best = None
            for child in lines[i + 1:]:
                ci = len(child) - len(child.lstrip())
                if child.strip() and ci <= indent:
                    break
                for word in child.split():
                    if "x" in word and "+" in word:
                        w, h, x, y = word.replace("+", "x").split("x")
                        if w.isdigit() and h.isdigit() and (not best or int(w) * int(h) > best[0] * best[1]):
                            best = (int(w), int(h), int(x), int(y))
                        break
            if best and best[0] >= 100:
                return best
    raise SystemExit("could not find the player's video panel:\n" + out)


def grab_rgb(x, y, w, h):
    """The screen's pixels in a rectangle, as rows of RGB bytes."""
    raw = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "x11grab", "-video_size",
                          "%dx%d" % (w, h), "-i", "%s+%d,%d" % (os.environ["DISPLAY"], x, y), "-frames:v", "1",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    return [raw[r * w * 3:(r + 1) * w * 3] for r in range(h)]


def player_seek_bar(window_xy, window_w, below):
    """The player's seek bar: the longest white run in the rows under the video panel,
    widened over its border and fill. (x0, width, y) in window coordinates."""
    rows = grab_rgb(window_xy[0], window_xy[1] + below, window_w, 48)
    best = None
    for r, row in enumerate(rows):
        x = 0
        while x < window_w:
            if min(row[3 * x:3 * x + 3]) >= 250:
                e = x
                while e < window_w and min(row[3 * e:3 * e + 3]) >= 250:
                    e += 1
                if not best or e - x > best[1] - best[0]:
                    best = (x, e, r, r)
                elif e - x == best[1] - best[0] and x == best[0]:
                    best = (best[0], best[1], best[2], r)
                x = e
            x += 1
    if not best or best[1] - best[0] < window_w // 4:
        raise SystemExit("could not find the player's seek bar")
    x0, x1, r0, r1 = best
    row = rows[(r0 + r1) // 2]
    background = row[3 * (x0 - 8):3 * (x0 - 7)] if x0 >= 8 else None
    while x0 > 0 and row[3 * (x0 - 1):3 * x0] != background:
        x0 -= 1
    return x0, x1 + 1 - x0, below + (r0 + r1) // 2


class MpvIpc:
    """mpv's JSON socket: only to learn where a click on its seek bar lands."""

    def __init__(self, path):
        self.path = path

    def get(self, name):
        import json
        import socket
        with socket.socket(socket.AF_UNIX) as s:
            s.connect(self.path)
            s.sendall(json.dumps({"command": ["get_property", name]}).encode() + b"\n")
            data = b""
            while not data.endswith(b"\n"):
                chunk = s.recv(4096)
                if not chunk:
                    break
                data += chunk
        for line in data.decode().splitlines():
            answer = json.loads(line)
            if "data" in answer:
                return answer["data"]
        raise SystemExit("mpv did not answer for " + name)


def ffmpeg_floor(movie, seconds, size):
    """CPU seconds for decoding SECONDS of the movie's video and scaling it to SIZE."""
    t0 = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", movie, "-t", str(seconds),
                    "-map", "0:v:0", "-vf", "scale=%d:%d" % size, "-f", "null", "-"], check=True)
    t1 = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (t1.ru_utime - t0.ru_utime) + (t1.ru_stime - t0.ru_stime)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("player")
    ap.add_argument("xwatch")
    ap.add_argument("movie")
    ap.add_argument("item_a")
    ap.add_argument("item_b")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--seconds", type=float, default=20.0)
    ap.add_argument("--seeks", type=int, default=20, help="seeks of each kind per run")
    ap.add_argument("--keep", action="store_true", help="keep the work folder (logs, config)")
    args = ap.parse_args()
    item_a_seconds = 3.0
    item_b_colour = "1060e0"

    work = tempfile.mkdtemp(prefix="corvena-vs-mpv-")
    # A folder of its own beside a copy of the binary: a portable config.ini there,
    # kept from run to run as on a user's machine.
    corvena_dir = os.path.join(work, "corvena")
    os.makedirs(corvena_dir)
    player = os.path.join(corvena_dir, "corvena-player")
    shutil.copy2(args.player, player)
    # Like with like: mpv runs with --hwdec=no, so the player decodes in software too.
    with open(os.path.join(corvena_dir, "config.ini"), "w", encoding="utf-8") as f:
        f.write("[Player]\nHardwareDecoding=0\n")
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)

    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    display = b""
    while not display.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        display += chunk
    display = display.decode().strip()
    os.close(r)
    env = dict(os.environ, DISPLAY=":" + display, HOME=work, XDG_CONFIG_HOME=os.path.join(work, ".config"),
               XDG_CACHE_HOME=os.path.join(work, ".cache"), XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
    for name in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "ASAN_OPTIONS", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    os.environ["DISPLAY"] = env["DISPLAY"]  # for xwininfo and ffmpeg's screen grabs
    logs = os.path.join(work, "logs")
    os.makedirs(logs)
    count = {"n": 0}

    def watch(event, cmd):
        # The player resumes a movie where it was left (its state file is written as
        # it plays); every run starts from the beginning, as mpv does.
        state = os.path.join(corvena_dir, "state.json")
        if os.path.exists(state):
            os.remove(state)
        count["n"] += 1
        log = os.path.join(logs, "%03d-%s-%s.log" % (count["n"], os.path.basename(cmd[0]), event))
        return Watched(args.xwatch, event, cmd, env, log)

    ipc = os.path.join(runtime, "mpv-ipc")
    # Seek messages as text in the top corner on both (mpv's default is a bar across
    # the middle of the picture); exact seeks on both.
    mpv = ["mpv", "--no-config", "--vo=" + OUTPUTS, "--hwdec=no", "--hr-seek=yes", "--osd-on-seek=msg"]
    try:
        # One untimed start of each with the movie: file caches are warm for both, the
        # player learns which outputs work here (as after its first start on a
        # machine), and its video panel gives the size mpv's window gets. They also
        # show where the seek bars are.
        first = watch("picture", [player, args.movie])
        pw, ph, px, py = video_panel("Corvena Video Player")
        size = (pw, ph)
        answer = first.command("region 0 0 8 8")
        window_xy = (int(answer[1]), int(answer[2]))
        first.command("move %d %d" % (window_xy[0] + px + pw // 2, window_xy[1] + py + ph // 2))
        first.command("focus")
        first.timed("key space still 300 5")
        bar = player_seek_bar(window_xy, pw, py + ph)
        first.stop()
        # With two items the player shows its playlist beside a narrower panel; mpv
        # gets that size for the item switches.
        listed = watch("picture", [player, args.item_b, args.item_a])
        lw, lh, lx, ly = video_panel("Corvena Video Player")
        listed.stop()
        geometry = "--geometry=%dx%d" % size
        calib = watch("picture", mpv + ["--input-ipc-server=" + ipc, geometry, args.movie])
        osc = calibrate_mpv_bar(calib, MpvIpc(ipc), size)
        calib.stop()
        for f in (args.item_a, args.item_b):
            watch("picture", mpv + ["--geometry=%dx%d" % (lw, lh), f]).stop()

        programs = {
            "corvena": {"window": [player], "picture": [player, args.movie], "panel": (px, py),
                        "pause": "space", "next": "n", "bar": lambda t, d: (bar[0] + round(bar[1] * t / d), bar[2]),
                        "list": lambda *items: [player, *items], "list_panel": (lx, ly, lw, lh)},
            "mpv": {"window": mpv + ["--idle=yes", "--force-window=yes", geometry],
                    "picture": mpv + [geometry, args.movie], "panel": (0, 0),
                    "pause": "space", "next": "greater", "bar": osc,
                    "list": lambda *items: mpv + ["--geometry=%dx%d" % (lw, lh), *items],
                    "list_panel": (0, 0, lw, lh)},
        }
        keys = ("window", "picture", "cpu", "rss", "key", "bar", "next", "runon")
        results = {k: {key: [] for key in keys} for k in programs}
        floor = []
        duration = 120.0
        for run in range(args.runs):
            order = ["corvena", "mpv"] if run % 2 == 0 else ["mpv", "corvena"]
            for name in order:
                w_ = watch("map", programs[name]["window"])
                w_.stop()
                results[name]["window"].append(w_.seconds)
            for name in order:
                p = watch("picture", programs[name]["picture"])
                try:
                    time.sleep(1.0)
                    c0 = cpu_seconds(p.pid)
                    time.sleep(args.seconds)
                    c1 = cpu_seconds(p.pid)
                    rss = peak_rss_mb(p.pid)
                    if p.proc.poll() is not None or not os.path.exists("/proc/%d" % p.pid):
                        raise SystemExit(name + " ended during playback")
                finally:
                    p.stop()
                results[name]["picture"].append(p.seconds)
                results[name]["cpu"].append(c1 - c0)
                results[name]["rss"].append(rss)
            floor.append(ffmpeg_floor(args.movie, args.seconds, size))
            for name in order:
                prog = programs[name]
                p = watch("picture", prog["picture"])
                try:
                    key, clicks = seek_session(p, prog, size, args.seeks, duration)
                finally:
                    p.stop()
                results[name]["key"].append(statistics.median(key))
                results[name]["bar"].append(statistics.median(clicks))
            for name in order:
                prog = programs[name]
                # Next while the movie plays, to the blue item.
                p = watch("picture", prog["list"](args.movie, args.item_b))
                try:
                    middle_region(p, prog["list_panel"])
                    time.sleep(1.0)
                    results[name]["next"].append(p.timed("key %s colour %s 15" % (prog["next"], item_b_colour))[0])
                finally:
                    p.stop()
                # The orange item runs out and the blue one follows by itself.
                p = watch("picture", prog["list"](args.item_a, args.item_b))
                try:
                    middle_region(p, prog["list_panel"])
                    _, seen = p.timed("wait colour %s %.0f" % (item_b_colour, item_a_seconds + 15))
                finally:
                    p.stop()
                results[name]["runon"].append(seen - (p.start + p.seconds) - item_a_seconds)
            print("run %d/%d: " % (run + 1, args.runs)
                  + "; ".join("%s window %.3f picture %.3f cpu %.2f rss %.0f key %.3f bar %.3f next %.3f run-on %.3f"
                              % (n, *(results[n][k][-1] for k in keys)) for n in ("corvena", "mpv"))
                  + "; ffmpeg floor cpu %.2f" % floor[-1], flush=True)

        med = {n: {k: statistics.median(v) for k, v in res.items()} for n, res in results.items()}
        print()
        print("video %dx%d, %.0f s of playback per CPU run, %d seeks of each kind per run, median of %d runs"
              % (size[0], size[1], args.seconds, args.seeks, args.runs))
        print("%-32s %10s %10s %8s   %s" % ("", "Corvena", "mpv", "ratio", "goal"))
        rows = [("launch -> window (s)", "window", "%.3f", "ratio <= 0.6"),
                ("launch -> first picture (s)", "picture", "%.3f", "ratio <= 0.6"),
                ("CPU for playback (s)", "cpu", "%.2f", "ratio <= 0.95"),
                ("peak RSS (MB)", "rss", "%.1f", "<= mpv"),
                ("seek +5 s key -> frame (s)", "key", "%.3f", "ratio <= 0.8"),
                ("seek bar click -> frame (s)", "bar", "%.3f", "ratio <= 0.8"),
                ("Next -> next item's picture (s)", "next", "%.3f", "ratio <= 0.8"),
                ("item end -> next picture (s)", "runon", "%.3f", "ratio <= 0.8")]
        for label, key, fmt, goal in rows:
            a, b = med["corvena"][key], med["mpv"][key]
            extra = "  (%+.1f MB)" % (a - b) if key == "rss" else ""
            print("%-32s %10s %10s %8.2f   %s%s" % (label, fmt % a, fmt % b, a / b if b else float("nan"), goal,
                                                    extra))
        f = statistics.median(floor)
        print("%-32s %10s %10s" % ("ffmpeg decode+scale floor (s)", "%.2f" % f, "%.2f" % f))
        print("%-32s %10.2f %10.2f %8s   %s" % ("CPU for playback / floor", med["corvena"]["cpu"] / f,
                                                med["mpv"]["cpu"] / f, "", "Corvena <= 1.1"))
    finally:
        xvfb.terminate()
        xvfb.wait()
        if args.keep:
            print("work folder kept:", work, file=sys.stderr)
        else:
            shutil.rmtree(work, True)


def panel_region(p, prog, size):
    """Watches the middle rows of the video panel: seek messages show above them, mpv's
    on-screen controller and the player's seek-bar preview below. Puts the pointer
    there and the focus on the window."""
    px, py = prog["panel"]
    answer = p.command("region %d %d %d %d" % (px, py + int(size[1] * 0.2), size[0], int(size[1] * 0.35)))
    if not answer or answer[0] != "ok":
        raise SystemExit("bench_xwatch: %r" % answer)
    wx, wy = int(answer[1]), int(answer[2])
    p.command("move %d %d" % (wx + px + size[0] // 2, wy + py + size[1] // 2))
    p.command("focus")
    return wx, wy


def middle_region(p, panel):
    """Watches the middle of a video panel (x, y, w, h in the window) for the colour of
    the next item; keyboard focus on the window."""
    x, y, w, h = panel
    answer = p.command("region %d %d %d %d" % (x + w // 4, y + int(h * 0.4), w // 2, int(h * 0.2)))
    if not answer or answer[0] != "ok":
        raise SystemExit("bench_xwatch: %r" % answer)
    p.command("move %d %d" % (int(answer[1]) + x + w // 2, int(answer[2]) + y + h // 2))
    p.command("focus")


def seek_targets(count, duration):
    """Seek-bar targets spread over the movie, away from both ends, in an order that
    jumps back and forth."""
    spots = [duration * (0.05 + 0.85 * i / max(1, count - 1)) for i in range(count)]
    return [spots[(i * 7) % count] for i in range(count)] if count % 7 else spots


def seek_session(p, prog, size, count, duration):
    """Paused: COUNT key seeks of +5 s from the start, then COUNT clicks on the seek bar."""
    wx, wy = panel_region(p, prog, size)
    p.timed("key %s still 300 5" % prog["pause"])
    key = []
    for _ in range(count):
        key.append(p.timed("key Right change 10")[0])
        p.timed("wait still 250 5")
    clicks = []
    for target in seek_targets(count, duration):
        x, y = prog["bar"](target, duration)
        # mpv's controller shows when the pointer moves over the window.
        p.command("move %d %d" % (wx + x - 3, wy + y))
        time.sleep(0.35)
        clicks.append(p.timed("click %d %d change 10" % (wx + x, wy + y))[0])
        p.timed("wait still 250 5")
    return key, clicks


def calibrate_mpv_bar(p, ipc, size):
    """Where a click on mpv's controller lands: two clicks across its bottom bar, the
    position asked over mpv's socket. Returns target -> (x, y) in window coordinates."""
    prog = {"panel": (0, 0)}
    wx, wy = panel_region(p, prog, size)
    p.timed("key space still 300 5")
    y = size[1] - max(4, round(size[1] * 0.026))
    found = []
    for fx in (0.3, 0.6):
        x = round(size[0] * fx)
        p.command("move %d %d" % (wx + x - 3, wy + y))
        time.sleep(0.35)
        p.timed("click %d %d change 10" % (wx + x, wy + y))
        p.timed("wait still 250 5")
        found.append((x, float(ipc.get("time-pos"))))
    (x1, t1), (x2, t2) = found
    if abs(t2 - t1) < 1:
        raise SystemExit("clicks on mpv's seek bar did not seek (%r)" % found)
    return lambda t, d: (round(x1 + (t - t1) * (x2 - x1) / (t2 - t1)), y)


if __name__ == "__main__":
    main()
