"""What the video area shows where there is no picture, on screen: the empty window's
hint with both outputs, the hint again over the output's window once it has been made
(libmpv's own, or the OpenGL surface; an item that cannot be opened), and a video that
takes the area back."""
import unittest

from harness import Player, TITLE, fixture, wait_until

STATUS = 21


def light_pixels(p):
    """Light grey pixels (the card's text) in the window's upper two thirds, where the
    video area is."""
    _, h, rows = p.grab()
    return sum(1 for y in range(20, h * 2 // 3, 2) for r, g, b in rows[y][10:-10:2]
               if r > 150 and abs(r - g) < 12 and abs(g - b) < 12)


def status_has_text(p):
    """Dark text in the status bar's left half."""
    w, h, rows = p.grab()
    return any(sum(px) < 3 * 120 for row in rows[h - STATUS + 4:h - 4] for px in row[4:w // 2])


def coloured_pixels(p):
    _, h, rows = p.grab()
    return sum(1 for y in range(20, h * 2 // 3, 4) for r, g, b in rows[y][10:-10:4]
               if max(r, g, b) - min(r, g, b) > 80)


class VideoCard(unittest.TestCase):
    def check_output(self, renderer):
        with Player(renderer) as p:
            p.window()
            wait_until(lambda: light_pixels(p) > 30, 20, what="the empty window's hint on screen (%s)" % renderer)
            p.close()
            self.assertEqual(p.wait_exit(), 0)
        with Player(renderer, "/nonexistent/gone.mkv") as p:
            p.window()
            # The empty window shows the hint before the open has even started: first the
            # failure's note in the status bar, then the hint over the output's window.
            wait_until(lambda: status_has_text(p), 30, what="the failure in the status bar (%s)" % renderer)
            wait_until(lambda: light_pixels(p) > 30, 20, what="the hint after a failure (%s)" % renderer)
            p.close()
            self.assertEqual(p.wait_exit(), 0)
        with Player(renderer, fixture("clip.mkv")) as p:
            p.wait_title("clip.mkv - " + TITLE)
            wait_until(lambda: coloured_pixels(p) > 40, 30, what="the video's picture, not the card (%s)" % renderer)
            p.close()
            self.assertEqual(p.wait_exit(), 0)

    def test_embedded_output(self):
        self.check_output("--renderer=embed")

    def test_opengl_output(self):
        self.check_output("--renderer=opengl")


if __name__ == "__main__":
    unittest.main()
