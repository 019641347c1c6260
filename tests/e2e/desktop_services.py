#!/usr/bin/python3
"""A notification server and a desktop portal that inhibits, of the tests' own, on the session
bus: they record what the player asks of them in files of a folder.

Usage:
  desktop_services.py serve DIR [silent]   serves org.freedesktop.Notifications and
                                           org.freedesktop.portal.Desktop until it is ended;
                                           with "silent" the notification server never answers
  desktop_services.py notices DIR          prints each notification: replaces_id, summary, body,
                                           image-path, app name, app icon, desktop-entry and
                                           category, separated by " | " (line breaks as "\\n")
  desktop_services.py inhibiting DIR       prints the inhibitions held now, one a line as
                                           "REASON (flags N)", then the most that were held at
                                           once and how many were closed and how many ended
                                           with their caller
"""

import json
import os
import sys

import dbus
import dbus.service

NOTIFICATIONS = "org.freedesktop.Notifications"
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
INHIBIT = "org.freedesktop.portal.Inhibit"
REQUEST = "org.freedesktop.portal.Request"


def append(path, record):
    with open(path, "a", encoding="utf-8") as out:
        out.write(json.dumps(record, ensure_ascii=False) + "\n")
        out.flush()
        os.fsync(out.fileno())


def records(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as source:
        return [json.loads(line) for line in source if line.strip()]


class Notifications(dbus.service.Object):
    def __init__(self, bus, folder, silent):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.log = os.path.join(folder, "notices")
        self.silent = silent
        self.next_id = 40

    @dbus.service.method(NOTIFICATIONS, out_signature="as", async_callbacks=("ok", "err"))
    def GetCapabilities(self, ok, err):
        if not self.silent:
            ok(["body", "body-markup"])

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("ok", "err"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout,
               ok, err):
        append(self.log, {
            "replaces_id": int(replaces_id), "summary": str(summary), "body": str(body),
            "image": str(hints.get("image-path", "")), "app_name": str(app_name),
            "app_icon": str(app_icon), "desktop_entry": str(hints.get("desktop-entry", "")),
            "category": str(hints.get("category", "")),
        })
        if self.silent:
            return
        # The notification shown keeps its id when it is replaced.
        if replaces_id == 0:
            self.next_id += 1
            replaces_id = self.next_id
        ok(dbus.UInt32(replaces_id))


class Request(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.path = path
        self.portal = portal

    @dbus.service.method(REQUEST)
    def Close(self):
        self.portal.closed(self.path)
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, folder):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.log = os.path.join(folder, "inhibitions")
        self.requests = {}  # handle -> (sender, request)
        # As the portal does, a caller's requests end when the caller leaves the bus.
        bus.add_signal_receiver(self.owner_changed, signal_name="NameOwnerChanged",
                                dbus_interface="org.freedesktop.DBus")

    def owner_changed(self, name, old_owner, new_owner):
        if new_owner or not name.startswith(":"):
            return
        for handle, (sender, request) in list(self.requests.items()):
            if sender == name:
                del self.requests[handle]
                request.remove_from_connection()
                append(self.log, {"gone": handle})

    @dbus.service.method(INHIBIT, in_signature="sua{sv}", out_signature="o",
                         sender_keyword="sender")
    def Inhibit(self, window, flags, options, sender=None):
        # Where the portal puts a caller's request: its unique name and its token.
        handle = "%s/request/%s/%s" % (PORTAL_PATH, sender[1:].replace(".", "_"),
                                      options.get("handle_token", "t"))
        self.requests[handle] = (str(sender), Request(self.bus, handle, self))
        append(self.log, {"inhibit": handle, "flags": int(flags),
                          "reason": str(options.get("reason", ""))})
        return dbus.ObjectPath(handle)

    def closed(self, handle):
        self.requests.pop(handle, None)
        append(self.log, {"close": handle})


def serve(folder, silent):
    import signal

    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    notifications = Notifications(bus, folder, silent)
    portal = Portal(bus, folder)
    # The names last, once the objects answer.
    names = [dbus.service.BusName(NOTIFICATIONS, bus, do_not_queue=True),
             dbus.service.BusName(PORTAL, bus, do_not_queue=True)]
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    del names, notifications, portal


def one_line(text):
    return text.replace("\n", "\\n")


def main(argv):
    command, folder = argv[1], argv[2]
    if command == "serve":
        serve(folder, len(argv) > 3 and argv[3] == "silent")
    elif command == "notices":
        for notice in records(os.path.join(folder, "notices")):
            print(" | ".join(one_line(str(notice[key])) for key in (
                "replaces_id", "summary", "body", "image", "app_name", "app_icon",
                "desktop_entry", "category")))
    elif command == "inhibiting":
        held, most = {}, 0
        closes = gone = 0
        for record in records(os.path.join(folder, "inhibitions")):
            if "inhibit" in record:
                held[record["inhibit"]] = (record["reason"], record["flags"])
                most = max(most, len(held))
            elif "close" in record:
                closes += 1
                held.pop(record["close"], None)
            else:
                gone += 1
                held.pop(record["gone"], None)
        for reason, flags in held.values():
            print(f"{reason} (flags {flags})")
        print(f"most {most}, closed {closes}, gone with the player {gone}")
    else:
        sys.exit(f"unknown command {command}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
