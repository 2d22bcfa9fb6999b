"""Everyday input on the real binary with real libmpv: a double click goes fullscreen
and leaves playback running, a drag along the seek bar seeks through the drag, and
Left/Right/Up/Down/M seek, change the volume and mute."""
import time
import unittest

from harness import Player, TITLE, button_glyph, holds, screen_size, wait_steady, wait_until, xdotool
from longclip import long_clip

PANEL = 87
STATUS = 21


def region(p, x, y, w, h):
    _, _, rows = p.grab()
    return [row[x:x + w] for row in rows[y:y + h]]


class Everyday(unittest.TestCase):
    def start(self):
        p = Player(long_clip())
        self.addCleanup(p.stop)
        p.wait_title("long.mkv - " + TITLE)
        _, _, w, h = p.geometry()
        self.width, self.height = w, h
        self.panel_top = h - STATUS - PANEL
        return p

    def label(self, p, top=None):
        return region(p, 12, (self.panel_top if top is None else top) + 8, 80, 20)

    def play_button(self, p, top=None):
        return region(p, 12, (self.panel_top if top is None else top) + 40, 32, 32)

    def glyph(self, p, top=None):
        """"pause" while it plays, "play" once paused; None where no button is drawn."""
        return button_glyph(self.play_button(p, top))

    def pause(self, p):
        wait_until(lambda: self.glyph(p) == "pause", 20, what="the pause button: playing")
        p.key("space")
        wait_until(lambda: self.glyph(p) == "play", 10, what="the play button after Space")
        wait_steady(lambda: self.label(p), 1.2, 15, what="the position to stand still")

    def fill_edge(self, p):
        """Right edge of the seek bar's fill: the last dark pixel in the track's middle row,
        away from the track's own border."""
        _, _, rows = p.grab()
        row = rows[self.panel_top + 18]
        lo, hi = self.width // 6, self.width - self.width // 6
        dark = [x for x in range(lo, hi) if sum(row[x]) < 3 * 230]
        return dark[-1] if dark else lo

    def volume_fill(self, p):
        """Width of the volume slider's coloured fill along its bottom row."""
        _, _, rows = p.grab()
        row = rows[self.panel_top + 44 + 22]
        left = self.width - 288
        return sum(1 for x in range(left, left + 80) if row[x][2] > row[x][0] + 40)

    def test_double_click_goes_fullscreen_and_keeps_playing(self):
        p = self.start()
        label = self.label(p)
        wait_until(lambda: self.label(p) != label, 10, what="playback to run")
        wait_until(lambda: self.glyph(p) == "pause", 10, what="the pause button while it plays")
        sw, sh = screen_size()
        p.activate()
        p.point_at(self.width // 2, 100)
        xdotool("click", "--repeat", 2, "--delay", 80, 1)
        wait_until(lambda: p.geometry() == (0, 0, sw, sh), 10, what="fullscreen after a double click")
        # The panel slides in at the bottom edge and shows the pause button: still playing,
        # also past the double-click interval, when a click left waiting would pause.
        xdotool("mousemove", sw // 2, sh - 3)
        top = sh - PANEL
        wait_until(lambda: self.glyph(p, top) == "pause", 10, what="the pause button in fullscreen")
        holds(lambda: self.glyph(p, top) == "pause", 1.0, "the pause button after the double click")
        label = self.label(p, top)
        wait_until(lambda: self.label(p, top) != label, 10, what="the position to advance in fullscreen")

        # A single click still pauses, once the double-click interval has passed. The
        # panel slides away and back meanwhile: only the play button itself says paused.
        xdotool("mousemove", sw // 2, sh // 3)
        xdotool("click", 1)
        xdotool("mousemove", sw // 2, sh - 3)
        wait_until(lambda: self.glyph(p, top) == "play", 10, what="a single click to pause")

    def test_drag_along_the_seek_bar_seeks_through_the_drag(self):
        p = self.start()
        self.pause(p)  # paused: only the drag moves the picture and the bar
        y = self.panel_top + 18
        # The test picture's moving parts: its frame counter and the colour band below it.
        video = lambda: region(p, self.width // 6, 120, self.width * 2 // 3, self.panel_top - 130)
        p.activate()
        p.point_at(self.width // 4, y)
        xdotool("mousedown", 1)
        try:
            labels, pictures = [], [video()]
            for step in range(1, 5):
                x = self.width // 4 + step * (self.width // 8)
                xdotool("mousemove", "--window", p.window(), min(x, self.width - 80), y)
                time.sleep(0.2)
                # Still held: the label follows the pointer and libmpv shows the new place.
                lab = wait_until(lambda: (lambda l: l if not labels or l != labels[-1] else None)(self.label(p)), 15,
                                 what="the position label to follow step %d" % step)
                labels.append(lab)
                pic = wait_until(lambda: (lambda v: v if v != pictures[-1] else None)(video()), 15,
                                 what="the picture to follow step %d" % step)
                pictures.append(pic)
        finally:
            xdotool("mouseup", 1)
        end = min(self.width // 4 + 4 * (self.width // 8), self.width - 80)
        wait_until(lambda: abs(self.fill_edge(p) - end) <= 6, 10, what="the fill at the release point")
        holds(lambda: abs(self.fill_edge(p) - end) <= 6, 1.0, "the bar where the drag ended")

    def test_arrow_keys_seek_and_change_the_volume_and_m_mutes(self):
        p = self.start()
        self.pause(p)
        # 5 s of the 120 s clip along the bar; measured between jumps, whatever the bar's ends.
        step = (self.width - 140) * 5 / 120
        for _ in range(3):
            p.key("Right")
        wait_until(lambda: self.fill_edge(p) > self.width // 6, 15, what="three jumps forward")
        first = wait_steady(lambda: self.fill_edge(p), 1.0, 15, what="the fill after three jumps")
        p.key("Right")
        p.key("Right")
        wait_until(lambda: self.fill_edge(p) >= first + 2 * step - 4, 15, what="two more jumps forward")
        after = wait_steady(lambda: self.fill_edge(p), 1.0, 15, what="the fill after two more jumps")
        p.key("Left")
        wait_until(lambda: abs(self.fill_edge(p) - (after - step)) <= 4, 15, what="a jump back")

        base = self.volume_fill(p)  # 70 % of the 80 px slider, less its pointed tip
        self.assertGreater(base, 40)
        p.key("Up")
        wait_until(lambda: self.volume_fill(p) >= base + 3, 10, what="the volume up")
        p.key("Down")
        p.key("Down")
        wait_until(lambda: self.volume_fill(p) <= base - 3, 10, what="the volume down")
        lowered = self.volume_fill(p)
        sound = region(p, self.width - 200, self.panel_top + 40, 32, 32)
        p.key("m")
        wait_until(lambda: self.volume_fill(p) == 0, 10, what="mute")
        self.assertNotEqual(region(p, self.width - 200, self.panel_top + 40, 32, 32), sound)
        p.key("m")
        wait_until(lambda: self.volume_fill(p) == lowered, 10, what="unmute to the volume before")


if __name__ == "__main__":
    unittest.main()
