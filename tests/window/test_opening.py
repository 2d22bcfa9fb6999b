"""Opening items in the real binary with real libmpv: from the command line, through
File > Open, and a video-site page resolved by a stand-in yt-dlp beside the binary."""
import os
import shutil
import tempfile
import time
import unittest

from harness import Player, TITLE, fixture, wait_until, xdotool


def video_drawn(p):
    w, h, rows = p.grab()
    # The test picture is colourful; an empty video area is black.
    return sum(rows[(h - 108) // 2][w // 2]) > 60


class Opening(unittest.TestCase):
    def test_command_line_clip_plays_with_its_caption(self):
        with Player(fixture("clip.mkv")) as p:
            p.wait_title("clip.mkv - " + TITLE)
            wait_until(lambda: video_drawn(p), 20, what="the clip drawn")

    def test_file_open_dialog(self):
        with Player() as p:
            p.window()
            p.click(15, 10)  # the File menu
            time.sleep(0.5)
            xdotool("key", "Down", "Return")  # Open
            wait_until(lambda: any(xdotool("getwindowname", w, check=False) == "Open"
                                   for w in xdotool("search", "--onlyvisible", "--pid", p.proc.pid, check=False).split()),
                       10, what="the file dialog")
            xdotool("type", "--delay", "5", fixture("clip2.mkv"))
            xdotool("key", "Return")
            p.wait_title("clip2.mkv - " + TITLE)
            wait_until(lambda: video_drawn(p), 20, what="the clip drawn")

    def test_video_site_page_is_resolved_by_the_tool_beside_the_program(self):
        # The stand-in answers with local media in a folder named like the site's
        # media host, so real libmpv plays it.
        media = tempfile.mkdtemp(prefix="corvena-media-")
        self.addCleanup(shutil.rmtree, media, True)
        host = os.path.join(media, "googlevideo.com")
        os.mkdir(host)
        shutil.copy(fixture("clip2.mkv"), os.path.join(host, "video.mkv"))
        shutil.copy(fixture("audio.flac"), os.path.join(host, "audio.flac"))
        tool = ("#!/bin/sh\n"
                "printf '%%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
                "printf '%s/video.mkv\\n%s/audio.flac\\n'\n") % (host, host)
        page = "https://www.youtube.com/watch?v=abc&list=x"
        with Player(page, files={"yt-dlp": (tool, 0o755)}) as p:
            p.wait_title("Web Playback - " + TITLE)
            wait_until(lambda: video_drawn(p), 20, what="the resolved video drawn")
            with open(os.path.join(p.dir, "args.txt")) as f:
                self.assertEqual(f.read().splitlines(), ["3", "--get-url", "-f best/bestvideo+bestaudio", page])


if __name__ == "__main__":
    unittest.main()
