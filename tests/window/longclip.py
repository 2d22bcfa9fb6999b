"""A clip long enough to pause, seek and wait in, made with ffmpeg for the test run."""
import os
import subprocess

from harness import run_folder

_made = {}


def long_clip(seconds=120):
    if seconds not in _made:
        folder = run_folder("corvena-long-")
        path = os.path.join(folder, "long.mkv")
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                        "-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=%d" % seconds,
                        "-f", "lavfi", "-i", "sine=frequency=440:duration=%d" % seconds,
                        "-c:v", "mpeg4", "-q:v", "10", "-c:a", "aac", "-b:a", "32k", path],
                       check=True, timeout=120)
        _made[seconds] = path
    return _made[seconds]
