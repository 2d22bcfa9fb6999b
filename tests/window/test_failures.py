"""The real binary under X where it used to die: rows chosen after an item that failed
to open, closing during playback, starting in fullscreen and saved bounds that do not
fit the screen. It stays alive, writes nothing about X errors and ends with status 0."""
import os
import shutil
import tempfile
import time
import unittest

from harness import Player, TITLE, fixture, screen_size, wait_until

# What the toolkit, Xlib and the sanitizers write when something went wrong.
TROUBLE = ("X Error", "XIO", "I/O error", "killTimer", "Timers cannot", "AddressSanitizer", "runtime error")
FIRST_ROW_Y = 53  # centre of the grid's first row, below the menu bar and the header
ROW_HEIGHT = 30
# Starts for the exit test. Before the fix 3 of 5 such runs died, so this many runs
# catch a return of the fault all but surely without taking minutes.
EXIT_RUNS = 6


def caption(name):
    return "%s - %s" % (name, TITLE)


def picture_shown(p):
    """The test picture is colourful; an empty video area is black."""
    w, h, rows = p.grab()
    row = rows[h // 2]
    return sum(1 for x in range(w // 4, 3 * w // 4, 4) if sum(row[x]) > 100) > w // 32


class Failures(unittest.TestCase):
    def assert_clean_exit(self, p, status):
        with open(os.path.join(p.dir, "player.log"), errors="replace") as f:
            out = f.read()
        self.assertEqual(status, 0, out)
        for word in TROUBLE:
            self.assertNotIn(word, out)

    def close_by_escape(self, p):
        p.key("Escape")
        return p.wait_exit(30)

    def test_rows_chosen_around_a_broken_item(self):
        tmp = tempfile.mkdtemp(prefix="corvena-broken-")
        self.addCleanup(shutil.rmtree, tmp, True)
        folder = os.path.join(tmp, "clips")
        os.mkdir(folder)
        shutil.copy(fixture("clip2.mkv"), os.path.join(folder, "a.mkv"))
        shutil.copy(fixture("corrupt.mkv"), os.path.join(folder, "b.mkv"))
        shutil.copy(fixture("clip2.mkv"), os.path.join(folder, "c.mkv"))
        # Started without stdin: descriptor 0 must still never become an X connection.
        with Player(folder, stdin_closed=True) as p:
            # a plays to its end, b cannot be opened, c starts on its own.
            p.wait_title(caption("c.mkv"), 40)
            _, _, width, _ = p.geometry()
            x = width - 150

            def row(n):
                p.click(x, FIRST_ROW_Y + (n - 1) * ROW_HEIGHT)
                time.sleep(0.3)
                self.assertIsNone(p.proc.poll(), "died after a click on row %d: %s" % (n, p.output()))

            row(3)
            row(1)
            for n in [2, 3, 2, 1, 2, 2, 3, 1, 2, 3, 3, 2, 1, 2, 3, 2, 1, 2, 2, 3]:
                row(n)
            # The fault struck within seconds of the clicks.
            wait_until(lambda: p.title() == caption("c.mkv"), 20, what="the last clicked row playing")
            time.sleep(3)
            self.assertIsNone(p.proc.poll(), p.output())
            self.assertEqual(p.stdin_target(), "/dev/null")
            status = self.close_by_escape(p)
        self.assert_clean_exit(p, status)

    def test_escape_during_playback_ends_with_status_0(self):
        for run in range(EXIT_RUNS):
            with self.subTest(run=run), Player(fixture("clip.mkv")) as p:
                p.wait_title(caption("clip.mkv"), 30)
                wait_until(lambda: picture_shown(p), 20, what="the picture")
                time.sleep(1)
                status = self.close_by_escape(p)
            self.assert_clean_exit(p, status)

    def test_start_in_fullscreen_plays_with_picture(self):
        config = ("[Window]\r\nLeft=100\r\nTop=100\r\nWidth=500\r\nHeight=400\r\n"
                  "SaveSize=1\r\nFullscreen=1\r\nFitSize=0\r\n")
        sw, sh = screen_size()
        with Player(fixture("clip.mkv"), config=config) as p:
            wait_until(lambda: p.geometry() == (0, 0, sw, sh), 20, what="the fullscreen window")
            wait_until(lambda: picture_shown(p), 20, what="the picture in fullscreen")
            p.key("Escape")
            wait_until(lambda: p.geometry()[2:] != (sw, sh), 10, what="the normal window")
            status = self.close_by_escape(p)
        self.assert_clean_exit(p, status)

    def test_saved_bounds_that_do_not_fit_give_a_window_on_the_screen(self):
        sw, sh = screen_size()
        cases = [
            ("huge", 0, 0, 100000, 100000),
            ("overflowing", 2147483647, 2147483647, 2147483647, 2147483647),
            ("negative", -2147483648, -2147483648, -300, -200),
            ("off the screen", -50000, 50000, 400, 300),
        ]
        for name, left, top, width, height in cases:
            config = ("[Window]\r\nLeft=%d\r\nTop=%d\r\nWidth=%d\r\nHeight=%d\r\nSaveSize=1\r\nFullscreen=0\r\n"
                      % (left, top, width, height))
            with self.subTest(name), Player(fixture("clip2.mkv"), config=config) as p:
                p.wait_title(caption("clip2.mkv"), 30)
                x, y, w, h = p.geometry()
                self.assertTrue(0 < w <= sw and 0 < h <= sh, (x, y, w, h))
                self.assertTrue(x < sw and y < sh and x + w > 0 and y + h > 0, (x, y, w, h))
                status = self.close_by_escape(p)
            self.assert_clean_exit(p, status)


if __name__ == "__main__":
    unittest.main()
