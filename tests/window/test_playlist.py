"""The real binary under X: a folder on the command line fills the playlist in name
order and plays through it by loop mode; the grid's menu saves what it shows."""
import os
import shutil
import tempfile
import time
import unittest

from harness import Player, TITLE, fixture, wait_until, xdotool

PANEL = 87  # control panel height
STATUS = 21  # status bar height
FIRST = "a-first.mkv"
# Byte order would put this name first; name order does not.
SECOND = "B-second.mkv"


def caption(name):
    return "%s - %s" % (name, TITLE)


class PlaylistWindow(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="corvena-playlist-")
        self.folder = os.path.join(self.tmp, "clips")
        os.mkdir(self.folder)
        # Made second-first, so the directory's own order is not name order either.
        for name in (SECOND, FIRST):
            shutil.copy(fixture("clip2.mkv"), os.path.join(self.folder, name))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def titles_until(self, p, last, timeout):
        """Every caption shown until last appears, in order."""
        seen = []
        deadline = time.monotonic() + timeout
        while not seen or seen[-1] != last:
            if time.monotonic() > deadline:
                raise AssertionError("no caption %r; saw %r" % (last, seen))
            title = p.title()
            if not seen or seen[-1] != title:
                seen.append(title)
            time.sleep(0.1)
        return seen

    def save_playlist(self, p, path):
        """Right-click the grid, "Save Playlist", type the name into the save dialog."""
        _, _, width, _ = p.geometry()
        p.click(width - 150, 60, button=3)
        time.sleep(0.5)
        xdotool("key", "Down", "Return")
        time.sleep(1.0)  # the file dialog opens and takes the keyboard
        xdotool("type", "--delay", "20", path)
        xdotool("key", "Return")
        wait_until(lambda: os.path.exists(path), 15, what="the saved playlist " + path)
        with open(path, "rb") as f:
            return f.read()

    def test_folder_fills_the_grid_in_name_order_and_mode_0_stops_after_the_last(self):
        with Player(self.folder) as p:
            # The folder's first item plays, and the caption follows it; at its end the
            # second (not the first again), then nothing more.
            seen = self.titles_until(p, caption(SECOND), 30)
            self.assertEqual(seen[-2:], [caption(FIRST), caption(SECOND)])
            time.sleep(4)
            self.assertEqual(p.title(), caption(SECOND))

            saved = self.save_playlist(p, os.path.join(self.tmp, "saved.cvl"))
            expected = ["**CVP Playlist**", os.path.join(self.folder, FIRST), os.path.join(self.folder, SECOND)]
            self.assertEqual(saved, ("\r\n".join(expected) + "\r\n").encode("utf-8"))

    def loop_button(self, p):
        """Centre of the loop button, found by the red cross of its "Don't loop" image
        in the control panel's row of buttons; None when no cross is shown."""
        _, height, rows = p.grab()
        top = height - STATUS - PANEL + 40
        xs = [x for y in range(top, top + 32) for x, (r, g, b) in enumerate(rows[y]) if r > 180 and g < 90 and b < 90]
        return (sum(xs) // len(xs), top + 16) if xs else None

    def test_mode_2_starts_the_first_after_the_last(self):
        with Player(self.folder) as p:
            p.wait_title(caption(FIRST), 20)
            button = wait_until(lambda: self.loop_button(p), 10, what="the loop button")
            p.click(*button)
            time.sleep(0.3)
            p.click(*button)
            wait_until(lambda: self.loop_button(p) is None, 5, what="the loop button to leave mode 0")
            self.titles_until(p, caption(SECOND), 20)
            self.titles_until(p, caption(FIRST), 20)

    def test_dragged_row_moves_the_item(self):
        shutil.copy(fixture("clip2.mkv"), os.path.join(self.folder, "c-third.mkv"))
        with Player(self.folder) as p:
            p.wait_title(caption(FIRST), 20)
            time.sleep(0.5)
            _, _, width, _ = p.geometry()
            p.activate()
            # The first row, just below the header, to the empty space below the last row.
            x = width - 150
            p.point_at(x, 60)
            xdotool("mousedown", 1)
            for y in range(60, 300, 10):
                xdotool("mousemove", "--window", p.window(), x, y)
                time.sleep(0.03)
            time.sleep(0.3)
            xdotool("mouseup", 1)
            time.sleep(0.5)
            saved = self.save_playlist(p, os.path.join(self.tmp, "moved.cvl"))
            names = [SECOND, "c-third.mkv", FIRST]
            expected = ["**CVP Playlist**"] + [os.path.join(self.folder, n) for n in names]
            self.assertEqual(saved, ("\r\n".join(expected) + "\r\n").encode("utf-8"))


if __name__ == "__main__":
    unittest.main()
