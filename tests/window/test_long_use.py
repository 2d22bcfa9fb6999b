"""Long use of the real binary with real libmpv: three hundred item changes over very
short clips in loop mode 2, by quick "Next clip" presses (single and doubled) mixed
with items that end by themselves. After a warm-up, memory grows by less than 10 MB,
the thread and descriptor counts of the stopped player come back to where they were,
and the sanitizer build reports no leak when the window is closed."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import Player, TITLE, wait_until, xdotool

CHANGES = 300
# The sanitizer's allocator and its store of allocation stacks grow for a while before
# they level off (the optimised build levels off within about 150 changes, 2 MB up).
WARMUP = 100
CLIPS = 5
PANEL = 87
STATUS = 21
CONFIG = "[Playback]\r\nLoop=2\r\n"
# Leak checking at exit; a small quarantine so that freed memory is reused and the
# resident size shows what the player keeps, not what the sanitizer holds back.
ASAN = "detect_leaks=1:intercept_tls_get_addr=0:quarantine_size_mb=4:thread_local_quarantine_size_kb=64"


def make_clips(folder):
    """Clips of 0.4 s; every other one with sound, so the audio chain comes and goes."""
    names = []
    for i in range(CLIPS):
        name = "c%d.mkv" % i
        cmd = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
               "-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=0.4"]
        if i % 2:
            cmd += ["-f", "lavfi", "-i", "sine=frequency=%d:duration=0.4" % (300 + 100 * i), "-c:a", "aac"]
        cmd += ["-c:v", "mpeg4", "-q:v", "10", os.path.join(folder, name)]
        subprocess.run(cmd, check=True, timeout=60)
        names.append(name)
    return names


def thread_names(pid):
    names = []
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return sorted(names)


def proc_counts(pid):
    """Resident kB, threads, open descriptors. Qt's pooled threads (each with an event
    descriptor) come and go with work and end after half a minute idle: not counted."""
    with open("/proc/%d/status" % pid) as f:
        rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    names = thread_names(pid)
    pooled = names.count("Thread (pooled)")
    return rss, len(names) - pooled, len(os.listdir("/proc/%d/fd" % pid)) - pooled


def describe(pid):
    """Thread names and descriptor targets, for a failure message."""
    targets = []
    for fd in os.listdir("/proc/%d/fd" % pid):
        try:
            targets.append(os.readlink("/proc/%d/fd/%s" % (pid, fd)))
        except OSError:
            pass
    return thread_names(pid), sorted(targets)


class LongUse(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="corvena-long-use-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.names = make_clips(self.folder)

    def index(self, p):
        title = p.title()
        for i, name in enumerate(self.names):
            if title == "%s - %s" % (name, TITLE):
                return i
        return None

    def test_three_hundred_item_changes(self):
        with Player(self.folder, config=CONFIG, env={"ASAN_OPTIONS": ASAN}) as p:
            pid = p.proc.pid
            current = wait_until(lambda: self.index(p) is not None and [self.index(p)], 60,
                                 what="the first clip")[0]
            _, _, _, h = p.geometry()
            panel_top = h - STATUS - PANEL
            next_xy = (168 + 16, panel_top + 40 + 16)
            stop_xy = (48 + 16, panel_top + 40 + 16)

            def press(xy, times=1):
                p.activate()
                p.point_at(*xy)
                xdotool("click", "--repeat", times, "--delay", 40, 1)

            def stopped_counts():
                """Counts with playback stopped, once they have settled. A Stop that meets
                the end of a 0.4 s clip comes after the end is already on its way, and the
                next item starts: then Stop is pressed again."""
                samples = []

                def settled():
                    samples.append(proc_counts(pid))
                    return len(samples) >= 5 and len(set(s[1:] for s in samples[-5:])) == 1

                titles = []
                for _ in range(3):
                    press(stop_xy)
                    titles.append(p.title())
                    try:
                        wait_until(settled, 10, interval=0.2, what="the stopped player to settle")
                        return samples[-1]
                    except AssertionError:
                        pass
                self.fail("the stopped player did not settle; titles %r then %r, window %r, last counts %r, threads %r"
                          % (titles, p.title(), p.geometry(), samples[-5:], thread_names(pid)))

            changes = 0
            base = None
            round_ = 0
            start = time.monotonic()
            while changes < CHANGES:
                self.assertIsNone(p.proc.poll(), "the player ended: %s" % p.output()[-3000:])
                if base is None and changes >= WARMUP:
                    base = stopped_counts()
                    base_description = describe(pid)
                    press(next_xy)
                else:
                    kind = round_ % 4
                    round_ += 1
                    if kind < 2:
                        press(next_xy)
                    elif kind == 2:
                        press(next_xy, 2)  # the second press while the first item opens
                    # kind 3: the item ends by itself and the next one follows.
                seen = wait_until(lambda: (i := self.index(p)) is not None and i != current and [i], 30,
                                  interval=0.05, what="the next item after %d changes" % changes)[0]
                changes += (seen - current) % CLIPS
                current = seen
            elapsed = time.monotonic() - start

            end = stopped_counts()
            self.assertLess(end[0] - base[0], 10 * 1024,
                            "resident memory grew from %d kB to %d kB over %d changes" % (base[0], end[0], changes))

            # Threads and descriptors come back once playback has stopped (libmpv may
            # still be ending an item's threads for a moment).
            def same_as_base():
                now = proc_counts(pid)
                return now[1:] == base[1:] and now

            try:
                wait_until(same_as_base, 30, interval=0.2, what="threads and descriptors to come back")
            except AssertionError:
                self.fail("threads and descriptors %r, at the start %r:\n%r\n%r"
                          % (proc_counts(pid)[1:], base[1:], describe(pid), base_description))
            p.close()
            code = p.wait_exit(60)
            out = p.output()
            p.check_no_leaks()
            self.assertNotIn("ERROR: AddressSanitizer", out, out[-3000:])
            self.assertEqual(code, 0, out[-3000:])
            print("%d item changes in %.0f s; RSS %d -> %d kB, threads %d, descriptors %d"
                  % (changes, elapsed, base[0], end[0], base[1], base[2]))


if __name__ == "__main__":
    unittest.main()
