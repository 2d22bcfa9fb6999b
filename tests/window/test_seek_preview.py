"""Seek-bar preview in the real binary: resting the real pointer on the seek bar of a
paused item opens the preview window above it and keeps it open while the picture
comes in; the item stays where it was; leaving the bar closes it.

(The picture's colours are checked on the X server by test_seek_preview_real: here
the video output draws over other windows under Xvfb's software OpenGL.)"""
import time
import unittest

from harness import Player, TITLE, fixture, holds, park_pointer, wait_until, xdotool

PANEL = 87
STATUS = 21


class SeekPreview(unittest.TestCase):
    def popup(self, p):
        """(x, y, w, h) of the player's preview window while it is shown with a picture."""
        for wid in xdotool("search", "--onlyvisible", "--pid", p.proc.pid, check=False).split():
            out = xdotool("getwindowgeometry", "--shell", wid, check=False)
            vals = dict(line.split("=") for line in out.splitlines() if "=" in line)
            if vals and (vals["WIDTH"], vals["HEIGHT"]) == ("198", "130"):
                return int(vals["X"]), int(vals["Y"]), 198, 130
        return None

    def test_resting_on_the_bar_opens_the_preview_and_leaves_the_item_alone(self):
        park_pointer()
        p = Player(fixture("colours.mkv"))
        self.addCleanup(p.stop)
        p.wait_title("colours.mkv - " + TITLE)
        _, _, w, h = p.geometry()
        panel_top = h - STATUS - PANEL
        track_y = panel_top + 18

        def panel():
            _, _, rows = p.grab()
            return rows[panel_top:h - STATUS]

        # Paused once the panel stops changing (position label and fill).
        p.key("space")
        wait_until(lambda: (lambda a: time.sleep(1) or panel() == a)(panel()), 20, what="a steady panel")
        before = panel()

        # The track: the longest white run of its middle row.
        row = before[18]
        runs, start = [], None
        for x in range(w + 1):
            white = x < w and min(row[x]) > 250
            if white and start is None:
                start = x
            elif not white and start is not None:
                runs.append((start, x - 1))
                start = None
        left, right = max(runs, key=lambda r: r[1] - r[0])

        x = left + (right - left) * 3 // 4
        xdotool("mousemove", "--window", p.window(), x, track_y)
        px, py = [int(v) for v in xdotool("getmouselocation", "--shell").replace("=", "\n").split("\n")[1:4:2]]
        box = wait_until(lambda: self.popup(p), 30, what="the preview with its picture")
        # It stays open once the picture is in, above the pointer and centred on it.
        holds(lambda: self.popup(p) == box, 1, "the preview where it opened")
        bx, by, bw, bh = box
        self.assertLess(by + bh, py)
        self.assertLessEqual(abs(bx + bw // 2 - px), 2)

        # Another place on the bar: it follows the pointer.
        xdotool("mousemove", "--window", p.window(), left + (right - left) // 2, track_y)
        wait_until(lambda: (lambda b: b and b[0] < bx - 50)(self.popup(p)), 30, what="the preview to follow")

        # Off the bar: closed, and the item is where it was, still paused.
        xdotool("mousemove", "--window", p.window(), w // 2, panel_top // 2)
        wait_until(lambda: self.popup(p) is None, 10, what="the preview to close")
        self.assertEqual(panel(), before, "the control panel changed")


if __name__ == "__main__":
    unittest.main()
