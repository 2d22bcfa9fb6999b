"""Measures the CPU time of 20 s of 1080p30 playback in the player's OpenGL mode and in
`mpv --vo=gpu --gpu-sw`, at the same video size under one Xvfb (see bench/opengl-cpu).

The figure per run is the CPU time (user + system, all threads) of the player process,
and of the player plus the X server, which receives every frame from the software
renderer. Each program runs twice, interleaved; the ratio uses the lower of each.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
WARMUP = 3.0


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True).stdout.strip()


def wait_until(pred, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = pred()
        if value:
            return value
        time.sleep(0.2)
    raise SystemExit("timed out waiting for " + what)


def window_tree(pid):
    """Visible windows of the process as (id, width, height)."""
    out = []
    for wid in xdotool("search", "--onlyvisible", "--pid", pid).split():
        info = run(["xwininfo", "-id", wid])
        w = int(info.split("Width:")[1].split()[0])
        h = int(info.split("Height:")[1].split()[0])
        out.append((wid, w, h))
    return out


def measure(cmd, env, xvfb_pid, find_size):
    log = open(os.path.join(env["HOME"], os.path.basename(cmd[0]) + ".log"), "w")
    proc = subprocess.Popen(cmd, env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        try:
            size = wait_until(lambda: find_size(proc.pid), 30, "the window of " + cmd[0])
        except SystemExit:
            log.flush()
            print(open(log.name).read()[-2000:], window_tree(proc.pid), file=sys.stderr)
            raise
        time.sleep(WARMUP)
        p0, x0 = cpu_seconds(proc.pid), cpu_seconds(xvfb_pid)
        time.sleep(SECONDS)
        p1, x1 = cpu_seconds(proc.pid), cpu_seconds(xvfb_pid)
        if proc.poll() is not None:
            raise SystemExit(cmd[0] + " ended during the measurement")
        return size, p1 - p0, (p1 - p0) + (x1 - x0)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    player = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="corvena-bench-")
    clip = os.path.join(work, "1080p30.mkv")
    run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
         "-i", "testsrc2=size=1920x1080:rate=30:duration=%d" % int(SECONDS + WARMUP + 10),
         "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", clip])
    binary = os.path.join(work, "corvena-player")
    shutil.copy2(player, binary)

    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    display = os.read(r, 16).decode().strip()
    print("Xvfb display :" + display, file=sys.stderr)
    os.close(r)
    env = dict(os.environ, DISPLAY=":" + display, HOME=work, QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=os.path.join(work, ".config"))
    env.pop("WAYLAND_DISPLAY", None)
    os.environ["DISPLAY"] = env["DISPLAY"]  # for xdotool and xwininfo
    try:
        def player_video(pid):
            # The main window is the largest of the player's windows; the OpenGL
            # control is the next largest.
            wins = sorted(((w_ * h_, (w_, h_)) for _, w_, h_ in window_tree(pid)), reverse=True)
            return wins[1][1] if len(wins) > 1 and wins[1][0] > 100 * 100 else None

        results = {"opengl": [], "mpv": []}
        size = None
        for _ in range(2):
            size, proc_cpu, total = measure([binary, "--renderer=opengl", clip], env, xvfb.pid, player_video)
            results["opengl"].append((proc_cpu, total))
            mpv_cmd = ["mpv", "--no-config", "--vo=gpu", "--gpu-sw", "--hwdec=no", "--ao=null", "--no-border",
                       "--geometry=%dx%d+0+0" % size, "--no-keepaspect-window", "--loop-file=inf", clip]
            _, proc_cpu, total = measure(mpv_cmd, env, xvfb.pid,
                                         lambda pid: [s for s in window_tree(pid) if s[1:] == size] or None)
            results["mpv"].append((proc_cpu, total))

        best = {k: (min(v[0] for v in runs), min(v[1] for v in runs)) for k, runs in results.items()}
        print("video size %dx%d, %.0f s of 1080p30 per run" % (size[0], size[1], SECONDS))
        for k in ("opengl", "mpv"):
            runs = ", ".join("%.2f/%.2f" % r_ for r_ in results[k])
            print("%-7s CPU s (process/with X server): %s" % (k, runs))
        print("ratio opengl/mpv, process: %.2f" % (best["opengl"][0] / best["mpv"][0]))
        print("ratio opengl/mpv, with X server: %.2f" % (best["opengl"][1] / best["mpv"][1]))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, True)


if __name__ == "__main__":
    main()
