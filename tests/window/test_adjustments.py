"""Playback adjustments in the real binary with real libmpv, driven by keys and menus:
rotation and aspect ratio change the picture, the A-B loop holds playback between its
points, delays and rotation come back with the item in the next run, N and P walk the
playlist, and F1 lists the keys."""
import json
import os
import shutil
import subprocess
import unittest

from harness import Player, TITLE, run_folder, wait_until, xdotool
from longclip import long_clip

PANEL = 87
STATUS = 21


def two_colour_clip():
    """16:9, red on the left half and blue on the right, so a turn and a shape both show."""
    folder = run_folder("corvena-halves-")
    path = os.path.join(folder, "halves.mkv")
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", "color=c=red:size=160x180:rate=10:duration=60",
                    "-f", "lavfi", "-i", "color=c=blue:size=160x180:rate=10:duration=60",
                    "-filter_complex", "[0][1]hstack", "-c:v", "mpeg4", "-q:v", "2", path],
                   check=True, timeout=120)
    return path


def colour(px):
    r, g, b = px
    if r > 150 and g < 90 and b < 90:
        return "red"
    if b > 150 and r < 90 and g < 90:
        return "blue"
    if r < 40 and g < 40 and b < 40:
        return "black"
    return "other"


class Adjustments(unittest.TestCase):
    def start(self, *args, folder=None, title=None):
        p = Player(*args, folder=folder)
        self.addCleanup(p.stop)
        if title:
            p.wait_title(title + " - " + TITLE, 30)
        _, _, self.width, h = p.geometry()
        self.panel_top = h - STATUS - PANEL
        return p

    def video_top(self, p):
        """First row below the menu bar: the first row, from the top, that is not the bar's."""
        _, _, rows = p.grab()
        x = self.width // 2
        y = 0
        while y < self.panel_top and colour(rows[y][x]) == "other":
            y += 1
        return y

    def at(self, p, x, y):
        _, _, rows = p.grab()
        return colour(rows[y][x])

    def state(self, p):
        try:
            with open(os.path.join(p.dir, "state.json"), encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def resume_entry(self, p):
        entries = self.state(p).get("resume", [])
        return entries[0] if entries else {}

    def time_label(self, p):
        _, _, rows = p.grab()
        return [row[12:92] for row in rows[self.panel_top + 8:self.panel_top + 28]]

    def wait_playing(self, p):
        """The item has loaded and plays: its position moves."""
        first = self.time_label(p)
        wait_until(lambda: self.time_label(p) != first, 20, what="the position to move")

    def seek_bar(self, p):
        """(fill edge, loop marks) along the seek bar's middle row: the last pixel of the
        grey fill, and the left edges of the blue A and B marks."""
        _, _, rows = p.grab()
        row = rows[self.panel_top + 18]
        lo, hi = self.width // 6, self.width - self.width // 6
        grey = [x for x in range(lo, hi) if sum(row[x]) < 3 * 230 and max(row[x]) - min(row[x]) < 10]
        marks = [x for x in range(lo, hi) if row[x][2] > row[x][0] + 60 and row[x - 1][2] <= row[x - 1][0] + 60]
        return (grey[-1] if grey else lo), marks

    def seek_to_middle(self, p):
        p.click(self.width // 2, self.panel_top + 18)
        wait_until(lambda: abs(self.seek_bar(p)[0] - self.width // 2) <= 8, 15, what="the fill at the middle")

    def test_rotation_and_aspect_ratio_change_the_picture(self):
        p = self.start(two_colour_clip(), title="halves.mkv")
        top = wait_until(lambda: self.video_top(p) if self.at(p, self.width // 4 + 20, self.panel_top // 2) == "red"
                         else None, 20, what="the red half on the left")
        mid = (top + self.panel_top) // 2
        left, right = self.width // 2 - 40, self.width // 2 + 40
        self.assertEqual(self.at(p, right, mid), "blue")

        # R turns a quarter clockwise: the left half is on top now.
        p.key("r")
        wait_until(lambda: self.at(p, self.width // 2, mid - 30) == "red" and self.at(p, self.width // 2, mid + 30) == "blue",
                   10, what="red above blue after a quarter turn")
        for _ in range(3):
            p.key("r")
        wait_until(lambda: self.at(p, left, mid) == "red" and self.at(p, right, mid) == "blue", 10,
                   what="the picture upright again after four quarter turns")

        # Video > Aspect ratio > 2.35:1 by keyboard: a wider shape leaves bands above and below.
        near_top = top + 6
        self.assertEqual(self.at(p, left, near_top), "red")
        p.key("alt+v")
        p.wait_menus(1)
        xdotool("key", "a")
        p.wait_menus(2)
        for _ in range(4):
            xdotool("key", "Down")
        xdotool("key", "Return")
        wait_until(lambda: self.at(p, left, near_top) == "black", 10, what="a band above the 2.35:1 picture")
        self.assertEqual(self.at(p, left, mid), "red")

    def test_ab_loop_holds_playback_between_its_points(self):
        clip = long_clip()
        p = self.start(clip, title="long.mkv")
        self.wait_playing(p)
        self.seek_to_middle(p)  # about 60 s
        p.key("l")  # A
        a = wait_until(lambda: (lambda m: m[0] if len(m) == 1 else None)(self.seek_bar(p)[1]), 10,
                       what="the A mark on the seek bar")
        # About two seconds on (the bar is some 4 px a second).
        wait_until(lambda: self.seek_bar(p)[0] >= a + 8, 15, what="playback two seconds past A")
        p.key("l")  # B: playback goes back to A
        b = wait_until(lambda: (lambda m: m[1] if len(m) == 2 else None)(self.seek_bar(p)[1]), 10,
                       what="the B mark on the seek bar")
        # Playing forward the fill only grows: each time it shrinks, playback went back to
        # A. Twice, and never past B: the loop holds, and playback has not merely stopped.
        seen = {"last": None, "back": 0}

        def went_back_twice():
            edge = self.seek_bar(p)[0]
            self.assertLessEqual(edge, b + 6, "playback left the loop")
            if seen["last"] is not None and edge < seen["last"]:
                seen["back"] += 1
            seen["last"] = edge
            return seen["back"] >= 2
        wait_until(went_back_twice, 20, what="playback to go back to A twice")
        p.close()
        self.assertEqual(p.wait_exit(), 0)
        position = self.resume_entry(p).get("position", 0)
        # Without the loop it would be some 8 s past A.
        self.assertTrue(55000 <= position <= 65500, "position %d is not inside the loop" % position)

    def test_delays_and_rotation_come_back_with_the_item(self):
        clip = long_clip()
        p = self.start(clip, title="long.mkv")
        self.wait_playing(p)
        self.seek_to_middle(p)
        p.key("x")
        p.key("x")
        p.key("ctrl+minus")
        p.key("r")
        p.close()
        self.assertEqual(p.wait_exit(), 0)
        memory = self.resume_entry(p).get("memory", {})
        self.assertEqual((memory.get("subtitleDelay"), memory.get("audioDelay"), memory.get("rotation")), (200, -100, 90),
                         json.dumps(self.state(p)))

        # The next run opens the item where it was, turned as it was; kept again at its close.
        q = self.start(clip, folder=p.dir, title="long.mkv")
        self.wait_playing(q)
        q.close()
        self.assertEqual(q.wait_exit(), 0)
        memory = self.resume_entry(q).get("memory", {})
        self.assertEqual((memory.get("subtitleDelay"), memory.get("audioDelay"), memory.get("rotation")), (200, -100, 90),
                         json.dumps(self.state(q)))

    def test_next_and_previous_keys_and_the_key_list(self):
        folder = run_folder("corvena-two-")
        for name in ("one.mkv", "two.mkv"):
            shutil.copy(long_clip(), os.path.join(folder, name))
        p = self.start(folder, title="one.mkv")
        p.key("n")
        p.wait_title("two.mkv - " + TITLE, 20)
        p.key("p")
        p.wait_title("one.mkv - " + TITLE, 20)

        p.key("F1")

        def key_list():
            for wid in xdotool("search", "--onlyvisible", "--pid", p.proc.pid, check=False).split():
                if xdotool("getwindowname", wid, check=False) == "Keyboard shortcuts":
                    return wid
            return None
        wait_until(key_list, 10, what="the Keyboard shortcuts window")


if __name__ == "__main__":
    unittest.main()
