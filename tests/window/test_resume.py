"""Resume, recent items and chapters in the real binary with real libmpv: an item
closed in the middle, or killed while it plays, goes on from there in the next run;
File > Recent survives a restart; Page Down jumps to the next chapter; a damaged
state file is set aside and the program plays."""
import json
import os
import signal
import time
import unittest

from harness import Player, TITLE, fixture, holds, is_managed, wait_until, xdotool
from longclip import long_clip

PANEL = 87
STATUS = 21


class Resume(unittest.TestCase):
    def start(self, *args, folder=None, files=None, title=None):
        p = Player(*args, folder=folder, files=files)
        self.addCleanup(p.stop)
        if title:
            p.wait_title(title + " - " + TITLE, 30)
        _, _, self.width, h = p.geometry()
        self.panel_top = h - STATUS - PANEL
        return p

    def state(self, p):
        try:
            with open(os.path.join(p.dir, "state.json"), encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def saved_point(self, p, item, at_least):
        """The item's resume point in the state file when it is at least that far (ms)."""
        points = [e.get("position", 0) for e in self.state(p).get("resume", []) if e.get("item") == item]
        return points[0] if points and points[0] >= at_least else None

    def track_row(self, p):
        _, _, rows = p.grab()
        return [sum(px) < 3 * 230 for px in rows[self.panel_top + 18]]

    def fill_edge(self, p):
        """Right edge of the seek bar's fill: the end of the dark run through the bar's first quarter."""
        row = self.track_row(p)
        x = self.width // 4
        if not row[x]:
            return x
        while x + 1 < self.width and row[x + 1]:
            x += 1
        return x

    def status_has_text(self, p):
        _, h, rows = p.grab()
        return any(sum(px) < 3 * 120 for row in rows[h - STATUS + 4:h - 4] for px in row[4:self.width // 2])

    def time_label(self, p):
        _, _, rows = p.grab()
        return [row[12:92] for row in rows[self.panel_top + 8:self.panel_top + 28]]

    def pause_once_playing(self, p):
        """Waits for the position to move (the item has loaded and plays), then pauses."""
        first = self.time_label(p)
        wait_until(lambda: self.time_label(p) != first, 20, what="the position to move")
        p.key("space")

        def steady():
            a = self.time_label(p)
            time.sleep(1.2)
            return a == self.time_label(p)
        wait_until(steady, 15, what="the position to stand still")

    def seek_to_middle(self, p):
        p.click(self.width // 2, self.panel_top + 18)
        wait_until(lambda: abs(self.fill_edge(p) - self.width // 2) <= 8, 15, what="the fill at the middle")

    def test_closed_in_the_middle_goes_on_from_there(self):
        clip = long_clip()
        p = self.start(clip, title="long.mkv")
        self.pause_once_playing(p)  # paused: only the seek moves the bar
        self.seek_to_middle(p)
        p.close()
        p.wait_exit()
        q = self.start(clip, folder=p.dir, title="long.mkv")
        # Shown at the position it was left, with the note in the status bar.
        # The fill may pass through other widths while the item loads; it settles there.
        wait_until(lambda: abs(self.fill_edge(q) - self.width // 2) <= 12, 15,
                   what="the fill to show the resumed position (%d)" % self.fill_edge(q))
        self.assertTrue(self.status_has_text(q), "the status bar says where it resumed")

    def test_killed_while_playing_resumes_within_seconds(self):
        clip = long_clip()
        p = self.start(clip, title="long.mkv")
        self.pause_once_playing(p)
        self.seek_to_middle(p)
        p.key("space")  # plays on from the middle
        wait_until(lambda: self.fill_edge(p) > self.width // 2 + 4, 15, what="the fill past the middle")
        # Two of the saves made while it plays: the second one every few seconds after the first.
        first = wait_until(lambda: self.saved_point(p, clip, 50000), 30, what="a resume point past the middle")
        wait_until(lambda: self.saved_point(p, clip, first + 1), 30, what="the resume point saved again as it plays")
        before = self.fill_edge(p)
        p.expect_exit(-signal.SIGKILL)
        os.kill(p.proc.pid, signal.SIGKILL)
        p.proc.wait(10)
        q = self.start(clip, folder=p.dir, title="long.mkv")
        self.pause_once_playing(q)
        after = self.fill_edge(q)
        # The bar is about 460 px for 120 s: 4 px a second. At most a few seconds lost.
        self.assertGreater(after, self.width // 2)
        self.assertLessEqual(abs(after - before), 28, "resumed at %d, killed at %d" % (after, before))

    def test_stop_signals_close_like_the_window_and_keep_the_point(self):
        """What a logout (SIGTERM), Ctrl+C (SIGINT) or a closed terminal (SIGHUP) sends
        closes the window as the user would: status 0, the position saved at once."""
        clip = long_clip()
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                p = self.start(clip, title="long.mkv")
                self.pause_once_playing(p)
                self.seek_to_middle(p)
                p.key("space")  # playing again; well inside the saving interval
                time.sleep(1)
                os.kill(p.proc.pid, sig)
                self.assertEqual(p.wait_exit(), 0, p.output())
                with open(os.path.join(p.dir, "state.json")) as f:
                    state = json.load(f)
                points = [e["position"] for e in state["resume"] if e["item"] == clip]
                self.assertEqual(len(points), 1, state)
                # The clip is 120 s and was left at its middle.
                self.assertTrue(50000 <= points[0] <= 75000, points)
                self.assertEqual(state["recent"][0], clip)

    def test_recent_list_survives_a_restart(self):
        p = self.start(fixture("clip2.mkv"), title="clip2.mkv")
        # An item joins Recent once it has loaded.
        wait_until(lambda: fixture("clip2.mkv") in self.state(p).get("recent", []), 30, what="clip2 in Recent")
        p.close()
        p.wait_exit()
        q = self.start(folder=p.dir)
        q.window()
        q.click(15, 10)  # the File menu
        q.wait_menus(1)
        xdotool("key", "Down", "Down", "Down", "Right")  # Open, Open folder, Recent, into its list
        q.wait_menus(2)
        xdotool("key", "Return")  # the newest entry
        q.wait_title("clip2.mkv - " + TITLE, 30)

    def test_page_down_goes_to_the_next_chapter(self):
        p = self.start(fixture("chapters.mkv"), title="chapters.mkv")
        self.pause_once_playing(p)
        # Paused near the start: the track shows the two inner chapter marks.
        def marks():
            row = self.track_row(p)
            xs = [x for x in range(self.width // 4, 7 * self.width // 8) if row[x] and not row[x - 1]]
            return xs if len(xs) == 2 else None
        m1, m2 = wait_until(marks, 15, what="two chapter marks on the seek bar")
        p.key("Next")  # Page Down
        wait_until(lambda: self.track_row(p)[m1 - 20], 15, what="the fill at the second chapter")
        row = self.track_row(p)
        self.assertFalse(row[(m1 + m2) // 2], "the fill stops at the second chapter")

    def test_damaged_state_file_is_set_aside_and_the_program_plays(self):
        garbage = '{"resume": [{"item": "x", "posi'
        p = Player(fixture("clip.mkv"), files={"state.json": (garbage, 0o644)})
        self.addCleanup(p.stop)

        def ours():
            if p.proc.poll() is not None:
                raise AssertionError("player ended early: %s" % p.output())
            out = xdotool("search", "--onlyvisible", "--pid", p.proc.pid, check=False)
            return [w for w in out.split() if is_managed(w) and TITLE in xdotool("getwindowname", w, check=False)]

        # The message about the set-aside file is up beside the main window.
        # The message about the set-aside file comes up before anything plays.
        box = wait_until(lambda: ours(), 30, what="the message")[0]
        self.assertEqual(xdotool("getwindowname", box), TITLE)
        holds(lambda: ours() == [box], 1, "the message alone on screen")
        p.focus(box, "the message")
        xdotool("key", "Return")
        p.wait_title("clip.mkv - " + TITLE, 30)
        # Recent takes an item once it has loaded: wait for it to play.
        _, _, self.width, h = p.geometry()
        self.panel_top = h - STATUS - PANEL
        first = self.time_label(p)
        wait_until(lambda: self.time_label(p) != first, 20, what="the position to move")
        with open(os.path.join(p.dir, "state.json.damaged")) as f:
            self.assertEqual(f.read(), garbage)
        p.close()
        p.wait_exit()
        with open(os.path.join(p.dir, "state.json")) as f:
            self.assertEqual(json.load(f)["recent"], [fixture("clip.mkv")])


if __name__ == "__main__":
    unittest.main()
