"""Screenshots with the S key in the real binary with real libmpv: where each location
mode puts them, their size and names, and a cancelled prompt."""
import os
import re
import shutil
import tempfile
import time
import unittest

from harness import Player, TITLE, fixture, holds, png_size, wait_until, xdotool

NAME = re.compile(r"^CVP_\d{4}-\d\d-\d\d \d\d-\d\d-\d\d( \((\d+)\))?\.png$")


def video_drawn(p):
    w, h, rows = p.grab()
    return sum(rows[(h - 108) // 2][w // 2]) > 60


def shots_in(folder):
    return sorted(n for n in os.listdir(folder) if n.endswith(".png"))


def config(location, path=""):
    return "[Screenshot]\r\nLocation=%d\r\nPath=%s\r\n" % (location, path)


class Screenshots(unittest.TestCase):
    def media_folder(self):
        folder = tempfile.mkdtemp(prefix="corvena-media-")
        self.addCleanup(shutil.rmtree, folder, True)
        clip = os.path.join(folder, "clip.mkv")
        shutil.copy(fixture("clip.mkv"), clip)
        return folder, clip

    def wait_shots(self, folder, count):
        def complete():
            names = shots_in(folder)
            return len(names) == count and all(png_size(os.path.join(folder, n)) for n in names) and names

        return wait_until(complete, 20, what="%d screenshots in %s (now %s)" % (count, folder, shots_in(folder)))

    def test_beside_the_clip_with_unique_names(self):
        folder, clip = self.media_folder()
        with Player(clip, config=config(0)) as p:
            p.wait_title("clip.mkv - " + TITLE)
            wait_until(lambda: video_drawn(p), 20, what="the clip drawn")
            p.key("s")
            first = self.wait_shots(folder, 1)
            self.assertEqual(png_size(os.path.join(folder, first[0])), (320, 240))
            # Taken as fast as keys go: mostly in one second, never one lost.
            p.key("s", "s")
            names = self.wait_shots(folder, 3)
        for name in names:
            self.assertRegex(name, NAME)
            self.assertEqual(png_size(os.path.join(folder, name)), (320, 240))
        stamps = {}
        for name in names:
            stamps.setdefault(name[:23], []).append(name)
        for same_second in stamps.values():
            if len(same_second) > 1:
                self.assertIn(same_second[0][:23] + " (2).png", same_second)

    def test_into_the_specified_folder_with_or_without_separator(self):
        folder, clip = self.media_folder()
        for text in ("shots", "shots2/"):
            target = os.path.join(folder, text.rstrip("/"))
            os.mkdir(target)
            with Player(clip, config=config(2, os.path.join(folder, text))) as p:
                p.wait_title("clip.mkv - " + TITLE)
                wait_until(lambda: video_drawn(p), 20, what="the clip drawn")
                p.key("s")
                names = self.wait_shots(target, 1)
                self.assertRegex(names[0], NAME)
                self.assertEqual(png_size(os.path.join(target, names[0])), (320, 240))
        self.assertEqual(shots_in(folder), [])

    def test_cancelled_prompt_writes_nothing(self):
        folder, clip = self.media_folder()
        with Player(clip, config=config(1)) as p:
            p.wait_title("clip.mkv - " + TITLE)
            wait_until(lambda: video_drawn(p), 20, what="the clip drawn")
            p.key("s")

            def dialog():
                for w in xdotool("search", "--onlyvisible", "--pid", p.proc.pid, check=False).split():
                    if xdotool("getwindowname", w, check=False) == "Save As":
                        return w
                return None

            wid = wait_until(dialog, 15, what="the save dialog")
            xdotool("windowactivate", "--sync", wid, check=False)
            xdotool("key", "Escape")
            wait_until(lambda: not dialog(), 10, what="the dialog to close")
            holds(lambda: p.proc.poll() is None, 0.5, "the player running")
        found = [os.path.join(d, n) for base in (folder, p.dir) for d, _, files in os.walk(base)
                 for n in files if n.endswith(".png")]
        self.assertEqual(found, [])

    def test_desktop_dialog_name_without_extension_asks_before_replacing(self):
        """The GTK dialog asks about replacing the name as typed, "mine", which is no file;
        ".png" comes after it, so the program asks about mine.png itself."""
        _, clip = self.media_folder()
        old = b"an older picture"
        with Player(clip, config=config(1), env={"QT_QPA_PLATFORMTHEME": "gtk3"}) as p:
            existing = os.path.join(p.dir, "mine.png")  # the dialog starts in the home folder
            with open(existing, "wb") as f:
                f.write(old)
            p.wait_title("clip.mkv - " + TITLE)
            wait_until(lambda: video_drawn(p), 20, what="the clip drawn")

            def windows():
                return set(xdotool("search", "--onlyvisible", "--pid", p.proc.pid, check=False).split())

            def found(before, named):
                for w in windows() - before:
                    if (xdotool("getwindowname", w, check=False) == TITLE) == named:
                        return w
                return None

            def new_window(before, named, what, timeout=20):
                w = wait_until(lambda: found(before, named), timeout, what=what)
                xdotool("windowactivate", "--sync", w, check=False)
                time.sleep(0.5)
                return w

            def save_as_mine():
                before = windows()
                # S is pressed once, when the main window has the focus again: a second
                # press for a dialog that is only slow to come opens a second dialog after
                # the first, and the window then waits in it.
                p.activate_for_keys()
                xdotool("key", "s")
                dialog = new_window(before, False, "the desktop's save dialog", timeout=60)
                xdotool("type", "--delay", "20", "mine")
                # GTK enables Save a moment after the typing; a Return before that is lost.
                # Return is pressed again only while the dialog is still there: one that
                # went is only slow to bring up the question, and a second Return would
                # answer it.
                for _ in range(5):
                    time.sleep(1.0)
                    xdotool("windowactivate", "--sync", dialog, check=False)
                    xdotool("key", "Return")
                    try:
                        question = wait_until(lambda: found(before, True) or (dialog not in windows() and None), 4)
                        break
                    except AssertionError:
                        if dialog not in windows():
                            question = wait_until(lambda: found(before, True), 30, what="the question about mine.png")
                            break
                else:
                    raise AssertionError("no question about mine.png; it now holds %r" % open(existing, "rb").read()[:8])
                xdotool("windowactivate", "--sync", question, check=False)
                time.sleep(0.5)
                return question

            before = windows()
            question = save_as_mine()
            xdotool("key", "Escape")  # No: back to the dialog, which is then cancelled
            wait_until(lambda: question not in windows(), 10, what="the question to close")
            new_window(before, False, "the save dialog again")
            # GTK's dialog can take a second Escape (it maps a new window on the first).
            for _ in range(5):
                dialog = found(before, False)
                if not dialog:
                    break
                xdotool("windowactivate", "--sync", dialog, check=False)
                xdotool("key", "Escape")
                time.sleep(1.0)
            self.assertIsNone(found(before, False), "the save dialog stays open")
            with open(existing, "rb") as f:
                self.assertEqual(f.read(), old)

            # GTK may map a window of the dialog's once more as it goes; the next S is pressed
            # once none has been seen for a while, so the new dialog is told from the old.
            quiet = {"since": None}

            def no_dialog_for_a_while():
                if found(before, False) or found(before, True):
                    quiet["since"] = None
                    return False
                quiet["since"] = quiet["since"] or time.monotonic()
                return time.monotonic() - quiet["since"] > 1.5
            wait_until(no_dialog_for_a_while, 20, what="the dialogs gone")

            save_as_mine()
            xdotool("key", "alt+y")
            wait_until(lambda: png_size(existing) == (320, 240), 20, what="mine.png replaced")
            # The keys sent to GTK's dialog can leave one more dialog behind it (it is not
            # known which key opens it, and it opens only under GTK): cancelled here, so
            # that the close below is the window's own.
            for _ in range(10):
                left = found(before, False)
                if not left:
                    break
                xdotool("windowactivate", "--sync", left, check=False)
                xdotool("key", "Escape")
                time.sleep(1.0)
            wait_until(no_dialog_for_a_while, 20, what="the dialogs gone")
        self.assertEqual(shots_in(p.dir), ["mine.png"])


if __name__ == "__main__":
    unittest.main()
