"""Opening items in the real binary with real libmpv: from the command line, through
File > Open, and a video-site page resolved by a stand-in yt-dlp beside the binary."""
import os
import shutil
import tempfile
import unittest

from harness import Player, TITLE, fixture, run_folder, wait_until, xdotool


def video_drawn(p):
    w, h, rows = p.grab()
    # The test picture is colourful; an empty video area is black.
    return sum(rows[(h - 108) // 2][w // 2]) > 60


class Opening(unittest.TestCase):
    def test_command_line_clip_plays_with_its_caption(self):
        with Player(fixture("clip.mkv")) as p:
            p.wait_title("clip.mkv - " + TITLE)
            wait_until(lambda: video_drawn(p), 20, what="the clip drawn")

    def test_relative_paths_and_file_urls_become_one_absolute_item(self):
        """The same file given as a name relative to the start folder and as the
        desktop's file:// URL: one decoded title, one Recent entry, absolute."""
        import json
        import urllib.parse
        folder = run_folder("corvena-")
        name = "Caf\u00e9 #1.mkv"
        shutil.copy(fixture("clip.mkv"), os.path.join(folder, name))
        path = os.path.join(folder, name)
        url = "file://" + urllib.parse.quote(path)

        def recent():
            try:
                with open(os.path.join(folder, "state.json"), encoding="utf-8") as f:
                    return json.load(f).get("recent", [])
            except (OSError, ValueError):
                return []

        for arg in (name, url):
            with self.subTest(arg=arg):
                with Player(arg, folder=folder) as p:
                    p.wait_title(name + " - " + TITLE, 30)
                    wait_until(lambda: path in recent(), 30, what="the item in Recent")
                    p.close()
                    p.wait_exit()
                self.assertEqual(recent(), [path])

    def test_file_open_dialog(self):
        with Player() as p:
            p.window()
            p.click(15, 10)  # the File menu
            p.wait_menus()
            xdotool("key", "Down", "Return")  # Open
            # The name box's completer may take the first Return: the name is typed again
            # until it opens, each time once the dialog has the keyboard.
            for attempt in range(3):
                p.dialog("Open")
                xdotool("key", "ctrl+a")
                xdotool("type", "--delay", "5", fixture("clip2.mkv"))
                xdotool("key", "Return")
                try:
                    p.wait_title("clip2.mkv - " + TITLE, 8)
                    break
                except AssertionError:
                    if attempt == 2:
                        raise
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
