"""Drives the real player binary under the X server the test command starts.

Each Player runs a copy of the binary in a fresh folder, so config.ini and a
stand-in yt-dlp beside the binary belong to that test alone.
"""
import atexit
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

PLAYER = os.environ.get("CORVENA_PLAYER", "")
# Mesa's driver, preloaded into the sanitizer build's runs (see tests/CMakeLists.txt).
GL_DRIVER = os.environ.get("CORVENA_GL_DRIVER", "")
FIXTURES = os.environ.get("CORVENA_FIXTURES", "")
TITLE = "Corvena Video Player"


# The banner of a LeakSanitizer report.
LEAK_MARK = "ERROR: LeakSanitizer"
# The start of every other sanitizer report: AddressSanitizer's errors and deadly
# signals, UndefinedBehaviorSanitizer's runtime errors (which let the program go on).
SANITIZER_MARK = re.compile(r"ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer)|"
                            r"\w+Sanitizer:DEADLYSIGNAL|: runtime error: ")
# How long a close may take before it counts as hung: the sanitizer build's leak check
# at exit takes a few seconds on a loaded machine.
CLOSE_WITHIN = 20


def read_text(path):
    with open(path, errors="replace") as f:
        return f.read()


def fixture(name):
    return os.path.join(FIXTURES, name)


def xdotool(*args, check=True):
    out = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=30)
    if check and out.returncode != 0:
        raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)), out.stderr))
    return out.stdout.strip()


def wait_until(pred, timeout=15.0, interval=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = pred()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


def stacks(pid):
    """The stacks of a process's threads, for the report of a hang (the top frames)."""
    try:
        out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt 12"],
                             capture_output=True, text=True, timeout=90)
        text = out.stdout
    except (OSError, subprocess.TimeoutExpired) as e:
        text = "gdb could not look: %s" % e
    lines = [l for l in text.splitlines() if l.startswith(("#", "Thread "))]
    return "\n".join(lines)[-12000:] or "(gdb printed no stack)"


def is_managed(wid):
    out = subprocess.run(["xprop", "-id", str(wid), "WM_STATE"], capture_output=True, text=True, timeout=30)
    return out.returncode == 0 and "WM_STATE(WM_STATE)" in out.stdout


def run_folder(prefix):
    """A fresh folder that lives until the test program ends: tests read what a player
    left in it after the player has gone."""
    folder = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, folder, True)
    return folder


def png_size(path):
    """(width, height) of a complete PNG file, else None."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if not data.startswith(b"\x89PNG\r\n\x1a\n") or not data.rstrip(b"\0").endswith(b"IEND\xaeB`\x82"):
        return None
    return struct.unpack(">II", data[16:24])


def screen_size():
    w, h = xdotool("getdisplaygeometry").split()
    return int(w), int(h)


def park_pointer():
    """Moves the pointer to the screen's corner, off every window, so that no button the
    last test left it over shows its hover look in a picture compared later."""
    w, h = screen_size()
    xdotool("mousemove", w - 1, h - 1)


class Player:
    def __init__(self, *args, config=None, files=None, folder=None, stdin_closed=False, env=None, installed=None):
        """installed: the path of an installed binary, run where it is, as users run it:
        with a fresh home (folder) and no XDG variables."""
        self.dir = folder or run_folder("corvena-")
        self.installed = installed
        if installed:
            self.binary = installed
        else:
            self.binary = os.path.join(self.dir, "corvena-player")
            shutil.copy2(PLAYER, self.binary)
        if config is not None:
            with open(os.path.join(self.dir, "config.ini"), "w", encoding="utf-8", newline="") as f:
                f.write(config)
        for name, (content, mode) in (files or {}).items():
            path = os.path.join(self.dir, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(content)
            os.chmod(path, mode)
        extra = env or {}
        env = dict(os.environ)
        env["QT_QPA_PLATFORM"] = "xcb"
        # The sanitizer build checks for leaks at exit and then ends with a non-zero
        # status; stop() fails the test on a report (tests/lsan.supp names what belongs
        # to libraries we do not own).
        # intercept_tls_get_addr=0: the checker's own dynamic-TLS tracking can record a
        # bogus block and crash it at exit; the blocks stay reachable through glibc's DTV.
        env["ASAN_OPTIONS"] = "detect_leaks=1:intercept_tls_get_addr=0"
        if installed:
            for name in [n for n in env if n.startswith("XDG_")]:
                del env[name]
        env.update(extra)
        if GL_DRIVER:
            # Loaded before the program, the driver is never unloaded; the sanitizer's
            # runtime then is not the first library, which it otherwise refuses.
            env["LD_PRELOAD"] = ":".join(x for x in (GL_DRIVER, env.get("LD_PRELOAD", "")) if x)
            env["ASAN_OPTIONS"] = ":".join(x for x in (env.get("ASAN_OPTIONS", ""), "verify_asan_link_order=0") if x)
        env["HOME"] = self.dir
        # With no session bus libdbus forks "dbus-launch" to start one. A fork from this
        # many-threaded sanitizer build can deadlock the child before its exec (the
        # sanitizer's allocator is not fork-safe), and the window never comes. An address
        # that is refused at once is the same desktop without a bus, minus the fork.
        env.setdefault("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + os.path.join(self.dir, "no-session-bus"))
        if not installed:
            env["XDG_CONFIG_HOME"] = os.path.join(self.dir, ".config")
        # Copies sharing a home keep logs of their own.
        self.log_path = os.path.join(self.dir, "player.log")
        n = 1
        while os.path.exists(self.log_path) and installed:
            n += 1
            self.log_path = os.path.join(self.dir, "player-%d.log" % n)
        self.log = open(self.log_path, "w")
        # Started as a desktop starts it (no terminal: stdin on /dev/null), or with no
        # stdin at all, as some launchers and services do.
        self.proc = subprocess.Popen([self.binary, *args], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT,
                                     preexec_fn=(lambda: os.close(0)) if stdin_closed else None)
        self.wid = None
        self.expected_status = 0
        self.stop_checked = False

    # --- window ------------------------------------------------------------------
    def window(self, timeout=20.0):
        if self.wid:
            return self.wid

        def find():
            if self.proc.poll() is not None:
                raise AssertionError("player ended early: %s" % self.output())
            out = xdotool("search", "--onlyvisible", "--pid", self.proc.pid, check=False)
            for wid in out.split():
                # The video panel's native child window carries the program's name too;
                # only the top-level window is managed by the window manager (WM_STATE).
                if not is_managed(wid):
                    continue
                if TITLE in xdotool("getwindowname", wid, check=False):
                    return wid
            return None

        self.wid = wait_until(find, timeout, what="the main window")
        return self.wid

    def title(self):
        return xdotool("getwindowname", self.window())

    def wait_title(self, expected, timeout=15.0):
        return wait_until(lambda: self.title() == expected, timeout, what="title %r (now %r)" % (expected, self.title()))

    def geometry(self):
        """Outer position and size of the window as the X server reports them."""
        out = xdotool("getwindowgeometry", "--shell", self.window())
        vals = dict(line.split("=") for line in out.splitlines() if "=" in line)
        return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])

    def settled_geometry(self, steady=0.6, timeout=10.0):
        """The geometry once the window has stopped moving: the window manager may still
        place it after it first shows, and a pointer aimed before that misses."""
        state = {"last": None, "since": time.monotonic()}

        def still():
            now = self.geometry()
            if now != state["last"]:
                state["last"], state["since"] = now, time.monotonic()
                return None
            return now if time.monotonic() - state["since"] >= steady else None
        return wait_until(still, timeout, what="the window to stop moving")

    def activate(self):
        xdotool("windowactivate", "--sync", self.window(), check=False)
        xdotool("windowfocus", "--sync", self.window(), check=False)

    def activate_for_keys(self, timeout=20.0):
        """Activates the main window and waits until it is the one keys go to (after a
        dialog closes the window manager can take a moment to give it back)."""
        def active():
            self.activate()
            return xdotool("getactivewindow", check=False) == str(self.window())
        wait_until(active, timeout, interval=0.2, what="the main window to take the keys")

    def key(self, *keys):
        self.activate()
        xdotool("key", "--clearmodifiers", *keys)

    def point_at(self, x, y, timeout=15.0):
        """Puts the pointer at window-relative coordinates and makes sure it landed there:
        a window the manager or the player moves just after it looked settled would take
        a click aimed before the move (on a busy machine, the title bar's)."""
        def landed():
            self.settled_geometry()
            x0, y0 = self.origin()
            xdotool("mousemove", "--window", self.window(), x, y)
            where = dict(kv.split(":") for kv in xdotool("getmouselocation").split() if ":" in kv)
            return (int(where["x"]), int(where["y"])) == (x0 + x, y0 + y) and self.origin() == (x0, y0)
        wait_until(landed, timeout, what="the pointer at (%d, %d) in the window" % (x, y))

    def origin(self):
        """The window's top left corner on the screen. (geometry() is xdotool's, which adds
        the frame's offset once more under a window manager that frames windows.)"""
        out = subprocess.run(["xwininfo", "-id", str(self.window())], capture_output=True, text=True, timeout=30).stdout
        vals = dict(line.strip().split(":", 1) for line in out.splitlines() if "Absolute upper-left" in line)
        return int(vals["Absolute upper-left X"]), int(vals["Absolute upper-left Y"])

    def click(self, x, y, button=1):
        """Clicks at window-relative coordinates."""
        self.activate()
        self.point_at(x, y)
        xdotool("click", button)

    def close(self, attempts=3):
        """Asks the window to close with the window manager's key, as a user does. The
        program hides its window as soon as a close reaches it; a window still shown a
        few seconds after the key never got it (the manager can drop the key while the
        focus is still coming back from a dialog), and the key is pressed again."""
        if self.proc.poll() is not None or not self.wid:
            return
        for _ in range(attempts):
            self.activate()
            xdotool("key", "alt+F4", check=False)
            try:
                wait_until(lambda: self.proc.poll() is not None or not self.shown(), 10, interval=0.1)
                return
            except AssertionError:
                pass
        raise AssertionError("the window stayed open after %d presses of Alt+F4" % attempts)

    def shown(self):
        """The main window is mapped and viewable."""
        out = subprocess.run(["xwininfo", "-id", str(self.window())], capture_output=True, text=True, timeout=30)
        return out.returncode == 0 and "IsViewable" in out.stdout

    def settled_after_picture(self, drawn, timeout=30.0):
        """The geometry once the item's picture is drawn and the window has stopped
        moving: the window fits itself to the video when the item has loaded, after its
        title showed, so a geometry read at the title can be the one before the fit."""
        wait_until(lambda: drawn(self), timeout, what="the picture")
        return self.settled_geometry(steady=1.0, timeout=timeout)

    def wait_exit(self, timeout=15.0):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("player did not end")

    def stdin_target(self):
        """What the player's descriptor 0 refers to now (None once it is closed)."""
        try:
            return os.readlink("/proc/%d/fd/0" % self.proc.pid)
        except OSError:
            return None

    def output(self):
        if not self.log.closed:
            self.log.flush()
        return read_text(self.log_path)

    def leak_report(self):
        """LeakSanitizer's report from the player's output, empty when there is none."""
        out = self.output()
        start = out.find(LEAK_MARK)
        if start < 0:
            return ""
        # From the report's banner line on; the summary closes it.
        start = out.rfind("\n", 0, start) + 1
        end = out.find("SUMMARY:", start)
        end = out.find("\n", end) if end >= 0 else -1
        return out[start:end if end >= 0 else len(out)]

    def check_no_leaks(self):
        report = self.leak_report()
        if report:
            raise AssertionError("the player ended with a leak report (exit status %s):\n%s"
                                 % (self.proc.returncode, report[:12000]))

    def sanitizer_report(self):
        """The first AddressSanitizer or UndefinedBehaviorSanitizer report in the player's
        output (leaks aside, which check_no_leaks reads), empty when there is none."""
        out = self.output()
        found = SANITIZER_MARK.search(out)
        if not found:
            return ""
        start = out.rfind("\n", 0, found.start()) + 1
        return out[start:start + 12000]

    def expect_exit(self, status):
        """The exit status stop() accepts: a negative number for a signal the test sent
        itself, None when the test has checked the ending on its own."""
        self.expected_status = status

    def stop(self, check_leaks=True, close_within=CLOSE_WITHIN):
        """Closes the player as a user would and waits for it. The test fails when the
        player does not close within close_within seconds (it is then killed), ends with
        another status than the expected one (0 unless expect_exit said otherwise), or
        printed a sanitizer report; a leak report fails it too unless check_leaks is False."""
        hung = False
        if self.proc.poll() is None:
            try:
                self.close()
            except AssertionError:
                pass  # the wait below tells
            try:
                self.proc.wait(close_within)
            except subprocess.TimeoutExpired:
                shown = [xdotool("getwindowname", w, check=False)
                         for w in xdotool("search", "--onlyvisible", "--pid", self.proc.pid, check=False).split()]
                hung = "windows shown: %r\n%s" % (shown, stacks(self.proc.pid))
                self.proc.kill()
                self.proc.wait()
        if not self.log.closed:
            self.log.close()
        # The copy of the binary is most of the folder's size.
        if not self.installed:
            try:
                os.remove(self.binary)
            except OSError:
                pass
        if self.stop_checked:
            return
        self.stop_checked = True
        problems = []
        if hung:
            problems.append("the player did not close within %d s and was killed; its threads were at:\n%s"
                            % (close_within, hung))
        elif self.expected_status is not None and self.proc.returncode != self.expected_status:
            problems.append("the player ended with status %s, not %s" % (self.proc.returncode, self.expected_status))
        report = self.sanitizer_report()
        if report:
            problems.append("the player printed a sanitizer report:\n" + report)
        if problems:
            raise AssertionError("\n".join(problems) + "\nplayer output:\n" + self.output()[-4000:])
        if check_leaks:
            self.check_no_leaks()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        # A failure already on its way is the one to report; the checks of the ending
        # follow it only when the test body passed.
        if exc[0] is not None:
            self.describe_failure()
            self.stop_checked = True
        self.stop()
        return False

    def describe_failure(self):
        """What a failed wait cannot say: where the pointer was, what was under it, and
        what the player printed."""
        try:
            where = xdotool("getmouselocation", check=False)
            print("pointer: %s; player window %s at %s" % (where, self.wid, self.geometry() if self.wid else None), file=sys.stderr)
        except Exception as e:  # the display itself may be what failed
            print("pointer unknown: %s" % e, file=sys.stderr)
        print("player output:\n" + self.output()[-4000:], file=sys.stderr)

    # --- pixels --------------------------------------------------------------------
    def grab(self):
        """The window's pixels as (width, height, rows of (r, g, b))."""
        # xwd walks the window's children to compose the image; when one of them (libmpv's
        # video window, a preview popup) comes or goes during that walk, xwd dies on an X
        # error and prints nothing. That is the moment, not the window: take it again.
        for attempt in range(5):
            run = subprocess.run(["xwd", "-silent", "-id", self.window()], capture_output=True, timeout=30)
            if len(run.stdout) >= 100:
                return parse_xwd(run.stdout)
            time.sleep(0.1)
        raise AssertionError("xwd could not grab the window: %s" % run.stderr.decode(errors="replace").strip())

    # --- dialogs and menus ---------------------------------------------------------
    def visible_windows(self):
        if self.proc.poll() is not None:
            raise AssertionError("player ended early: %s" % self.output())
        return xdotool("search", "--onlyvisible", "--pid", self.proc.pid, check=False).split()

    def windows_named(self, title):
        """This player's visible top-level windows of that title."""
        return [w for w in self.visible_windows() if is_managed(w) and xdotool("getwindowname", w, check=False) == title]

    def dialog(self, title, timeout=15.0):
        """Waits for this player's window of that title (a dialog, a message) and for the
        keyboard to be in it, and returns it. Keys typed before that go to the main
        window, where f, s, m and Space act."""
        wid = wait_until(lambda: (self.windows_named(title) or [None])[0], timeout, what="the %r window" % title)
        self.focus(wid, "the %r window" % title, timeout)
        return wid

    def focus(self, wid, what="the window", timeout=15.0):
        """Gives the keyboard to a window and waits until the X server says it has it."""
        def has_focus():
            if focused_window() == wid:
                return True
            xdotool("windowactivate", "--sync", wid, check=False)
            xdotool("windowfocus", "--sync", wid, check=False)
            return focused_window() == wid
        wait_until(has_focus, timeout, interval=0.2, what="the keyboard in " + what)

    def menus(self):
        """This player's open menus (the menu bar's, a context menu, their submenus): its
        windows the window manager leaves alone, tooltips aside. (Qt names a context
        menu's window type "normal".)"""
        return [w for w in self.visible_windows() if is_override_redirect(w) and "TOOLTIP" not in window_type(w)]

    def wait_menus(self, count=1, timeout=10.0):
        """Waits until that many menus are open (a submenu is one more); keys sent before
        a menu is up go to the window behind it."""
        return wait_until(lambda: (lambda m: m if len(m) >= count else None)(self.menus()), timeout,
                          what="%d open menu(s)" % count)

    def wait_no_menu(self, timeout=10.0):
        wait_until(lambda: not self.menus(), timeout, what="the menus to close")


def parse_xwd(data):
    header = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, width, height = header[0], header[1], header[2], header[3], header[4], header[5]
    byte_order, bpp, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    offset = header_size + ncolors * 12
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + (y + 1) * bytes_per_line]
        row = []
        # 32 bits per pixel normally; while the video's own window is mapped xwd
        # composes a 24-bit image with 3 bytes per pixel (its lines stay padded).
        step = bpp // 8
        for x in range(width):
            px = line[x * step: x * step + 4] if step >= 3 else b"\0\0\0\0"
            if byte_order == 0:  # LSB first: B G R x
                row.append((px[2], px[1], px[0]))
            else:
                row.append((px[1], px[2], px[3]))
        rows.append(row)
    return width, height, rows


# --- waits for the thing itself ------------------------------------------------------

def wait_steady(read, quiet=1.0, timeout=15.0, what="a steady value"):
    """Waits until read() gives the same value for quiet seconds running, and returns
    it: a paused position, a window that has stopped moving."""
    state = {"last": None, "since": None}

    def still():
        now = read()
        if state["since"] is None or now != state["last"]:
            state["last"], state["since"] = now, time.monotonic()
            return None
        return (now,) if time.monotonic() - state["since"] >= quiet else None
    return wait_until(still, timeout, interval=0.1, what=what)[0]


def holds(pred, seconds, what="the condition"):
    """Checks pred() again and again for that many seconds: for what must not happen
    (a paused position that moves, a dialog that closes), where no event marks the end."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not pred():
            raise AssertionError("no longer true: " + what)
        time.sleep(0.1)


def _dark_runs(row):
    runs, start = [], None
    for x, dark in enumerate(row + [False]):
        if dark and start is None:
            start = x
        elif not dark and start is not None:
            runs.append((start, x))
            start = None
    return runs


def button_glyph(block):
    """What a drawn transport button shows in a grab of its square (rows of pixels):
    "play" (a triangle: paused or stopped), "pause" (two bars: playing), or None for
    anything else, such as the video under a control panel still sliding in."""
    dark = [[sum(px) < 300 for px in row] for row in block]
    ys = [y for y, row in enumerate(dark) if any(row)]
    if len(ys) < 10:
        return None
    xs = [x for row in dark for x, d in enumerate(row) if d]
    top, bottom, left, right = ys[0], ys[-1], min(xs), max(xs)
    # Around the glyph the button's face is light and even.
    for y, row in enumerate(block):
        for x, px in enumerate(row):
            if not (top - 1 <= y <= bottom + 1 and left - 1 <= x <= right + 1) and min(px) < 200:
                return None
    middle = [_dark_runs(dark[y]) for y in ys[2:-2]]
    if all(len(runs) == 2 for runs in middle):
        return "pause"
    if all(len(runs) == 1 for runs in middle) and len({runs[0][0] for runs in middle}) == 1:
        widths = [runs[0][1] - runs[0][0] for runs in middle]
        if max(widths) >= 3 * min(widths):
            return "play"
    return None


def window_type(wid):
    out = subprocess.run(["xprop", "-id", str(wid), "_NET_WM_WINDOW_TYPE"], capture_output=True, text=True, timeout=30)
    return out.stdout if out.returncode == 0 else ""


def is_override_redirect(wid):
    out = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True, timeout=30)
    return "Override Redirect State: yes" in out.stdout


def focused_window():
    return xdotool("getwindowfocus", check=False)


# --- skips --------------------------------------------------------------------------

def full_run():
    """True under the test command (scripts/test), which installs and starts everything
    these tests need."""
    return os.environ.get("CORVENA_FULL_RUN") == "1"


def skip_unless_full_run(reason):
    """Skips the test for want of something the test command provides; under the test
    command that fails instead."""
    import unittest
    if full_run():
        raise AssertionError("missing, although the test command provides it: " + reason)
    raise unittest.SkipTest(reason)
