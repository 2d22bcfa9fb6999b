"""Window modes of the real binary under a window manager: fullscreen by key and by
double click, the control panel sliding in at the bottom, Escape."""
import subprocess
import time
import unittest

from harness import Player, TITLE, fixture, park_pointer, screen_size, wait_steady, wait_until, xdotool
from longclip import long_clip


def wm_state(p):
    out = subprocess.run(["xprop", "-id", str(p.window()), "_NET_WM_STATE"], capture_output=True, text=True).stdout
    return out.split("=", 1)[1] if "=" in out else ""


class Fullscreen(unittest.TestCase):
    def test_f_covers_the_screen_and_escape_restores_the_window_exactly(self):
        park_pointer()
        with Player() as p:
            p.window()
            before = p.settled_geometry()
            pixels_before = wait_steady(lambda: p.grab()[2], 1.0, 15, what="the window drawn")

            p.key("f")
            wait_until(lambda: p.geometry() == (0, 0) + screen_size(), 10, what="fullscreen geometry")
            state = wm_state(p)
            self.assertIn("_NET_WM_STATE_FULLSCREEN", state)
            self.assertIn("_NET_WM_STATE_ABOVE", state)

            p.key("Escape")
            wait_until(lambda: p.geometry() == before, 10, what="the previous geometry %r" % (before,))
            self.assertNotIn("_NET_WM_STATE_ABOVE", wm_state(p))
            self.assertNotIn("_NET_WM_STATE_FULLSCREEN", wm_state(p))
            # Menu, control panel and status bar are back where they were, pixel for pixel.
            wait_until(lambda: p.grab()[2] == pixels_before, 10, what="the window drawn as before")
            # Escape only left fullscreen.
            self.assertIsNone(p.proc.poll())

    def test_the_f_key_works_on_a_cyrillic_layout(self):
        # The key code of F makes "а" on this layout; the table means the key.
        query = subprocess.run(["setxkbmap", "-query"], capture_output=True, text=True, check=True, timeout=30).stdout
        layout = dict(l.split(":", 1) for l in query.splitlines() if ":" in l).get("layout", "us").strip()
        subprocess.run(["setxkbmap", "ru"], check=True, timeout=30)
        try:
            with Player() as p:
                p.window()
                before = p.settled_geometry()
                p.key("Cyrillic_a")
                wait_until(lambda: p.geometry() == (0, 0) + screen_size(), 10, what="fullscreen geometry")
                p.key("Cyrillic_a")
                wait_until(lambda: p.geometry() == before, 10, what="the previous geometry %r" % (before,))
        finally:
            subprocess.run(["setxkbmap", layout], check=True, timeout=30)

    def test_escape_in_the_normal_window_ends_the_program(self):
        with Player() as p:
            p.window()
            p.key("Escape")
            self.assertEqual(p.wait_exit(), 0)

    def test_double_click_on_the_video_and_the_sliding_panel(self):
        with Player(long_clip()) as p:
            p.wait_title("long.mkv - " + TITLE)
            sw, sh = screen_size()
            _, _, w, h = p.geometry()
            p.activate()
            # The double click reaches the window through libmpv's own window.
            p.point_at(w // 2, 100)
            xdotool("click", "--repeat", 2, "--delay", 80, 1)
            wait_until(lambda: p.geometry() == (0, 0, sw, sh), 10, what="fullscreen after a double click")

            def panel_shown():
                # The bottom-left corner is the panel's grey, or the video's black border.
                _, _, rows = p.grab()
                return sum(rows[sh - 5][5]) > 300

            time.sleep(0.5)
            xdotool("mousemove", sw // 2, sh // 2)
            wait_until(lambda: not panel_shown(), 10, what="the panel hidden over the video")
            xdotool("mousemove", sw // 2, sh - 3)
            wait_until(panel_shown, 10, what="the panel at the bottom edge")
            xdotool("mousemove", sw // 2, sh // 3)
            wait_until(lambda: not panel_shown(), 10, what="the panel gone again")

            xdotool("mousemove", w // 2, sh // 3)
            xdotool("click", "--repeat", 2, "--delay", 80, 1)
            wait_until(lambda: p.geometry()[2:] == (w, h), 10, what="the normal window after a second double click")
            # The video panel now has the focus; keys still reach the window.
            xdotool("key", "f")
            wait_until(lambda: p.geometry() == (0, 0, sw, sh), 10, what="fullscreen by key over the video")
            xdotool("key", "Escape")
            wait_until(lambda: p.geometry()[2:] == (w, h), 10, what="the normal window by Escape")


if __name__ == "__main__":
    unittest.main()
