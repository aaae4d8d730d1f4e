#!/usr/bin/python3
# A gtk-vnc client (Debian's gir1.2-gtk-vnc-2.0) that connects to the gateway and
# either types "a", Shift+"B", clicks button 1 at (x, y) and leaves, or stays
# connected (showing the server's cursor) until it is stopped.
# Usage: gtkvnc_input.py PORT input X Y | gtkvnc_input.py PORT stay
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GtkVnc", "2.0")
from gi.repository import Gdk, GLib, Gtk, GtkVnc  # noqa: E402

port, mode = sys.argv[1], sys.argv[2]
x, y = (int(sys.argv[3]), int(sys.argv[4])) if mode == "input" else (0, 0)
result = {"code": 2}


def act():
    display.send_keys([Gdk.KEY_a])
    # An RFB keysym names the character: Shift held with "B", as a keyboard sends it.
    display.send_keys([Gdk.KEY_Shift_L, Gdk.KEY_B])
    display.send_pointer(x, y, 1)
    display.send_pointer(x, y, 0)
    result["code"] = 0
    # Time for the events to leave before the connection closes.
    GLib.timeout_add(1500, Gtk.main_quit)
    return False


def initialised(_display):
    print("initialised", flush=True)
    if mode == "input":
        GLib.timeout_add(300, act)
    else:
        result["code"] = 0


def disconnected(_display):
    print("disconnected", flush=True)
    Gtk.main_quit()


window = Gtk.Window()
display = GtkVnc.Display()
display.set_read_only(False)
window.add(display)
window.show_all()
display.connect("vnc-initialized", initialised)
display.connect("vnc-disconnected", disconnected)
display.open_host("127.0.0.1", port)
GLib.timeout_add(30000 if mode == "input" else 60000, Gtk.main_quit)
Gtk.main()
print("sent" if result["code"] == 0 else "not sent", flush=True)
sys.exit(result["code"])
