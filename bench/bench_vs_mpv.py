"""The player against the mpv command-line player, side by side under one private Xvfb
(no window manager), in one invocation: both get the video outputs "gpu,xv,x11", the
default audio output and the same video size, on a 2-minute 1080p30 H.264 movie.

Per run it measures:
  window   launch without a file -> first top-level window mapped
  picture  launch with the movie -> first video frame seen in the window's pixels
  cpu      CPU seconds (user + system, the process and its children) over SECONDS
           of playback, starting one second after the first picture
  rss      peak resident memory (VmHWM) of the process and its children by then

and prints the median of each over the runs, and the ratios player / mpv. The runs
alternate between the two programs so that load on the machine falls on both.

  python3 bench/bench_vs_mpv.py PLAYER XWATCH MOVIE [--runs 7] [--seconds 20]
(bench/vs-mpv installs, builds and makes the movie first.)
"""
import argparse
import os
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
        self.pid = int(self._line("pid"))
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
        return line[1]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.stdout.read()
            self.proc.wait(30)


def video_panel_size(title_part):
    """Size of the largest child of the player's main window: its video panel."""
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
                        w, h = word.split("+")[0].split("x")
                        if w.isdigit() and h.isdigit() and (not best or int(w) * int(h) > best[0] * best[1]):
                            best = (int(w), int(h))
                        break
            if best and best[0] >= 100:
                return best
    raise SystemExit("could not find the player's video panel:\n" + out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("player")
    ap.add_argument("xwatch")
    ap.add_argument("movie")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--seconds", type=float, default=20.0)
    ap.add_argument("--keep", action="store_true", help="keep the work folder (logs, config)")
    args = ap.parse_args()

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
    for name in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "ASAN_OPTIONS"):
        env.pop(name, None)
    os.environ["DISPLAY"] = env["DISPLAY"]  # for xwininfo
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

    mpv = ["mpv", "--no-config", "--vo=" + OUTPUTS, "--hwdec=no"]
    try:
        # One untimed start of each with the movie: file caches are warm for both, the
        # player learns which outputs work here (as after its first start on a
        # machine), and its video panel gives the size mpv's window gets.
        first = watch("picture", [player, args.movie])
        size = video_panel_size("Corvena Video Player")
        first.stop()
        geometry = "--geometry=%dx%d" % size
        watch("picture", mpv + [geometry, args.movie]).stop()

        programs = {
            "corvena": {"window": [player], "picture": [player, args.movie]},
            "mpv": {"window": mpv + ["--idle=yes", "--force-window=yes", geometry],
                    "picture": mpv + [geometry, args.movie]},
        }
        results = {k: {"window": [], "picture": [], "cpu": [], "rss": []} for k in programs}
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
            print("run %d/%d: " % (run + 1, args.runs)
                  + "; ".join("%s window %.3f picture %.3f cpu %.2f rss %.0f" %
                              (n, *(results[n][k][-1] for k in ("window", "picture", "cpu", "rss")))
                              for n in ("corvena", "mpv")), flush=True)

        med = {n: {k: statistics.median(v) for k, v in res.items()} for n, res in results.items()}
        print()
        print("video %dx%d, %.0f s of playback per CPU run, median of %d runs" % (size[0], size[1], args.seconds,
                                                                                 args.runs))
        print("%-30s %10s %10s %8s   %s" % ("", "Corvena", "mpv", "ratio", "goal"))
        rows = [("launch -> window (s)", "window", "%.3f", "ratio <= 1.0"),
                ("launch -> first picture (s)", "picture", "%.3f", "ratio <= 0.7"),
                ("CPU for playback (s)", "cpu", "%.2f", "ratio <= 1.0"),
                ("peak RSS (MB)", "rss", "%.1f", "<= mpv + 40 MB")]
        for label, key, fmt, goal in rows:
            a, b = med["corvena"][key], med["mpv"][key]
            extra = "  (+%.1f MB)" % (a - b) if key == "rss" else ""
            print("%-30s %10s %10s %8.2f   %s%s" % (label, fmt % a, fmt % b, a / b if b else float("nan"), goal,
                                                    extra))
    finally:
        xvfb.terminate()
        xvfb.wait()
        if args.keep:
            print("work folder kept:", work, file=sys.stderr)
        else:
            shutil.rmtree(work, True)


if __name__ == "__main__":
    main()
