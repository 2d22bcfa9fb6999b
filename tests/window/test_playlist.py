"""The real binary under X: a folder on the command line fills the playlist in name
order and plays through it by loop mode; the grid's menu saves what it shows."""
import os
import shutil
import tempfile
import time
import unittest

from harness import Player, TITLE, button_glyph, fixture, holds, park_pointer, wait_until, xdotool

PANEL = 87  # control panel height
STATUS = 21  # status bar height
FIRST_ROW_Y = 53  # centre of the grid's first row, below the menu bar and the header
ROW_HEIGHT = 30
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
        # Keys before the menu, or text before the dialog, go to the main window.
        p.wait_menus()
        xdotool("key", "Down", "Return")
        p.dialog("Save As")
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
            # Past the second's end (its play button back), and nothing comes after it.
            wait_until(lambda: self.play_glyph(p) == "play", 20, what="the second item to end")
            holds(lambda: p.title() == caption(SECOND), 2, "the caption of the last item")

            saved = self.save_playlist(p, os.path.join(self.tmp, "saved.cvl"))
            expected = ["**CVP Playlist**", os.path.join(self.folder, FIRST), os.path.join(self.folder, SECOND)]
            self.assertEqual(saved, ("\r\n".join(expected) + "\r\n").encode("utf-8"))

    def panel_button(self, p, left):
        """The 32 px square of a control panel button, left px from the window's left."""
        _, height, rows = p.grab()
        top = height - STATUS - PANEL + 40
        return [row[left:left + 32] for row in rows[top:top + 32]]

    def rows_shown(self, p, count):
        """Whether the grid shows that many rows: text in each row after the first (the
        first is the playing row, drawn highlighted)."""
        _, _, rows = p.grab()
        width = len(rows[0])
        return all(any(sum(px) < 3 * 120 for row in rows[y - 8:y + 8] for px in row[width - 280:width - 20])
                   for y in range(FIRST_ROW_Y + ROW_HEIGHT, FIRST_ROW_Y + count * ROW_HEIGHT, ROW_HEIGHT))

    def play_glyph(self, p):
        return button_glyph(self.panel_button(p, 12))

    def loop_mode(self, p):
        """The loop button's mode by its image: 0 has a red cross, 1 a "1" between its
        arrows, 2 the arrows alone; None while it is not drawn."""
        _, _, width, _ = p.geometry()
        block = self.panel_button(p, width - 120)
        if any(r > 180 and g < 90 and b < 90 for row in block for r, g, b in row):
            return 0
        if sum(sum(px) < 300 for row in block for px in row) < 50:
            return None
        return 1 if any(sum(px) < 300 for row in block[12:19] for px in row[13:19]) else 2

    def test_mode_2_starts_the_first_after_the_last(self):
        with Player(self.folder) as p:
            p.wait_title(caption(FIRST), 20)
            wait_until(lambda: self.loop_mode(p) == 0, 10, what="the loop button")
            _, _, width, height = p.geometry()
            button = (width - 120 + 16, height - STATUS - PANEL + 40 + 16)
            # Each click is seen to land before the next: two quick ones would be a double click.
            for mode in (1, 2):
                p.click(*button)
                park_pointer()  # no hover look, no tooltip over the image
                wait_until(lambda: self.loop_mode(p) == mode, 10, what="loop mode %d on the button" % mode)
            self.titles_until(p, caption(SECOND), 20)
            self.titles_until(p, caption(FIRST), 20)

    def test_dragged_row_moves_the_item(self):
        shutil.copy(fixture("clip2.mkv"), os.path.join(self.folder, "c-third.mkv"))
        with Player(self.folder) as p:
            p.wait_title(caption(FIRST), 20)
            wait_until(lambda: self.rows_shown(p, 3), 10, what="three rows in the grid")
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
