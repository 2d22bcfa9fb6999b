"""Installs the build into a temporary prefix and packages it: the files are where the
desktop looks for them, the validators accept them, and the package names what it needs
at run time."""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile

BUILD = sys.argv[1]
DESKTOP_ID = "org.corvena.VideoPlayer"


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
        "share/metainfo/%s.metainfo.xml" % DESKTOP_ID,
        "share/man/man1/corvena-player.1",
        "share/icons/hicolor/scalable/apps/corvena-player.svg",
    ] + ["share/icons/hicolor/%dx%d/apps/corvena-player.png" % (s, s) for s in (16, 22, 24, 32, 48, 64, 128, 256)]
    missing = [f for f in expected if not os.path.isfile(os.path.join(prefix, f))]
    assert not missing, "not installed: %s" % missing
    assert os.access(os.path.join(prefix, "bin/corvena-player"), os.X_OK)

    run("desktop-file-validate", os.path.join(share, "applications", DESKTOP_ID + ".desktop"))
    run("appstreamcli", "validate", "--no-net", os.path.join(share, "metainfo", DESKTOP_ID + ".metainfo.xml"))
    entry = open(os.path.join(share, "applications", DESKTOP_ID + ".desktop")).read()
    assert "MimeType=video/" in entry and "Exec=corvena-player %U" in entry
    # The man page renders without warnings.
    man = subprocess.run(["man", "--warnings", "-l", os.path.join(share, "man/man1/corvena-player.1")],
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
    for f in ("./usr/bin/corvena-player", "./usr/share/applications/%s.desktop" % DESKTOP_ID):
        assert f in contents, contents
    print("install and package: ok")


if __name__ == "__main__":
    main()
