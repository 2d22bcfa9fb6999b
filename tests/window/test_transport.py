"""Transport controls of the real binary with real libmpv: Space and a click on the
video toggle playback, a click on the seek bar seeks, an idle pointer is parked."""
import unittest

from harness import Player, TITLE, button_glyph, holds, wait_steady, wait_until, xdotool
from longclip import long_clip

PANEL = 87
STATUS = 21


def region(p, x, y, w, h):
    _, _, rows = p.grab()
    return [row[x:x + w] for row in rows[y:y + h]]


def picture_drawn(p):
    """The test picture in the middle of the video area (an empty one is black)."""
    w, h, rows = p.grab()
    return sum(rows[(h - STATUS - PANEL) // 2][w // 2]) > 60


class Transport(unittest.TestCase):
    def start(self):
        p = Player(long_clip())
        self.addCleanup(p.stop)
        p.wait_title("long.mkv - " + TITLE)
        _, _, w, h = p.settled_after_picture(picture_drawn)
        self.panel_top = h - STATUS - PANEL
        self.width = w
        return p

    def play_button(self, p):
        return region(p, 12, self.panel_top + 40, 32, 32)

    def position_label(self, p):
        # Wide enough for the seconds whatever the font.
        return region(p, 12, self.panel_top + 8, 80, 20)

    def wait_changes(self, p, read, before, what):
        return wait_until(lambda: read(p) != before, 10, what=what)

    def assert_steady(self, p, read, what):
        first = read(p)
        holds(lambda: read(p) == first, 1.5, what)

    def pause(self, p):
        """Space, then the play button's triangle and a position that stands still."""
        wait_until(lambda: button_glyph(self.play_button(p)) == "pause", 20, what="the pause button: playing")
        p.key("space")
        wait_until(lambda: button_glyph(self.play_button(p)) == "play", 10, what="the play button after Space")
        return wait_steady(lambda: self.position_label(p), 1.2, 15, what="the position to stand still")

    def test_go_to_time_and_quit_by_key(self):
        p = self.start()
        label = self.position_label(p)
        self.wait_changes(p, self.position_label, label, "the position to advance")
        before = self.pause(p)  # paused, so the label holds what the seek shows

        p.key("ctrl+g")
        dialog = p.dialog("Go to time")
        # Text that is no time: the dialog stays, and nothing moves.
        xdotool("key", "--clearmodifiers", "ctrl+a")
        xdotool("type", "soon")
        xdotool("key", "Return")
        holds(lambda: p.windows_named("Go to time") == [dialog] and self.position_label(p) == before, 1,
              "the dialog open and the position still, after text that is no time")

        p.focus(dialog, "the Go to time dialog")
        xdotool("key", "--clearmodifiers", "ctrl+a")
        xdotool("type", "1:00")
        xdotool("key", "Return")
        wait_until(lambda: not p.windows_named("Go to time"), 10, what="the dialog to close")
        self.wait_changes(p, self.position_label, before, "the position label at the new time")

        # Ctrl+Q ends the program as File > Exit does.
        p.key("ctrl+q")
        self.assertEqual(p.wait_exit(), 0)

    def test_space_and_video_click_toggle_playback(self):
        p = self.start()
        # Playing: the position label moves on.
        label = self.position_label(p)
        self.wait_changes(p, self.position_label, label, "the position to advance")
        wait_until(lambda: button_glyph(self.play_button(p)) == "pause", 10, what="the pause button: playing")

        p.key("space")
        wait_until(lambda: button_glyph(self.play_button(p)) == "play", 10, what="the play button")
        self.assert_steady(p, self.position_label, "position while paused")

        p.key("space")
        wait_until(lambda: button_glyph(self.play_button(p)) == "pause", 10, what="the pause button again")
        label = self.position_label(p)
        self.wait_changes(p, self.position_label, label, "the position to advance again")

        # A click on the video reaches the window through libmpv's own window.
        _, _, w, h = p.geometry()
        p.click(w // 2, self.panel_top // 2)
        wait_until(lambda: button_glyph(self.play_button(p)) == "play", 10, what="a click on the video to pause")
        self.assert_steady(p, self.position_label, "position after the click")

    def fill_edge(self, p):
        """Right edge of the seek bar's fill: the last non-white pixel in the track's middle row."""
        _, _, rows = p.grab()
        row = rows[self.panel_top + 18]
        lo, hi = self.width // 4, 3 * self.width // 4
        dark = [x for x in range(lo, hi) if sum(row[x]) < 3 * 230]
        return dark[-1] if dark else lo

    def test_click_on_the_middle_of_the_seek_bar_seeks_to_half(self):
        p = self.start()
        self.pause(p)  # paused: only the seek moves the bar
        self.assertLess(self.fill_edge(p), self.width // 4 + 5)
        p.click(self.width // 2, self.panel_top + 18)
        edge = wait_until(lambda: (lambda e: e if e > self.width // 4 + 5 else None)(self.fill_edge(p)), 10,
                          what="the fill to follow the seek")
        self.assertLessEqual(abs(edge - self.width // 2), 6)

    def test_idle_pointer_is_parked_and_comes_back(self):
        p = self.start()
        p.activate()
        xdotool("mousemove", "--window", p.window(), 300, 150)
        home = xdotool("getmouselocation", "--shell")
        hx, hy = [int(dict(l.split("=") for l in home.splitlines())[k]) for k in ("X", "Y")]
        sw = int(xdotool("getdisplaygeometry").split()[0])

        def pointer():
            vals = dict(l.split("=") for l in xdotool("getmouselocation", "--shell").splitlines())
            return int(vals["X"]), int(vals["Y"])

        wait_until(lambda: pointer()[0] >= sw - 1, 15, what="the pointer parked at the right edge")
        # The user moves the mouse: at the next position update it returns to its place.
        xdotool("mousemove", 40, 40)
        wait_until(lambda: pointer() == (hx, hy), 10, what="the pointer back at %d,%d" % (hx, hy))


if __name__ == "__main__":
    unittest.main()
