"""The desktop's view of the player on a private session bus: MPRIS state and commands,
and the screensaver held off while a video plays."""
import os
import re
import subprocess
import sys
import tempfile
import time

if not os.environ.get("CORVENA_PRIVATE_BUS"):
    # A bus of the test's own, so no desktop session is touched or needed.
    env = dict(os.environ, CORVENA_PRIVATE_BUS="1")
    sys.exit(subprocess.call(["dbus-run-session", "--", sys.executable, *sys.argv], env=env))

sys.path.insert(0, os.path.dirname(__file__))
from harness import Player, run_folder, wait_until  # noqa: E402

NAME = "org.mpris.MediaPlayer2.corvena_player"
PATH = "/org/mpris/MediaPlayer2"
PLAYER_IFACE = "org.mpris.MediaPlayer2.Player"


def gdbus(*args):
    out = subprocess.run(["gdbus", "call", "--session", "--dest", NAME, "--object-path", PATH, *args],
                         capture_output=True, text=True, timeout=10)
    return out.stdout.strip() if out.returncode == 0 else None


def prop(name):
    return gdbus("--method", "org.freedesktop.DBus.Properties.Get", PLAYER_IFACE, name)


def call(method, *args):
    return gdbus("--method", PLAYER_IFACE + "." + method, *args)


def status():
    m = re.search(r"'(\w+)'", prop("PlaybackStatus") or "")
    return m.group(1) if m else ""


def position_ms():
    text = prop("Position") or ""
    m = re.search(r"(-?\d+)", text.split("int64")[-1])
    return int(m.group(1)) // 1000 if m else -1


def make_clip(path, seconds):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                    "-i", "testsrc=size=160x120:rate=25:duration=%d" % seconds,
                    "-c:v", "mpeg4", "-q:v", "8", path], check=True, timeout=120)


def holds(saver):
    """Inhibits the stand-in screensaver granted that were not given back yet."""
    text = saver.text()
    return len(re.findall(r"^Inhibit ", text, re.M)) - len(re.findall(r"^UnInhibit ", text, re.M))


class Lines:
    """The lines a child process printed so far."""

    def __init__(self, argv):
        self.file = tempfile.NamedTemporaryFile("w+", delete=False)
        self.proc = subprocess.Popen(argv, stdout=self.file, stderr=subprocess.DEVNULL)

    def text(self):
        with open(self.file.name, errors="replace") as f:
            return f.read()

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def main():
    folder = run_folder("corvena-desktop-")
    media = os.path.join(folder, "media")
    os.mkdir(media)
    make_clip(os.path.join(media, "a.mkv"), 3)
    make_clip(os.path.join(media, "b.mkv"), 30)
    make_clip(os.path.join(media, "c.mkv"), 30)

    saver = Lines([os.environ["CORVENA_FAKE_SCREENSAVER"]])
    wait_until(lambda: "ready" in saver.text(), 20, what="the stand-in screensaver")
    monitor = Lines(["dbus-monitor", "--session", "type='signal',path='%s'" % PATH])

    os.mkdir(os.path.join(folder, "prog"))
    with Player(media, folder=os.path.join(folder, "prog")) as p:
        p.window()
        wait_until(lambda: status() == "Playing", 20, what="PlaybackStatus Playing (now %r)" % prop("PlaybackStatus"))
        assert "a.mkv" in prop("Metadata")
        wait_until(lambda: holds(saver) == 1, 10, what="Inhibit while playing: " + saver.text())

        # The short first clip ends and the next one starts on its own.
        def second_item():
            meta = prop("Metadata") or ""
            m = re.search(r"'mpris:length': <(?:int64 )?(\d+)>", meta)
            # The name and the length arrive a sample apart: wait for both.
            return "b.mkv" in meta and m and 29_000_000 <= int(m.group(1)) <= 31_000_000 and meta
        meta = wait_until(second_item, 20, what="the second item's metadata (%r)" % prop("Metadata"))
        assert "xesam:url" in meta and "xesam:title" in meta, meta
        wait_until(lambda: status() == "Playing", 10, what="Playing the second item")

        call("PlayPause")
        wait_until(lambda: status() == "Paused", 10, what="Paused after PlayPause")
        wait_until(lambda: holds(saver) == 0, 10, what="UnInhibit on pause: " + saver.text())
        taken = saver.text().count("Inhibit ")
        call("PlayPause")
        wait_until(lambda: status() == "Playing", 10, what="Playing after PlayPause")
        wait_until(lambda: holds(saver) == 1 and saver.text().count("Inhibit ") > taken, 10,
                   what="Inhibit again: " + saver.text())

        before = position_ms()
        call("Seek", "10000000")
        wait_until(lambda: position_ms() >= before + 8000, 10, what="position after Seek (%d)" % position_ms())
        wait_until(lambda: "member=Seeked" in monitor.text(), 10, what="the Seeked signal")

        call("Next")
        wait_until(lambda: "c.mkv" in (prop("Metadata") or ""), 15, what="the next item's metadata")
        assert "member=PropertiesChanged" in monitor.text()
        assert "PlaybackStatus" in monitor.text()

        gdbus("--method", "org.mpris.MediaPlayer2.Quit")
        code = p.wait_exit(20)
        assert code == 0, "exit status %r: %s" % (code, p.output())

    # Every hold the player took is given back by the time it has ended.
    text = saver.text()
    taken = re.findall(r"^Inhibit (\d+)", text, re.M)
    released = re.findall(r"^UnInhibit (\d+)", text, re.M)
    assert taken and sorted(taken) == sorted(released), text
    saver.stop()
    monitor.stop()
    print("desktop integration: ok")


if __name__ == "__main__":
    main()
