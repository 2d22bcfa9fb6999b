"""The program in a native Wayland session, as on a Wayland desktop: a headless weston of
the test's own, the program on it with QT_QPA_PLATFORM=wayland, where its video goes
through the OpenGL output. The headless compositor has no seat, so no key or pointer
reaches the program; it is worked through its accessible actions instead (the same
actions its keys trigger: S is the Screenshot menu item) on a private session bus. Its
picture is read back through weston's screenshooter."""
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import time
import unittest

if not os.environ.get("CORVENA_PRIVATE_BUS"):
    # A bus of the test's own (the accessibility bus and the registry start on it), and
    # the system's Python, which is where the Debian package puts pyatspi.
    env = dict(os.environ, CORVENA_PRIVATE_BUS="1")
    sys.exit(subprocess.call(["dbus-run-session", "--", "/usr/bin/python3", *sys.argv], env=env))

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

sys.path.insert(0, os.path.dirname(__file__))
from a11ytree import app_of, walk  # noqa: E402
from harness import Player, TITLE, fixture, png_size, run_folder, skip_unless_full_run, wait_until  # noqa: E402
from longclip import long_clip  # noqa: E402

SCREEN = (1024, 640)
# A sanitizer build starts, draws and answers slowly; a hang is told by a minute of silence.
SLOW = 60


def die_with_parent():
    """A compositor left behind by a killed test would hold its socket for nothing."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Weston:
    """A headless weston with a private runtime folder and socket. start() says why it
    cannot run here, or returns None."""

    def __init__(self):
        self.runtime = run_folder("corvena-wayland-")
        os.chmod(self.runtime, 0o700)
        self.socket = "corvena-wayland-%d" % os.getpid()
        self.log_path = os.path.join(self.runtime, "weston.log")
        self.proc = None

    def start(self):
        if not shutil.which("weston"):
            return "weston is not installed (scripts/install-deps installs it)"
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DISPLAY")}
        env["XDG_RUNTIME_DIR"] = self.runtime
        # --debug lets weston-screenshooter read the output back.
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-gl", "--debug", "--no-config", "--idle-time=0",
             "--socket=" + self.socket, "--width=%d" % SCREEN[0], "--height=%d" % SCREEN[1]],
            env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        deadline = time.monotonic() + SLOW
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                return "weston ended at start (%d): %s" % (self.proc.returncode, self.log_tail())
            if os.path.exists(os.path.join(self.runtime, self.socket)):
                return None
            time.sleep(0.1)
        return "weston did not open its socket: " + self.log_tail()

    def log_text(self):
        self.log.flush()
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def log_tail(self):
        return "\n".join(self.log_text().splitlines()[-15:])

    def env(self):
        """What a program needs to be a native client of this compositor."""
        return {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": self.socket, "XDG_RUNTIME_DIR": self.runtime,
                "XDG_SESSION_TYPE": "wayland", "DISPLAY": "", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def screenshot(self):
        """The whole output as (width, height, RGB bytes)."""
        folder = run_folder("corvena-wayland-shot-")
        env = dict(os.environ, **self.env())
        run = subprocess.run(["weston-screenshooter"], cwd=folder, env=env, capture_output=True, timeout=SLOW)
        names = [n for n in os.listdir(folder) if n.endswith(".png")]
        if run.returncode != 0 or not names:
            raise AssertionError("weston-screenshooter took nothing (%d): %s" % (run.returncode, run.stderr))
        return read_png(os.path.join(folder, names[0]))

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.proc:
            self.log.close()


def read_png(path):
    """(width, height, RGB bytes) of a PNG file, decoded by ffmpeg."""
    with open(path, "rb") as f:
        width, height = struct.unpack(">II", f.read(24)[16:24])
    raw = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-i", path, "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True, check=True, timeout=SLOW).stdout
    return width, height, raw


def colourful_share(shot):
    """Percent of sampled pixels in testsrc's saturated colours; weston's own background
    and panel are grey."""
    width, height, raw = shot
    samples = [raw[(y * width + x) * 3:(y * width + x) * 3 + 3] for y in range(0, height, 8) for x in range(0, width, 8)]
    return 100 * sum(max(p) - min(p) > 80 and max(p) > 120 for p in samples) // len(samples)


# --- the accessible tree ---------------------------------------------------------------

def find(app, name, role):
    for node in walk(app):
        if node.name == name and node.getRoleName() == role:
            return node
    return None


def wait_find(app, name, role, timeout=SLOW):
    return wait_until(lambda: find(app, name, role), timeout, what="%s [%s] in the tree" % (name, role))


def press(node):
    """The node's Press action. It returns when the program has run it: a hang shows as
    the call's own time-out, which the waits after it report."""
    name = node.name
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    assert "Press" in names, "%s has no Press action: %s" % (name, names)
    try:
        actions.doAction(names.index("Press"))
    except GLib.Error as e:
        print("Press on %s: %s" % (name, e.message))


def window_size(app):
    frame = next(n for n in walk(app) if n.getRoleName() == "frame" and n.name.endswith(TITLE))
    extents = frame.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    return extents.width, extents.height


class NativeWayland(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.weston = Weston()
        problem = cls.weston.start()
        if problem:
            cls.weston.stop()
            skip_unless_full_run("no headless Wayland compositor here: " + problem)

    @classmethod
    def tearDownClass(cls):
        cls.weston.stop()

    def test_picture_screenshots_resize_while_paused_and_an_item_without_video(self):
        media = run_folder("corvena-wayland-media-")
        shutil.copy(long_clip(120), os.path.join(media, "a.mkv"))
        shutil.copy(fixture("audio.flac"), os.path.join(media, "b.flac"))
        shots_folder = run_folder("corvena-wayland-shots-")
        config = "[Screenshot]\r\nLocation=2\r\nPath=%s\r\n" % shots_folder

        def shots():
            return sorted(n for n in os.listdir(shots_folder) if n.endswith(".png"))

        def wait_shots(count):
            def complete():
                names = shots()
                return len(names) == count and all(png_size(os.path.join(shots_folder, n)) for n in names) and names
            return wait_until(complete, SLOW, what="%d screenshots (now %s)" % (count, shots()))

        def picture():
            return colourful_share(self.weston.screenshot())

        with Player(media, config=config, env=self.weston.env()) as p:
            app = wait_until(lambda: app_of(p.proc.pid), SLOW, what="the program on the accessibility bus")
            with open("/proc/%d/maps" % p.proc.pid) as maps:
                self.assertIn("libqwayland", maps.read(), "the program is not a native Wayland client")
            pause = wait_find(app, "Pause", "push button")
            screenshot = wait_find(app, "Screenshot", "menu item")
            fullscreen = wait_find(app, "Fullscreen", "push button")

            # The OpenGL output draws the clip into the window.
            wait_until(lambda: picture() > 5, SLOW, what="the clip's colours on the compositor's output")

            # A screenshot (S) while it plays.
            press(screenshot)
            self.assertEqual(png_size(os.path.join(shots_folder, wait_shots(1)[0])), (320, 240))

            # Paused, the window resized, and at once S: libmpv takes the screenshot on the
            # render thread, right among the forced redraws of the resize. Each round
            # resizes once, into fullscreen and out of it.
            press(pause)
            wait_find(app, "Play", "push button")
            size = window_size(app)
            for round in range(4):
                press(fullscreen)
                press(screenshot)
                wait_shots(2 + round)
                wait_until(lambda: window_size(app) != size, SLOW, what="the window resized (round %d)" % round)
                size = window_size(app)
                if size == SCREEN:
                    # The paused picture drawn again at the new size: the clip fills the screen.
                    wait_until(lambda: picture() > 40, SLOW, what="the paused picture across the screen")
            self.assertLess(size[0], SCREEN[0], "not out of fullscreen again")
            wait_until(lambda: picture() > 5, SLOW, what="the paused picture in the window again")

            # The next item is sound only: the last picture goes with the video.
            press(wait_find(app, "Next clip", "push button"))
            wait_until(lambda: picture() < 2, SLOW, what="the picture gone with an item without video")

            press(wait_find(app, "Exit", "menu item"))
            self.assertEqual(p.wait_exit(SLOW), 0, p.output())


if __name__ == "__main__":
    unittest.main()
