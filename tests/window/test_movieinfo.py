"""Info > Movie Info in the real binary against a movie-information service on loopback,
whose host comes from config.ini; and, with no configuration, against a stand-in for
Wikidata's API and Commons on loopback."""
import http.server
import json
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import unittest
import urllib.parse
import zlib

from harness import Player, TITLE, fixture, parse_xwd, wait_until, xdotool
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


def solid_png(width, height, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def statement(value, rank="normal"):
    if isinstance(value, dict) and "time" in value:
        kind = "time"
    elif isinstance(value, dict):
        kind = "wikibase-entityid"
    else:
        kind = "string"
    return {"mainsnak": {"snaktype": "value", "datavalue": {"value": value, "type": kind}}, "type": "statement",
            "rank": rank}


def item(qid, label, description="", **claims):
    entity = {"type": "item", "id": qid, "labels": {"en": {"language": "en", "value": label}}, "claims": {}}
    if description:
        entity["descriptions"] = {"en": {"language": "en", "value": description}}
    for prop, values in claims.items():
        entity["claims"][prop] = [statement(v) for v in values]
    return entity


def film(qid, label, description, day, **claims):
    return item(qid, label, description, P31=[{"entity-type": "item", "id": "Q11424"}],
                P577=[{"time": "+%sT00:00:00Z" % day, "precision": 11}], **claims)


# Two films of one name; the file's year picks the second.
ITEMS = {
    "Q501": film("Q501", "The Clip", "2019 short film", "2019-05-01"),
    "Q502": film("Q502", "The Clip", "2024 test film about a clip", "2024-05-12",
                 P57=[{"entity-type": "item", "id": "Q601"}], P18=["The Clip poster.png"], P345=["tt7654321"]),
    "Q601": item("Q601", "Ada Example"),
}
RED = (200, 30, 40)


class Wikidata(http.server.BaseHTTPRequestHandler):
    paths = []
    agents = []
    poster = solid_png(200, 300, RED)

    def answer(self, status, body, kind="application/json", location=None):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        if location:
            self.send_header("Location", location)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        Wikidata.paths.append(self.path)
        Wikidata.agents.append(self.headers.get("User-Agent", ""))
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/w/api.php" and query.get("action") == "wbsearchentities":
            hits = [{"id": q, "label": "The Clip"} for q in ("Q501", "Q502")] if query.get("search") == "The Clip" else []
            self.answer(200, json.dumps({"search": hits, "success": 1}).encode())
        elif url.path == "/w/api.php" and query.get("action") == "wbgetentities":
            found = {q: ITEMS.get(q, {"id": q, "missing": ""}) for q in query.get("ids", "").split("|")}
            self.answer(200, json.dumps({"entities": found, "success": 1}).encode())
        elif url.path.startswith("/wiki/Special:FilePath/"):
            self.answer(302, b"", location="/upload/poster.png")
        elif url.path == "/upload/poster.png":
            self.answer(200, Wikidata.poster, "image/png")
        else:
            self.answer(404, b"not here", "text/plain")

    def log_message(self, *args):
        pass


def grab_window(wid):
    run = subprocess.run(["xwd", "-silent", "-id", wid], capture_output=True, timeout=30, check=True)
    return parse_xwd(run.stdout), run.stdout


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



class MovieInfoFromWikidata(unittest.TestCase):
    def setUp(self):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Wikidata)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        Wikidata.paths = []
        Wikidata.agents = []
        self.folder = tempfile.mkdtemp(prefix="corvena-wikidata-")
        self.movie = os.path.join(self.folder, "The.Clip.2024.1080p.WEB-DL.x264-GRP.mkv")
        shutil.copy(fixture("clip.mkv"), self.movie)

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_with_no_configuration_the_lookup_fills_the_dialog_and_the_poster(self):
        root = "http://127.0.0.1:%d" % self.server.server_address[1]
        with Player(self.movie, env={"CORVENA_WIKIDATA_BASE": root}) as p:
            p.wait_title(os.path.basename(self.movie) + " - " + TITLE)
            choose(p, "Info", 2)
            wid = wait_until(lambda: visible_window_named(p, "Movie information"), 20, what="the movie dialog")
            # The cleaned title only; then the hits, the director's name, the poster.
            self.assertEqual(Wikidata.paths[0], "/w/api.php?action=wbsearchentities&search=The%20Clip&language=en"
                             "&uselang=en&type=item&limit=8&format=json")
            self.assertEqual(Wikidata.paths[1:], [
                "/w/api.php?action=wbgetentities&ids=Q501%7CQ502&props=labels%7Cdescriptions%7Cclaims&languages=en"
                "&languagefallback=1&format=json",
                "/w/api.php?action=wbgetentities&ids=Q601&props=labels&languages=en&languagefallback=1&format=json",
                "/wiki/Special:FilePath/The_Clip_poster.png?width=320",
                "/upload/poster.png"])
            self.assertTrue(all(a.startswith("CorvenaVideoPlayer/") for a in Wikidata.agents), Wikidata.agents)
            # The poster, 200 x 300 fitted into the 155 x 202 box at 16, 8, shows in the dialog.
            def poster_shown():
                (width, height, rows), _ = grab_window(wid)
                centre = rows[8 + 101][16 + 77]
                return centre if all(abs(a - b) < 16 for a, b in zip(centre, RED)) else None
            wait_until(poster_shown, 10, what="the poster in the dialog")
            (_, _, rows), _ = grab_window(wid)
            # Beside the poster box the dialog's own background.
            self.assertFalse(all(abs(a - b) < 16 for a, b in zip(rows[8 + 101][16 + 5], RED)))

if __name__ == "__main__":
    unittest.main()
