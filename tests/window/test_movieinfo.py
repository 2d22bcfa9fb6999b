"""Info > Movie Info in the real binary against a movie-information service on loopback,
whose host comes from config.ini."""
import http.server
import os
import threading
import unittest

from harness import Player, TITLE, fixture, wait_until, xdotool
from test_settings import choose, read_config


class Service(http.server.BaseHTTPRequestHandler):
    paths = []
    body = b""

    def do_GET(self):
        Service.paths.append(self.path)
        self.send_response(200)
        self.send_header("Content-Length", str(len(Service.body)))
        self.end_headers()
        self.wfile.write(Service.body)

    def log_message(self, *args):
        pass


def visible_window_named(player, name):
    for wid in xdotool("search", "--onlyvisible", "--pid", player.proc.pid, check=False).split():
        if xdotool("getwindowname", wid, check=False) == name:
            return wid
    return None


class MovieInfo(unittest.TestCase):
    def setUp(self):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Service)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        Service.paths = []
        with open(fixture("still.png"), "rb") as f:
            poster = f.read()
        text = b"Clip\r\nA test clip\r\nTwo seconds\r\n1234567"
        Service.body = b"%010d" % len(text) + text + poster

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()

    def test_movie_info_asks_the_configured_service_and_shows_the_dialog(self):
        keys = "[MovieInfo]\nHost=127.0.0.1:%d\nTitleHost=titles.example\n" % self.server.server_address[1]
        with Player(fixture("clip.mkv"), config=keys) as p:
            p.wait_title("clip.mkv - " + TITLE)
            choose(p, "Info", 2)
            wait_until(lambda: visible_window_named(p, "Movie information"), 20, what="the movie dialog")
            self.assertEqual(Service.paths, ["/movie/?t=clip"])
            folder = p.dir
        # The keys survive the settings being written at close.
        self.assertIn(keys, read_config(folder))


if __name__ == "__main__":
    unittest.main()
