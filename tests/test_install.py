"""Installs the build into a temporary prefix and packages it: the files are where the
desktop looks for them, the validators accept them without a note, and the package
names what it needs at run time and holds what Debian expects (a copyright file, a
compressed man page, a stripped program)."""
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile

BUILD = sys.argv[1]
DESKTOP_ID = "org.corvena.VideoPlayer"
COMPONENT_ID = "org.corvena.videoplayer"


def run(*argv, **kw):
    out = subprocess.run(argv, capture_output=True, text=True, timeout=600, **kw)
    assert out.returncode == 0, "%s failed (%d):\n%s%s" % (" ".join(argv), out.returncode, out.stdout, out.stderr)
    return out.stdout


def main():
    prefix = tempfile.mkdtemp(prefix="corvena-install-")
    atexit.register(shutil.rmtree, prefix, True)
    run("cmake", "--install", BUILD, "--prefix", prefix)
    share = os.path.join(prefix, "share")
    expected = [
        "bin/corvena-player",
        "share/applications/%s.desktop" % DESKTOP_ID,
        "share/metainfo/%s.metainfo.xml" % COMPONENT_ID,
        "share/man/man1/corvena-player.1.gz",
        "share/doc/corvena-player/copyright",
        "share/icons/hicolor/scalable/apps/corvena-player.svg",
    ] + ["share/icons/hicolor/%dx%d/apps/corvena-player.png" % (s, s) for s in (16, 22, 24, 32, 48, 64, 128, 256)]
    missing = [f for f in expected if not os.path.isfile(os.path.join(prefix, f))]
    assert not missing, "not installed: %s" % missing
    assert os.access(os.path.join(prefix, "bin/corvena-player"), os.X_OK)

    run("desktop-file-validate", os.path.join(share, "applications", DESKTOP_ID + ".desktop"))
    metainfo = os.path.join(share, "metainfo", COMPONENT_ID + ".metainfo.xml")
    # Not even a pedantic note: every line of a note starts with its level letter.
    report = run("appstreamcli", "validate", "--pedantic", "--no-net", metainfo)
    notes = [l for l in report.splitlines() if re.match(r"^[EWIP]: ", l)]
    assert not notes, report
    meta = open(metainfo).read()
    assert "<project_license>GPL-2.0-or-later</project_license>" in meta, meta
    assert re.search(r"<screenshot type=\"default\">\s*<caption>[^<]+</caption>\s*<image>https://", meta), meta
    entry = open(os.path.join(share, "applications", DESKTOP_ID + ".desktop")).read()
    assert "Exec=corvena-player %U" in entry
    mime = re.search(r"^MimeType=(.*)$", entry, re.M).group(1).split(";")
    for needed in ("video/mp4", "video/x-matroska", "video/x-ms-wmv", "audio/mpeg", "audio/mp4", "audio/x-mpegurl"):
        assert needed in mime, "MimeType lacks %s: %s" % (needed, mime)

    copyright = open(os.path.join(share, "doc/corvena-player/copyright")).read()
    assert copyright.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
    assert re.search(r"^License: GPL-2\+$", copyright, re.M), copyright
    assert "/usr/share/common-licenses/GPL-2" in copyright, copyright

    # The man page is compressed as Debian ships them, and renders without warnings.
    page = os.path.join(share, "man/man1/corvena-player.1.gz")
    with open(page, "rb") as f:
        assert f.read(2) == b"\x1f\x8b", "the man page is not gzipped"
    man = subprocess.run(["man", "--warnings", "-l", page],
                         capture_output=True, text=True, timeout=60, env=dict(os.environ, MANWIDTH="80"))
    assert man.returncode == 0 and "corvena-player" in man.stdout and not man.stderr.strip(), man.stderr

    # The Debian package: its run-time dependencies, and the files at their places.
    out_dir = tempfile.mkdtemp(prefix="corvena-package-")
    atexit.register(shutil.rmtree, out_dir, True)
    run("cpack", "-G", "DEB", "-B", out_dir, "--config", os.path.join(BUILD, "CPackConfig.cmake"))
    debs = [f for f in os.listdir(out_dir) if f.endswith(".deb")]
    assert len(debs) == 1, os.listdir(out_dir)
    deb = os.path.join(out_dir, debs[0])
    depends = [l for l in run("dpkg-deb", "--field", deb, "Depends").split(",")]
    names = {d.strip().split()[0] for d in depends if d.strip()}
    for needed in ("libmpv2", "libqt6widgets6", "libqt6network6", "libqt6dbus6"):
        assert needed in names, "Depends lacks %s: %s" % (needed, depends)
    contents = run("dpkg-deb", "--contents", deb)
    for f in ("./usr/bin/corvena-player", "./usr/share/applications/%s.desktop" % DESKTOP_ID,
              "./usr/share/doc/corvena-player/copyright", "./usr/share/man/man1/corvena-player.1.gz"):
        assert f in contents, contents
    assert "./usr/share/man/man1/corvena-player.1\n" not in contents, contents

    # The packaged program carries no symbols; they are in the debug-symbols package.
    unpacked = os.path.join(out_dir, "unpacked")
    run("dpkg-deb", "-x", deb, unpacked)
    sections = run("readelf", "-S", "-W", os.path.join(unpacked, "usr/bin/corvena-player"))
    kept = sorted(set(re.findall(r"\.debug_\w+|\.symtab\b", sections)))
    assert not kept, "the packaged program is not stripped: %s" % kept
    ddebs = [f for f in os.listdir(out_dir) if f.endswith(".ddeb")]
    assert len(ddebs) == 1, os.listdir(out_dir)
    ddeb = os.path.join(out_dir, ddebs[0])
    assert run("dpkg-deb", "--field", ddeb, "Package").strip() == "corvena-player-dbgsym"
    build_id = re.search(r"Build ID: ([0-9a-f]+)", run("readelf", "-n", os.path.join(unpacked, "usr/bin/corvena-player")))
    assert build_id, "the program has no build id"
    symbols = "./usr/lib/debug/.build-id/%s/%s.debug" % (build_id.group(1)[:2], build_id.group(1)[2:])
    assert symbols in run("dpkg-deb", "--contents", ddeb), run("dpkg-deb", "--contents", ddeb)
    print("install and package: ok")


if __name__ == "__main__":
    main()
