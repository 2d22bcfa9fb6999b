"""The program's accessible tree as the AT-SPI registry shows it, for tests that run on a
private session bus of their own."""
import pyatspi
from gi.repository import GLib


def app_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            pass
    return None


def walk(node, depth=0):
    """Every accessible below node (menus included, whether open or not)."""
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)
