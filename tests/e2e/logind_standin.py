#!/usr/bin/python3
"""A stand-in for the login manager (systemd-logind) on a private D-Bus bus: only what xss-lock
asks of it, so that xss-lock runs where no login manager is, without touching the session of
whoever runs the tests. It prints each call, one a line, and "ready" once it serves.

    logind_standin.py BUS_ADDRESS
"""
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
SESSION_PATH = "/org/freedesktop/login1/session/watchsaver_test"


def say(*words):
    print(*words, flush=True)


class Session(dbus.service.Object):
    @dbus.service.method(SESSION, in_signature="b")
    def SetLockedHint(self, locked):
        say("locked-hint", bool(locked))

    @dbus.service.method(SESSION, in_signature="b")
    def SetIdleHint(self, idle):
        say("idle-hint", bool(idle))

    @dbus.service.signal(SESSION)
    def Lock(self):
        pass

    @dbus.service.signal(SESSION)
    def Unlock(self):
        pass


class Manager(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.inhibitors = []  # held open: closing one ends the inhibition

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        say("session-by-pid", int(pid))
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSession(self, session_id):
        say("session", str(session_id))
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(MANAGER, in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        say("inhibit", str(what), str(mode))
        read_end, write_end = os.pipe()
        self.inhibitors.append(write_end)
        fd = dbus.types.UnixFd(read_end)  # a copy of it
        os.close(read_end)
        return fd

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    name = dbus.service.BusName("org.freedesktop.login1", bus)  # kept for the run
    Manager(bus, "/org/freedesktop/login1")
    Session(bus, SESSION_PATH)
    say("ready")
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()
