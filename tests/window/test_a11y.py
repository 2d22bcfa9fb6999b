"""The player as assistive technology sees it, through the real accessibility stack: a
private session bus with the AT-SPI registry, the program's accessible tree read and
worked with pyatspi, and a keyboard-only pass through the control panel with Tab."""
import os
import re
import shutil
import subprocess
import sys

if not os.environ.get("CORVENA_PRIVATE_BUS"):
    # A bus of the test's own (the accessibility bus and the registry start on it), and
    # the system's Python, which is where the Debian package puts pyatspi.
    env = dict(os.environ, CORVENA_PRIVATE_BUS="1")
    sys.exit(subprocess.call(["dbus-run-session", "--", "/usr/bin/python3", *sys.argv], env=env))

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

sys.path.insert(0, os.path.dirname(__file__))
from a11ytree import app_of, walk  # noqa: E402
from harness import Player, fixture, run_folder, wait_until, xdotool  # noqa: E402
from longclip import long_clip  # noqa: E402

A11Y_ON = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

# Every control of the panel and its role, as a screen reader finds them.
PANEL = [
    ("Seek bar", "slider"),
    ("Stop", "push button"),
    ("Back 10 seconds", "push button"),
    ("Forward 10 seconds", "push button"),
    ("Previous clip", "push button"),
    ("Next clip", "push button"),
    ("Playlist", "push button"),
    ("Loop mode: Don't loop", "push button"),
    ("Volume", "slider"),
    ("Mute", "push button"),
    ("Playback speed", "push button"),
    ("Fullscreen", "push button"),
]


def pump():
    """Lets the events the registry has sent reach their listeners."""
    ctx = GLib.MainContext.default()
    while ctx.iteration(False):
        pass


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find(app, name, role, visible=True):
    for node in walk(app):
        if node.name == name and node.getRoleName() == role and (showing(node) or not visible):
            return node
    return None


def wait_find(app, name, role, timeout=20.0):
    return wait_until(lambda: find(app, name, role), timeout, what="%s [%s] in the tree" % (name, role))


def value_text(node):
    return node.queryText().getText(0, -1)


def press(node, action):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    assert action in names, "%s has no %s action: %s" % (node.name, action, names)
    assert actions.doAction(names.index(action))


def focused(app):
    for node in walk(app):
        if node.getState().contains(pyatspi.STATE_FOCUSED) and showing(node):
            return node
    return None


def xdotool_key(key):
    """A key to whatever has the keyboard now (an open menu), without activating the window."""
    xdotool("key", "--clearmodifiers", key)


def make_folder():
    """a.mkv long enough to pause and seek in, b.mkv that cannot play, c.mkv short."""
    folder = run_folder("corvena-a11y-")
    media = os.path.join(folder, "media")
    os.mkdir(media)
    shutil.copy(long_clip(120), os.path.join(media, "a.mkv"))
    shutil.copy(fixture("corrupt.mkv"), os.path.join(media, "b.mkv"))
    shutil.copy(fixture("clip2.mkv"), os.path.join(media, "c.mkv"))
    return media


def tree_test(media):
    with Player(media, env=A11Y_ON) as p:
        p.window()
        app = wait_until(lambda: app_of(p.proc.pid), 30, what="the program on the accessibility bus")
        wait_find(app, "Pause", "push button")  # playing the folder's first file

        for name, role in PANEL:
            node = find(app, name, role)
            assert node is not None, "no %s [%s] in %s" % (name, role, [(n.name, n.getRoleName()) for n in walk(app)])
            assert node.description, "%s has no description" % name
        assert find(app, "Video", "filler") is not None

        # The seek bar speaks its value; the volume too.
        seek = find(app, "Seek bar", "slider")
        wait_until(lambda: re.fullmatch(r"\d+ seconds? of 2 minutes|1 minute( \d+ seconds?)? of 2 minutes",
                                        value_text(seek)), 20, what="seek bar text (%r)" % value_text(seek))
        assert seek.queryValue().maximumValue == 120, seek.queryValue().maximumValue
        assert value_text(find(app, "Volume", "slider")) == "70 percent"

        # The playlist grid reads each row: the loaded item with its length.
        grid = find(app, "Playlist", "table")
        cells = [n.name for n in walk(grid) if n.getRoleName() == "table cell"]
        assert cells[:2] == ["1", "a.mkv, 2 minutes"], cells
        assert "b.mkv" in cells and "c.mkv" in cells, cells

        # Play and pause through accessible actions; the button's name follows the state.
        press(find(app, "Pause", "push button"), "Press")
        play = wait_find(app, "Play", "push button")
        paused_at = value_text(seek)
        press(play, "Press")
        wait_find(app, "Pause", "push button")
        wait_until(lambda: value_text(seek) != paused_at, 20, what="playback to go on after Play")

        # Assistive technology sets the sliders: a seek to one minute, a volume step.
        seek.queryValue().currentValue = 60.0
        wait_until(lambda: value_text(seek).startswith("1 minute"), 20, what="the seek to 1:00 (%r)" % value_text(seek))
        volume = find(app, "Volume", "slider")
        press(volume, "Increase")
        wait_until(lambda: value_text(volume) == "75 percent", 10, what="75 percent (%r)" % value_text(volume))

        # The loop button's name says the mode.
        press(find(app, "Loop mode: Don't loop", "push button"), "Press")
        wait_find(app, "Loop mode: Loop song/clip", "push button")

        # A menu item through its accessible action: Help > About opens the about box.
        about = next(n for n in walk(app) if n.name == "About" and n.getRoleName() == "menu item")
        press(about, "Press")
        wait_until(lambda: any(n.name == "About" and n.getRoleName() in ("dialog", "frame") and showing(n)
                               for n in walk(app)), 20, what="the About window")

        # Status messages are announced: the status bar's name changes to the message.
        heard = []

        def on_name(event):
            if event.source is not None and event.source.getRoleName() == "status bar":
                heard.append(event.source.name)

        pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
        press(find(app, "Next clip", "push button"), "Press")  # b.mkv cannot play

        def announced():
            pump()
            return any(text.startswith("Cannot play") and "b.mkv" in text for text in heard)
        wait_until(announced, 30, what="the failure announced (heard %r)" % heard)
        pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")

        p.close()
        assert p.wait_exit(20) == 0, p.output()


def keyboard_test(media):
    """Tab alone reaches every panel control, each showing as focused; arrows work a
    focused slider and Enter presses a focused button."""
    with Player(media, env=A11Y_ON) as p:
        p.window()
        app = wait_until(lambda: app_of(p.proc.pid), 30, what="the program on the accessibility bus")
        seek = wait_find(app, "Seek bar", "slider")
        wait_find(app, "Pause", "push button")
        p.activate()
        # The grid's current cell also says "focused" (its view's current item, not the
        # keyboard's focus), so the video is looked for among the focused.
        wait_until(lambda: any(node.name == "Video" and showing(node) for node in walk(app)
                               if node.getState().contains(pyatspi.STATE_FOCUSED)),
                   20, what="the video focused at the start")

        # The focus as a screen reader follows it: the focus events of the tree. A
        # cell of the grid stands for the grid.
        events = []

        def on_focus(event):
            if event.detail1 == 1 and event.source is not None:
                events.append("Playlist" if event.source.getRoleName() == "table cell" else event.source.name)

        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")

        def latest():
            pump()
            return events[-1] if events else None

        def tab():
            before = latest()
            p.key("Tab")
            return wait_until(lambda: (lambda now: now if now is not None and now != before else None)(latest()),
                              10, what="the focus to move on from %r" % before)

        reached = []
        for _ in range(len(PANEL) + 6):
            reached.append(tab())
            if reached[-1] == "Video":
                break
        expected = ["Playlist", "Seek bar", "Pause"] + [name for name, _ in PANEL[1:]] + ["Video"]
        assert reached == expected, reached

        def tab_to(name):
            for _ in range(len(expected) + 1):
                if latest() == name:
                    return
                tab()
            raise AssertionError("Tab never reached " + name)

        tab_to("Volume")
        volume = find(app, "Volume", "slider")
        p.key("Right")
        wait_until(lambda: value_text(volume) == "75 percent", 10, what="75 percent (%r)" % value_text(volume))
        p.key("Down", "Down", "Down")
        wait_until(lambda: value_text(volume) == "60 percent", 10, what="60 percent (%r)" % value_text(volume))

        # Enter on the focused Stop button stops at the start. The focus shows: a ring in
        # the highlight colour just outside the button (panel 87 px above a 21 px status
        # bar; the button 40 px down in the panel).
        tab_to("Stop")
        _, height, rows = wait_until(lambda: p.grab(), 10, what="the window's pixels")
        ring_row = rows[height - 21 - 87 + 40 - 1]
        band = [ring_row[x] for x in range(56, 72)]
        assert all(b > r + 60 for r, _, b in band), "no focus ring above Stop: %r" % band
        p.key("Return")
        wait_find(app, "Play", "push button")
        wait_until(lambda: value_text(seek).startswith("0 seconds of"), 20, what="stopped (%r)" % value_text(seek))

        # Enter on the focused Play button plays, and the focus moves to Pause in its place.
        tab_to("Play")
        p.key("Return")
        wait_until(lambda: latest() == "Pause", 10, what="the focus on Pause after Play (%r)" % latest())

        # The menus by their accelerators: Alt+H opens Help, A chooses About.
        # On a loaded machine the first chord, sent while playback settles after Play, has
        # left no open menu in the tree; the chord is given up to three times.
        def help_menu_open():
            return any(n.getRoleName() == "popup menu" and showing(n) for n in walk(app))

        for attempt in range(3):
            p.key("alt+h")
            try:
                wait_until(help_menu_open, 10, what="the Help menu open")
                break
            except AssertionError:
                if attempt == 2:
                    raise
        xdotool_key("a")
        wait_until(lambda: any(n.name == "About" and n.getRoleName() in ("dialog", "frame") and showing(n)
                               for n in walk(app)), 20, what="the About window")

        p.close()
        assert p.wait_exit(20) == 0, p.output()


def main():
    media = make_folder()
    tree_test(media)
    keyboard_test(media)
    print("accessibility: ok")


if __name__ == "__main__":
    main()
