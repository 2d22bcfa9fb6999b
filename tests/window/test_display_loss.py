"""The display goes away while a clip plays (the X server ends, as at a logout or when a
remote display drops): the player ends once, with a clean non-zero exit status and never
by a signal, keeps the position it had reached and its settings, and says why in one line.

Each run has an X server of its own, so killing it leaves the test command's server alone.
The runs take turns at the two ways a display goes, at the two video outputs (so both the
main thread and libmpv's or our render thread are the first to find the connection gone), and
at Qt's warnings on and off."""
import json
import os
import signal
import subprocess
import time
import unittest

from harness import Player, TITLE, wait_until
from longclip import long_clip

PANEL = 87
STATUS = 21
RUNS = 10
START_MS = 60000
MESSAGE = "The connection to the display was lost; the player closes."


class OwnDisplay:
    """An Xvfb with a window manager, on a display number the server picks itself."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                        "-nolisten", "tcp"], pass_fds=(write_end,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.number = number
        self.name = ":" + number
        env = dict(os.environ, DISPLAY=self.name)
        self.wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def managing():
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
                                 text=True, timeout=30).stdout
            return "window id" in out
        wait_until(managing, 20, what="the window manager")

    def kill(self, sig):
        self.server.send_signal(sig)
        self.server.wait(10)

    def close(self):
        for proc in (self.server, self.wm):
            if proc.poll() is None:
                proc.kill()
            proc.wait(10)
        # A killed server leaves its lock file and socket behind. Once it is gone another
        # server may have taken the number: only a lock file with this server's id is ours.
        lock = "/tmp/.X%s-lock" % self.number
        try:
            with open(lock) as f:
                owner = int(f.read().strip() or 0)
        except (OSError, ValueError):
            return
        if owner == self.server.pid:
            for path in (lock, "/tmp/.X11-unix/X" + self.number):
                try:
                    os.remove(path)
                except OSError:
                    pass


class DisplayLoss(unittest.TestCase):
    def setUp(self):
        self.clip = long_clip()
        self.shared_display = os.environ.get("DISPLAY")
        self.addCleanup(self.restore_display)

    def restore_display(self):
        if self.shared_display is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.shared_display

    def time_label(self, p, panel_top):
        _, _, rows = p.grab()
        return [row[12:92] for row in rows[panel_top + 8:panel_top + 28]]

    def wait_for_playback(self, p):
        """Returns two seconds into playback: the time label has changed twice (the first
        change may be the jump to the resume point, the second is play) and two more seconds
        have passed."""
        _, _, _, h = p.geometry()
        panel_top = h - STATUS - PANEL
        for _ in range(2):
            shown = self.time_label(p, panel_top)
            wait_until(lambda: self.time_label(p, panel_top) != shown, 20, what="the position to move")
        time.sleep(2)

    def one_run(self, run):
        display = OwnDisplay()
        os.environ["DISPLAY"] = display.name
        try:
            self.play_and_lose(display, run)
        finally:
            self.restore_display()
            display.close()

    def play_and_lose(self, display, run):
        state = {"version": 1, "recent": [self.clip], "resume": [{"item": self.clip, "position": START_MS}]}
        # The sanitizer's own handlers would turn a crash into an ordinary exit status: a
        # crash stays a signal here, as it is for a user.
        # Both outputs: libmpv's own X window, and its frames drawn in ours with OpenGL.
        renderer = "--renderer=opengl" if run // 2 % 2 else "--renderer=embed"
        env = {"ASAN_OPTIONS": "detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0"}
        # With Qt's warnings turned off, as some desktops and users do: Qt says nothing
        # before it ends the program, and the loss must be found all the same.
        if run // 4 % 2:
            env["QT_LOGGING_RULES"] = "*.warning=false"
        p = Player(renderer, self.clip, files={"state.json": (json.dumps(state), 0o644)}, env=env)
        # Its ending without a display is checked below: a status, not a signal.
        p.expect_exit(None)
        try:
            self.check_loss(display, run, p)
        except AssertionError as e:
            raise AssertionError("%s\nplayer output:\n%s" % (e, p.output())) from None
        finally:
            p.stop()

    def check_loss(self, display, run, p):
        started = time.monotonic()
        p.window(60)
        p.wait_title("long.mkv - " + TITLE, 30)
        self.wait_for_playback(p)
        # Both ways a display goes: torn down (a logout) and gone at once (a dropped link).
        display.kill(signal.SIGTERM if run % 2 else signal.SIGKILL)
        played_at_most_ms = (time.monotonic() - started) * 1000
        try:
            status = p.proc.wait(30)
        except subprocess.TimeoutExpired:
            p.proc.kill()
            p.proc.wait()
            self.fail("the player went on without its display")
        out = p.output()
        self.assertGreater(status, 0, "ended by signal %d, not with a status" % -status)
        for report in ("AddressSanitizer", "runtime error:"):
            self.assertFalse(report in out, "a sanitizer report")

        with open(os.path.join(p.dir, "state.json")) as f:
            saved = json.load(f)
        positions = [e["position"] for e in saved["resume"] if e["item"] == self.clip]
        self.assertEqual(len(positions), 1, saved)
        # Where it had got to: at least the second it was seen playing, at most the time it ran.
        self.assertGreaterEqual(positions[0], START_MS + 1000, "the resume point did not move on")
        self.assertLessEqual(positions[0], START_MS + played_at_most_ms)
        self.assertEqual(saved["recent"], [self.clip])
        self.assertTrue(os.path.exists(os.path.join(p.dir, "config.ini")), "the settings are saved too")
        # One line says why, however many parts noticed the loss.
        self.assertEqual(out.count(MESSAGE), 1)

    def test_losing_the_display_while_playing_ends_once_and_keeps_the_position(self):
        for run in range(RUNS):
            with self.subTest(run=run):
                self.one_run(run)


if __name__ == "__main__":
    unittest.main()
