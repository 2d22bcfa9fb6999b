"""The real binary under X: the window opens empty or with a clip drawn inside it."""
import subprocess
import sys
import unittest

from harness import Player, TITLE, fixture, wait_until


class Startup(unittest.TestCase):
    def test_opens_without_arguments(self):
        with Player() as p:
            self.assertEqual(p.title(), TITLE)
            p.close()
            self.assertEqual(p.wait_exit(), 0)

    def test_clip_is_drawn_inside_the_window(self):
        with Player(fixture("clip.mkv")) as p:
            p.window()

            def video_visible():
                w, h, rows = p.grab()
                # The test picture is colourful; an empty panel is black.
                centre = rows[h // 2 - 60][w // 2]
                return sum(centre) > 60

            wait_until(video_visible, 20, what="video pixels in the window")
            # libmpv draws into our window: no second top-level window of ours.
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(p.proc.pid)],
                                 capture_output=True, text=True).stdout.split()
            names = [subprocess.run(["xdotool", "getwindowname", w], capture_output=True, text=True).stdout.strip()
                     for w in out]
            self.assertEqual([n for n in names if n and TITLE not in n], [])


if __name__ == "__main__":
    unittest.main()
