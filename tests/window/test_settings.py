"""config.ini across runs of the real binary: what is chosen in one run is in force in
the next, and what the program does not know in the file survives it."""
import os
import subprocess
import unittest

from harness import Player, screen_size, wait_steady, wait_until, xdotool

STATUS_BAR = 21
PANEL3 = 87


def read_config(folder):
    with open(os.path.join(folder, "config.ini"), encoding="utf-8", newline="") as f:
        return f.read()


def config_values(text):
    """{"Section/Key": value} of an INI text (first occurrence wins)."""
    values, section = {}, ""
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and "]" in line:
            section = line[1:line.index("]")]
        elif "=" in line and not line.startswith((";", "#")):
            key, value = line.split("=", 1)
            values.setdefault(section + "/" + key.strip(), value.strip())
    return values


def menu_title_centres(player):
    """x centres of the menu bar's titles, found from the dark text in the bar."""
    _, _, rows = player.grab()
    width = len(rows[0])
    dark = [any(sum(rows[y][x]) < 300 for y in range(2, 17)) for x in range(width)]
    groups, start, gap = [], None, 0
    for x, d in enumerate(dark + [False] * 10):
        if d:
            if start is None:
                start = x
            gap, end = 0, x
        elif start is not None:
            gap += 1
            if gap > 8:
                groups.append((start + end) // 2)
                start = None
    return groups


MENUS = ["File", "Video", "Subtitles", "Audio", "Info", "Options", "Help"]


def choose(player, menu, downs):
    """Opens a main-menu title and takes its item reached by that many Down keys."""
    # The menu bar may not be painted yet right after the window appears.
    centres = wait_until(lambda: (lambda c: c if len(c) == len(MENUS) else None)(menu_title_centres(player)),
                         10, what="the menu titles")
    player.click(centres[MENUS.index(menu)], 9)
    # Keys sent before the menu is up go to the window, where they act on their own.
    player.wait_menus()
    for _ in range(downs):
        xdotool("key", "Down")
    xdotool("key", "Return")
    player.wait_no_menu()


def client_size(player):
    _, _, w, h = player.geometry()
    return w, h


def panel_top(player):
    return client_size(player)[1] - STATUS_BAR - PANEL3


def slider_left(player):
    # The control panel keeps the volume slider 288 px left of the right edge.
    return client_size(player)[0] - 288


def slider_pixels(player):
    _, _, rows = player.grab()
    top, left = panel_top(player) + 44, slider_left(player)
    return [row[left:left + 80] for row in rows[top:top + 26]]


def click_loop_button(player):
    # The loop button sits 120 px left of the right edge.
    player.click(client_size(player)[0] - 120 + 16, panel_top(player) + 40 + 16)


def open_config_dialog(player):
    choose(player, "Options", 1)
    return player.dialog("Config")


def click_in(wid, x, y):
    xdotool("mousemove", "--window", wid, x, y)
    xdotool("click", 1)


class SettingsAcrossRuns(unittest.TestCase):
    def test_window_bounds_are_kept_once_the_option_is_ticked(self):
        with Player() as p:
            p.window()
            wid = open_config_dialog(p)
            click_in(wid, 16 + 8 + 10, 240 + 18 + 10)   # "Save window size and position"
            click_in(wid, 397 + 37, 328 + 12)           # OK
            wait_until(lambda: not p.windows_named("Config"), 5, what="the dialog to close")
            xdotool("windowsize", p.window(), 640, 500)
            xdotool("windowmove", p.window(), 150, 90)
            wait_until(lambda: client_size(p) == (640, 500), 5, what="the new size")
            first = p.settled_geometry()
            p.close()
            self.assertEqual(p.wait_exit(), 0)
            config = read_config(p.dir)
        values = config_values(config)
        self.assertEqual(values["Window/SaveSize"], "1")
        self.assertEqual((values["Window/Width"], values["Window/Height"]), ("640", "500"))

        # The next run opens where the last one closed, and writes the same bounds back.
        with Player(config=config) as p:
            p.window()
            wait_until(lambda: p.geometry() == first, 5, what="the saved bounds %r (now %r)" % (first, p.geometry()))
            p.close()
            self.assertEqual(p.wait_exit(), 0)
            again = config_values(read_config(p.dir))
        for key in ("Left", "Top", "Width", "Height", "SaveSize"):
            self.assertEqual(again["Window/" + key], values["Window/" + key], key)

    def test_resize_window_carries_over_and_centres_the_next_start(self):
        with Player() as p:
            p.window()
            # Filters, Zoom, Aspect ratio, Rotation, Equalizer..., Go to time..., Set A-B loop start, Resize window
            choose(p, "Video", 8)
            p.close()
            self.assertEqual(p.wait_exit(), 0)
            first_text = read_config(p.dir)
        self.assertEqual(config_values(first_text)["Window/FitSize"], "1")

        screen_w, screen_h = screen_size()
        with Player(config=first_text) as p:
            p.window()
            # The window starts centred on the whole screen (the frame's caption aside).
            x, y, w, h = p.geometry()
            self.assertLessEqual(abs(x - (screen_w - w) // 2), 4, p.geometry())
            self.assertLessEqual(abs(y - (screen_h - h) // 2), 30, p.geometry())
            p.close()
            self.assertEqual(p.wait_exit(), 0)
            second = config_values(read_config(p.dir))
        self.assertEqual(second["Window/FitSize"], "1")

    def test_always_on_top_carries_over_and_outlives_fullscreen(self):
        def wm_state(p):
            return subprocess.run(["xprop", "-id", p.window(), "_NET_WM_STATE"], capture_output=True, text=True,
                                  timeout=30).stdout

        def above(p):
            return "_NET_WM_STATE_ABOVE" in wm_state(p)

        with Player() as p:
            p.window()
            self.assertFalse(above(p))
            choose(p, "Options", 3)  # Configure, Resume playback, Always on top
            wait_until(lambda: above(p), 10, what="the window kept above others")
            p.close()
            self.assertEqual(p.wait_exit(), 0)
            first_text = read_config(p.dir)
        self.assertEqual(config_values(first_text)["Player/AlwaysOnTop"], "1")

        with Player(config=first_text) as p:
            p.window()
            wait_until(lambda: above(p), 10, what="above others from the start")
            # Fullscreen's own "on top" ends with it; the choice stays.
            p.key("f")
            sw, sh = screen_size()
            wait_until(lambda: p.geometry() == (0, 0, sw, sh), 10, what="fullscreen")
            p.key("Escape")
            wait_until(lambda: p.geometry() != (0, 0, sw, sh), 10, what="the normal window")
            # Fullscreen's own "above" can outlast the geometry for a moment: the state
            # once the window manager has done with it.
            state = wait_steady(lambda: wm_state(p), 1.0, 15, what="the window's state after fullscreen")
            self.assertNotIn("_NET_WM_STATE_FULLSCREEN", state)
            self.assertIn("_NET_WM_STATE_ABOVE", state, "no longer above others after fullscreen")
            p.close()
            self.assertEqual(p.wait_exit(), 0)

    def test_volume_carries_over(self):
        with Player() as p:
            p.window()
            before = slider_pixels(p)
            p.click(slider_left(p) + 40, panel_top(p) + 44 + 13)  # half way: volume 50
            wait_until(lambda: slider_pixels(p) != before, 10, what="the volume fill to change")
            chosen = wait_steady(lambda: slider_pixels(p), 1.0, 15, what="the volume fill at 50")
            p.close()
            self.assertEqual(p.wait_exit(), 0)
            first_text = read_config(p.dir)
        self.assertTrue(before != chosen, "the volume fill did not change")
        self.assertEqual(config_values(first_text)["Audio/Volume"], "50")

        with Player(config=first_text) as p:
            p.window()
            # The slider shows the volume the last run left, and it is written again.
            wait_until(lambda: slider_pixels(p) == chosen, 10, what="the volume fill of the last run")
            p.close()
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(config_values(read_config(p.dir))["Audio/Volume"], "50")

    def test_loop_mode_carries_over(self):
        with Player() as p:
            p.window()
            click_loop_button(p)
            p.close()
            self.assertEqual(p.wait_exit(), 0)
            first_text = read_config(p.dir)
        self.assertEqual(config_values(first_text)["Playback/Loop"], "1")

        with Player(config=first_text) as p:
            p.window()
            # One more click goes from "Loop song/clip" on to "Loop playlist".
            click_loop_button(p)
            p.close()
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(config_values(read_config(p.dir))["Playback/Loop"], "2")

    def test_foreign_sections_keys_and_comments_survive_a_run(self):
        config = ("; tuned by hand\r\n"
                  "[Plugins]\r\n"
                  "Path=/opt/plugins\r\n"
                  "[Audio]\r\n"
                  "Volume=30\r\n"
                  "Device=hdmi\r\n"
                  "\r\n"
                  "[Zeta]\r\n"
                  "z=\u00e9t\u00e9\r\n")
        with Player(config=config) as p:
            p.window()
            p.close()
            self.assertEqual(p.wait_exit(), 0)
            after = read_config(p.dir)
        self.assertTrue(after.startswith("; tuned by hand\r\n[Plugins]\r\nPath=/opt/plugins\r\n[Audio]\r\n"
                                         "Volume=30\r\nDevice=hdmi\r\n\r\n[Zeta]\r\nz=\u00e9t\u00e9\r\n"), after)
        values = config_values(after)
        self.assertEqual(values["Subtitles/Name"], "Arial")
        self.assertEqual(values["Playback/Loop"], "0")


if __name__ == "__main__":
    unittest.main()
