"""The program as users get it: installed into a prefix with cmake and run from there
with a fresh home and no XDG variables. The first session keeps its resume point and
recent item without a word of error; two copies running at once keep each other's."""
import json
import os
import subprocess
import time
import unittest

from harness import Player, TITLE, run_folder, wait_until
from longclip import long_clip

BUILD = os.environ.get("CORVENA_BUILD", "")
STATUS = 21
_installed = []


def installed_binary():
    if not _installed:
        prefix = run_folder("corvena-prefix-")
        out = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, text=True,
                             timeout=600)
        assert out.returncode == 0, out.stdout + out.stderr
        _installed.append(os.path.join(prefix, "bin", "corvena-player"))
    return _installed[0]


def state_path(home):
    return os.path.join(home, ".config", "Corvena Video Player", "state.json")


def read_state(home):
    try:
        with open(state_path(home), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def resume_items(home):
    return {e.get("item") for e in read_state(home).get("resume", [])}


class Installed(unittest.TestCase):
    def start(self, item, home):
        p = Player(item, folder=home, installed=installed_binary())
        self.addCleanup(p.stop)
        p.wait_title(os.path.basename(item) + " - " + TITLE, 60)
        return p

    def status_has_text(self, p):
        _, h, rows = p.grab()
        w = len(rows[0])
        return any(sum(px) < 3 * 120 for row in rows[h - STATUS + 4:h - 4] for px in row[4:w // 2])

    def wait_resume_point(self, home, item, what):
        # Kept every few seconds once the position is past the first seconds.
        wait_until(lambda: item in resume_items(home), 60, interval=0.5, what=what)

    def test_first_session_of_an_installed_copy_is_kept(self):
        home = run_folder("corvena-home-")
        clip = long_clip()
        p = self.start(clip, home)
        self.wait_resume_point(home, clip, "the resume point in the user's state file")
        self.assertFalse(self.status_has_text(p), "nothing is said while the state is saved: " + p.output())
        p.close()
        self.assertEqual(p.wait_exit(30), 0)
        self.assertTrue(os.path.isfile(os.path.join(home, ".config", "Corvena Video Player", "config.ini")))
        self.assertEqual(read_state(home).get("recent", [None])[0], clip)

        q = self.start(clip, home)
        # "Resumed at ..." in the status bar.
        wait_until(lambda: self.status_has_text(q), 30, what="the note that the item resumed")

    def test_two_copies_keep_each_others_state(self):
        home = run_folder("corvena-home-")
        first, second = long_clip(), long_clip(100)
        a = self.start(first, home)
        b = self.start(second, home)
        self.wait_resume_point(home, first, "the first copy's resume point")
        a.close()
        self.assertEqual(a.wait_exit(30), 0)
        kept = resume_items(home)
        self.assertIn(first, kept)
        # The second copy goes on saving its own item, and closes last.
        time.sleep(1)
        self.wait_resume_point(home, second, "the second copy's resume point")
        b.close()
        self.assertEqual(b.wait_exit(30), 0)
        state = read_state(home)
        self.assertEqual({first, second}, resume_items(home), state)
        self.assertEqual(set(state.get("recent", [])), {first, second}, state)


if __name__ == "__main__":
    unittest.main()
