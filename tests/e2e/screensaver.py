"""A stand-in for a desktop's screen saver on a private session bus.

Owns org.freedesktop.ScreenSaver and answers Inhibit and UnInhibit on both
object paths desktops offer, dropping a caller's inhibits once its
connection closes, as GNOME, KDE and Xfce do. Every change is appended to
the log file given, one line each, flushed at once:

    ready
    inhibit COOKIE SENDER APPLICATION|REASON
    uninhibit COOKIE SENDER
    lost COOKIE SENDER          (the caller's connection closed)

Usage: screensaver.py LOG
"""

import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.ScreenSaver"
XML = """
<node>
  <interface name="org.freedesktop.ScreenSaver">
    <method name="Inhibit">
      <arg name="application_name" type="s" direction="in"/>
      <arg name="reason_for_inhibit" type="s" direction="in"/>
      <arg name="cookie" type="u" direction="out"/>
    </method>
    <method name="UnInhibit">
      <arg name="cookie" type="u" direction="in"/>
    </method>
  </interface>
</node>
"""

log = open(sys.argv[1], "a", buffering=1)
held = {}  # cookie: sender
watches = {}  # sender: name watch
last = 0


def write(line):
    log.write(line + "\n")
    log.flush()


def vanished(connection, sender):
    for cookie in [c for c, s in held.items() if s == sender]:
        del held[cookie]
        write("lost %d %s" % (cookie, sender))
    Gio.bus_unwatch_name(watches.pop(sender))


def call(connection, sender, path, interface, method, params, invocation):
    global last
    if method == "Inhibit":
        application, reason = params.unpack()
        last += 1
        held[last] = sender
        if sender not in watches:
            watches[sender] = Gio.bus_watch_name_on_connection(
                connection, sender, Gio.BusNameWatcherFlags.NONE, None, vanished)
        write("inhibit %d %s %s|%s" % (last, sender, application, reason))
        invocation.return_value(GLib.Variant("(u)", (last,)))
    else:
        (cookie,) = params.unpack()
        if held.get(cookie) == sender:
            del held[cookie]
            write("uninhibit %d %s" % (cookie, sender))
        invocation.return_value(None)


def acquired(connection, name):
    write("ready")


def bus(connection, name):
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    for path in ("/org/freedesktop/ScreenSaver", "/ScreenSaver"):
        connection.register_object(path, info, call, None, None)


Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, bus, acquired,
                 lambda connection, name: sys.exit(1))
GLib.MainLoop().run()
