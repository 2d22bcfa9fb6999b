"""Damaged media in the real binary with real libmpv: the fixtures cut short at several
points and with bytes flipped (fixed seed), played one after another in loop mode 2.
Nothing crashes or hangs, every item is left within a bound, and a good clip after
them is drawn; a file cut before its first frame does not leave the picture of the clip
before it."""
import os
import random
import shutil
import tempfile
import time
import unittest

from harness import Player, TITLE, fixture, holds, wait_until

# Generous for a loaded machine and the sanitizer build; the longest clip runs 4 s.
ITEM_BOUND = 45.0
GOOD = "zz-good.mkv"
CONFIG = "[Playback]\r\nLoop=2\r\n"


def caption(name):
    return "%s - %s" % (name, TITLE)


def damaged_media(folder):
    """Writes the damaged files into folder; returns their names in name order."""
    rng = random.Random(13)
    names = []

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        names.append(name)

    for source in ("clip.mkv", "clip2.mkv", "audio.flac"):
        with open(fixture(source), "rb") as f:
            data = f.read()
        stem, ext = os.path.splitext(source)
        for percent in (1, 10, 50, 90):
            write("%s-cut%02d%s" % (stem, percent, ext), data[:len(data) * percent // 100])
        # Flips in the headers, then spread over the whole file.
        for label, span, count in (("head", min(len(data), 2048), 16), ("body", len(data), 64)):
            damaged = bytearray(data)
            for _ in range(count):
                at = rng.randrange(span)
                damaged[at] ^= rng.randrange(1, 256)
            write("%s-flip-%s%s" % (stem, label, ext), bytes(damaged))
    write("junk.mkv", bytes(rng.randrange(256) for _ in range(65536)))
    write("empty.mkv", b"")
    return sorted(names)


def video_drawn(p):
    """The colourful test picture in the video area (left of the playlist grid)."""
    w, h, rows = p.grab()
    row = rows[(h - 108) // 2]
    colourful = [px for px in row[10:w // 3] if max(px) - min(px) > 80]
    return len(colourful) > 10


class CorruptMedia(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="corvena-corrupt-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.folder = os.path.join(self.tmp, "damaged")
        os.mkdir(self.folder)
        self.names = damaged_media(self.folder)
        shutil.copy(fixture("clip2.mkv"), os.path.join(self.folder, GOOD))

    def test_damaged_items_are_left_in_turn_and_a_good_clip_after_them_plays(self):
        # The first item's caption may be the folder's name or its own.
        order = [caption("damaged")] + [caption(n) for n in self.names] + [caption(GOOD)]
        with Player(self.folder, config=CONFIG) as p:
            p.window(40)
            seen = []
            since = time.monotonic()
            while not seen or seen[-1] != caption(GOOD):
                self.assertIsNone(p.proc.poll(), "the player ended: %s" % p.output()[-3000:])
                title = p.title()
                if not seen or seen[-1] != title:
                    seen.append(title)
                    since = time.monotonic()
                elif time.monotonic() - since > ITEM_BOUND:
                    self.fail("stuck on %r for %.0f s; saw %r" % (title, ITEM_BOUND, seen))
                time.sleep(0.1)
            # Items are only ever left for the next one; one left quickly may go unseen.
            known = [t for t in seen if t in order]
            self.assertEqual(known, sorted(known, key=order.index), seen)
            self.assertTrue(set(seen) <= set(order) | {TITLE}, seen)
            wait_until(lambda: video_drawn(p), ITEM_BOUND, what="the good clip drawn")
            # Loop mode 2 goes on to the first damaged item again.
            wait_until(lambda: p.title() != caption(GOOD), ITEM_BOUND, what="the playlist to start over")
            self.assertIsNone(p.proc.poll(), "the player ended: %s" % p.output()[-3000:])
            p.close()
            self.assertEqual(p.wait_exit(30), 0, p.output()[-3000:])

    def test_a_file_cut_before_its_first_frame_leaves_no_picture_of_the_clip_before(self):
        folder = os.path.join(self.tmp, "cut")
        os.mkdir(folder)
        shutil.copy(fixture("clip2.mkv"), os.path.join(folder, "a.mkv"))
        with open(fixture("blue.mp4"), "rb") as f:
            data = f.read()
        # Its index (at the front) and no whole frame: a download stopped at the start.
        with open(os.path.join(folder, "b.mp4"), "wb") as f:
            f.write(data[:data.index(b"mdat") + 200])
        with Player(folder) as p:
            p.window(40)
            wait_until(lambda: video_drawn(p), ITEM_BOUND, what="the first clip drawn")
            p.wait_title(caption("b.mp4"), ITEM_BOUND)
            wait_until(lambda: not video_drawn(p), 10, what="the first clip's picture to go")
            holds(lambda: not video_drawn(p), 1, "no picture of the first clip")
            p.close()
            self.assertEqual(p.wait_exit(30), 0, p.output()[-3000:])


if __name__ == "__main__":
    unittest.main()
