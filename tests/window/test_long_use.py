"""Long use of the real binary with real libmpv: three hundred item changes over short
clips in loop mode 2, by quick "Next clip" presses (single and doubled) mixed with
items that end by themselves, each change checked to be the one that was asked for. After a warm-up, memory grows by less than 10 MB,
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
# Each clip plays this long. A press is made only while its clip has most of that time
# left, so that the change it brings cannot be the clip ending by itself: a change seen
# before the clip could have ended is the press's, one seen later fails the test.
CLIP_SECONDS = 5
PRESS_WITHIN = 2.0
# Leak checking at exit; a small quarantine so that freed memory is reused and the
# resident size shows what the player keeps, not what the sanitizer holds back.
ASAN = "detect_leaks=1:intercept_tls_get_addr=0:quarantine_size_mb=4:thread_local_quarantine_size_kb=64"


def make_clips(folder):
    """Small clips; every other one with sound, so the audio chain comes and goes."""
    names = []
    for i in range(CLIPS):
        name = "c%d.mkv" % i
        cmd = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
               "-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=%d" % CLIP_SECONDS]
        if i % 2:
            cmd += ["-f", "lavfi", "-i", "sine=frequency=%d:duration=%d" % (300 + 100 * i, CLIP_SECONDS),
                    "-c:a", "aac"]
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

    def next_button_left(self, p, panel_top):
        """Next sits at 168, or at 208 beside Previous when the panel has room for both."""
        _, _, rows = p.grab()
        box = {rows[y][x] for y in range(panel_top + 44, panel_top + 68) for x in range(212, 236)}
        return 208 if len(box) > 1 else 168

    def test_three_hundred_item_changes(self):
        with Player(self.folder, config=CONFIG, env={"ASAN_OPTIONS": ASAN}) as p:
            pid = p.proc.pid
            wait_until(lambda: self.index(p) is not None, 60, what="the first clip")
            # The window takes the clip's size once it has loaded.
            _, _, _, h = p.settled_geometry()
            panel_top = h - STATUS - PANEL
            next_xy = (self.next_button_left(p, panel_top) + 16, panel_top + 40 + 16)
            stop_xy = (48 + 16, panel_top + 40 + 16)
            aimed = {"origin": None}

            def aim(xy):
                """The pointer on a control. The window is waited for to stand still only
                when it has moved since it last did."""
                x0, y0 = p.origin()
                if aimed["origin"] == (x0, y0):
                    xdotool("mousemove", "--window", p.window(), *xy)
                    where = dict(kv.split(":") for kv in xdotool("getmouselocation").split() if ":" in kv)
                    if (int(where["x"]), int(where["y"])) == (x0 + xy[0], y0 + xy[1]) and p.origin() == (x0, y0):
                        return
                p.point_at(*xy)
                aimed["origin"] = p.origin()

            # The clip on show, and the time of the last look that did not see it yet:
            # it cannot end by itself before that time plus its length.
            shown = {"index": None, "since": time.monotonic(), "changes": 0}

            def wait_for_change(expected, what, verify_by=None):
                """Waits for the title to leave the clip on show and checks it went to the
                expected one; with verify_by, that it did so before that time."""
                passing = (shown["index"] + 1) % CLIPS if expected != (shown["index"] + 1) % CLIPS else None
                state = {"seen": None}

                def changed():
                    looked = time.monotonic()
                    i = self.index(p)
                    if i is None or i in (shown["index"], passing):
                        state["looked"] = looked
                        return None
                    state["seen"] = time.monotonic()
                    return [i]
                state["looked"] = time.monotonic()
                i = wait_until(changed, 30, interval=0.05, what="%s after %d changes" % (what, shown["changes"]))[0]
                self.assertEqual(i, expected, "%s went to clip %d, not %d" % (what, i, expected))
                if verify_by is not None:
                    self.assertLess(state["seen"], verify_by, "%s came only %.1f s after the clip showed, when it "
                                    "may have ended by itself: the press was lost"
                                    % (what, state["seen"] - shown["since"]))
                shown["changes"] += (i - shown["index"]) % CLIPS
                shown["index"], shown["since"] = i, state["looked"]

            def press(xy, times=1):
                """Presses a control while the clip on show has most of its time left (it
                is let run into the next one first when the moment has passed); the time
                by which the press's change must show."""
                while True:
                    p.activate()
                    aim(xy)
                    if time.monotonic() - shown["since"] < PRESS_WITHIN:
                        xdotool("click", "--repeat", times, "--delay", 40, 1)
                        return shown["since"] + CLIP_SECONDS
                    wait_for_change((shown["index"] + 1) % CLIPS, "the clip's own end")

            def stopped_counts():
                """Counts once Stop has held the player still for longer than a clip plays
                and they have settled: a baseline taken while the list still cycles would
                count the next item's threads."""
                press(stop_xy)
                stopped_at = time.monotonic()
                samples = []

                def settled():
                    samples.append(proc_counts(pid))
                    return (time.monotonic() - stopped_at > CLIP_SECONDS + 1 and len(samples) >= 5
                            and len(set(s[1:] for s in samples[-5:])) == 1)
                wait_until(settled, 30, interval=0.2, what="the stopped player to settle")
                self.assertEqual(self.index(p), shown["index"], "the list went on after Stop")
                # A stopped clip does not end: the next press has all the time it needs.
                shown["since"] = time.monotonic()
                return samples[-1]

            # When the clip on show began is not known: the first press waits for the next.
            shown["index"] = self.index(p)
            shown["since"] = time.monotonic() - CLIP_SECONDS
            base = None
            round_ = 0
            start = time.monotonic()
            while shown["changes"] < CHANGES:
                changes = shown["changes"]
                self.assertIsNone(p.proc.poll(), "the player ended: %s" % p.output()[-3000:])
                if base is None and changes >= WARMUP:
                    base = stopped_counts()
                    base_description = describe(pid)
                    by = press(next_xy)
                    wait_for_change((shown["index"] + 1) % CLIPS, "Next after Stop", by)
                    continue
                kind = round_ % 4
                round_ += 1
                if kind < 3:
                    times = 2 if kind == 2 else 1  # the second press while the first item opens
                    by = press(next_xy, times)
                    wait_for_change((shown["index"] + times) % CLIPS, "%d press(es) on Next" % times, by)
                else:
                    # The item ends by itself and the next one follows: a click at the
                    # seek bar's right end brings the end closer.
                    p.activate()
                    aim((p.geometry()[2] - 12, panel_top + 18))
                    xdotool("click", 1)
                    wait_for_change((shown["index"] + 1) % CLIPS, "the clip's own end")
            changes = shown["changes"]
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
