"""One window for the desktop: with a session bus, a second start hands its items to the
running window and ends with status 0; --new-window, or no bus at all, starts a window
of its own."""
import os
import shutil
import subprocess
import sys
import unittest

if not os.environ.get("CORVENA_PRIVATE_BUS"):
    # A bus of the test's own, so no desktop session is touched or needed.
    env = dict(os.environ, CORVENA_PRIVATE_BUS="1")
    sys.exit(subprocess.call(["dbus-run-session", "--", sys.executable, *sys.argv], env=env))

sys.path.insert(0, os.path.dirname(__file__))
from harness import Player, TITLE, fixture, is_managed, run_folder, wait_until, xdotool  # noqa: E402

NAME = "org.mpris.MediaPlayer2.corvena_player"


def clips(*names):
    folder = run_folder("corvena-clips-")
    paths = []
    for name in names:
        path = os.path.join(folder, name)
        shutil.copy(fixture("clip.mkv"), path)
        paths.append(path)
    return paths


def registered():
    out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                          "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", NAME],
                         capture_output=True, text=True, timeout=10).stdout
    return "true" in out


def windows_of(p):
    out = xdotool("search", "--onlyvisible", "--pid", p.proc.pid, check=False)
    return [w for w in out.split() if is_managed(w) and TITLE in xdotool("getwindowname", w, check=False)]


class OneWindow(unittest.TestCase):
    def test_a_second_start_hands_its_items_to_the_running_window(self):
        first_clip, second, third = clips("first.mkv", "second.mkv", "third.mkv")
        p = Player(first_clip)
        self.addCleanup(p.stop)
        p.wait_title("first.mkv - " + TITLE, 30)
        wait_until(registered, 15, what="the running copy on the bus")

        q = Player(second, third, folder=run_folder("corvena-second-"))
        self.addCleanup(q.stop, check_leaks=False)
        self.assertEqual(q.wait_exit(30), 0, q.output())
        self.assertEqual(windows_of(q), [])
        # The running window plays the first item handed over and lists both.
        p.wait_title("second.mkv - " + TITLE, 20)

        # --new-window starts a window of its own anyway.
        r = Player("--new-window", third, folder=run_folder("corvena-new-"))
        self.addCleanup(r.stop)
        r.wait_title("third.mkv - " + TITLE, 30)
        self.assertIsNone(r.proc.poll())
        self.assertEqual(p.title(), "second.mkv - " + TITLE)

    def test_without_a_bus_each_start_has_its_window(self):
        a, b = clips("a.mkv", "b.mkv")
        nobus = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/corvena-no-bus"}
        p = Player(a, env=nobus)
        self.addCleanup(p.stop)
        p.wait_title("a.mkv - " + TITLE, 30)
        q = Player(b, env=nobus)
        self.addCleanup(q.stop)
        q.wait_title("b.mkv - " + TITLE, 30)
        self.assertEqual(p.title(), "a.mkv - " + TITLE)


if __name__ == "__main__":
    unittest.main()
