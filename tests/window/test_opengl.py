"""The real binary with --renderer=opengl: libmpv draws through its render API into
the window's OpenGL surface (Mesa's software OpenGL under Xvfb), and keys and
clicks over the video reach the window as in embedding."""
import unittest

from harness import Player, TITLE, screen_size, wait_until, xdotool
from longclip import long_clip


def colourful(rows, x, y):
    r, g, b = rows[y][x]
    return max(r, g, b) - min(r, g, b) > 80


def shows_picture(p, w, h):
    _, _, rows = p.grab()
    # testsrc's bars and gradient: many saturated pixels across the video.
    return sum(colourful(rows, x, y) for y in range(60, h - 140, 20) for x in range(10, w - 10, 20)) > 40


class OpenGLOutput(unittest.TestCase):
    def test_picture_and_keys_over_the_video(self):
        with Player("--renderer=opengl", long_clip()) as p:
            p.wait_title("long.mkv - " + TITLE)
            _, _, w, h = p.geometry()

            def picture():
                return shows_picture(p, w, h)

            wait_until(picture, 30, what="the clip's colours in the window")

            sw, sh = screen_size()
            p.activate()
            p.point_at(w // 2, 100)
            xdotool("key", "f")
            wait_until(lambda: p.geometry() == (0, 0, sw, sh), 10, what="fullscreen by key over the video")
            xdotool("key", "Escape")
            wait_until(lambda: p.geometry()[2:] == (w, h), 10, what="the normal window by Escape")
            wait_until(picture, 30, what="the picture after leaving fullscreen")

            p.close()
            self.assertEqual(p.wait_exit(), 0)

    def test_clicks_over_the_video_reach_the_window(self):
        with Player("--renderer=opengl", long_clip()) as p:
            p.wait_title("long.mkv - " + TITLE)
            _, _, w, h = p.geometry()
            # The OpenGL surface is there once it draws.
            wait_until(lambda: shows_picture(p, w, h), 30, what="the clip's colours in the window")
            sw, sh = screen_size()
            p.activate()
            p.point_at(w // 2, 100)
            xdotool("click", "--repeat", 2, "--delay", 80, 1)
            wait_until(lambda: p.geometry() == (0, 0, sw, sh), 30, what="fullscreen after a double click")
            xdotool("mousemove", sw // 2, sh // 3)
            xdotool("click", "--repeat", 2, "--delay", 80, 1)
            wait_until(lambda: p.geometry()[2:] == (w, h), 30, what="the normal window after a double click")
            p.close()
            self.assertEqual(p.wait_exit(), 0)

    def test_unknown_renderer_is_reported_and_the_item_still_opens(self):
        # No item: a closing embedded libmpv output crashes in Mesa under Xvfb (not this option's doing).
        with Player("--renderer=vulkan") as p:
            p.wait_title(TITLE)
            self.assertIn('Unknown video output "vulkan"', p.output())
            p.close()
            self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
