#!/usr/bin/python3
"""A StatusNotifierItem tray host of the tests' own, as KDE, GNOME's AppIndicator, Xfce and the
Wayland bars are to the player: it owns the watcher's name, says a host is registered, and reads
and drives the items that register with it.

It reads an item's menu as the hosts that ask least do (xfce4-sntray-plugin, GNOME's
AppIndicator extension): once, when the item registers, and afterwards only when the menu says
its layout changed (LayoutUpdated). It never asks the menu to show (AboutToShow), so it shows a
stale menu unless the player tells it of each change.

Usage:
  sni_host.py watch FILE          serves the watcher; writes each registered item to FILE as
                                  "SERVICE PATH", one a line, and the layout of its menu as last
                                  read to FILE.menu, until it is ended
  sni_host.py item FILE           prints the last item's Title, icon, ToolTip and Menu
  sni_host.py menu FILE           prints the menu's layout as the host last read it: one line an
                                  item, "-" for a separator
  sni_host.py click FILE LABEL    clicks the item with that label in the menu as last read
  sni_host.py activate FILE       calls the item's Activate
  sni_host.py contextmenu FILE    calls the item's ContextMenu, as a host that draws no menu does
Each call but watch fails (status 1) when the player does not answer within CALL_TIMEOUT seconds.
"""

import os
import sys

import dbus
import dbus.service

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"
CALL_TIMEOUT = 10

# Qt reads IsStatusNotifierHostRegistered through the introspection data, so the property must be
# listed there; dbus-python's own introspection lists no properties.
WATCHER_XML = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg direction="out" type="s"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg direction="in" type="s"/><arg direction="in" type="s"/>
      <arg direction="out" type="v"/>
    </method>
    <method name="GetAll">
      <arg direction="in" type="s"/><arg direction="out" type="a{sv}"/>
    </method>
  </interface>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg direction="in" type="s"/></method>
    <method name="RegisterStatusNotifierHost"><arg direction="in" type="s"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


def layout_rows(children):
    """The top level of a layout as (id, label) pairs, label "-" for a separator."""
    rows = []
    for child in children:
        item_id, properties, _ = child
        if properties.get("type") == "separator":
            rows.append((int(item_id), "-"))
        else:
            rows.append((int(item_id), str(properties.get("label", ""))))
    return rows


def menu_file(items_file):
    return items_file + ".menu"


def write_menu(items_file, revision, rows):
    """Writes the layout read: its revision, then "ID LABEL" a line; replaced whole."""
    part = menu_file(items_file) + ".part"
    with open(part, "w", encoding="utf-8") as out:
        out.write(f"{revision}\n")
        for item_id, label in rows:
            out.write(f"{item_id} {label}\n")
    os.replace(part, menu_file(items_file))


class MenuReader:
    """Follows one item's menu: reads its layout once, then again after each LayoutUpdated, one
    read at a time; updates that come during a read are read once it is over."""

    def __init__(self, bus, service, menu_path, items_file):
        self.menu = bus.get_object(service, menu_path, introspect=False)
        self.items_file = items_file
        self.reading = False
        self.stale = False
        bus.add_signal_receiver(self.on_layout_updated, signal_name="LayoutUpdated",
                                dbus_interface=MENU, bus_name=service, path=menu_path)
        self.read()

    def on_layout_updated(self, revision, parent):
        self.stale = True
        if not self.reading:
            self.read()

    def read(self):
        self.reading = True
        self.stale = False
        self.menu.GetLayout(dbus.Int32(0), dbus.Int32(-1), dbus.Array([], signature="s"),
                            dbus_interface=MENU, timeout=CALL_TIMEOUT,
                            reply_handler=self.on_layout, error_handler=self.on_error)

    def on_layout(self, revision, layout):
        _, _, children = layout
        write_menu(self.items_file, int(revision), layout_rows(children))
        self.done()

    def on_error(self, error):
        print(f"GetLayout: {error}", file=sys.stderr, flush=True)
        self.done()

    def done(self):
        self.reading = False
        if self.stale:
            self.read()


class Watcher(dbus.service.Object):
    def __init__(self, bus, items_file):
        super().__init__(bus, WATCHER_PATH)
        self.bus = bus
        self.items = []
        self.items_file = items_file
        self.readers = []

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
    def Introspect(self):
        return WATCHER_XML

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its service, or only its path on the caller's connection.
        if service.startswith("/"):
            entry = f"{sender} {service}"
        else:
            entry = f"{service} /StatusNotifierItem"
        self.items.append(entry)
        with open(self.items_file, "a", encoding="utf-8") as out:
            out.write(entry + "\n")
        self.StatusNotifierItemRegistered(entry)
        # The menu is read once this call has been answered: the item may wait for the answer.
        item_service, item_path = entry.split()
        proxy = self.bus.get_object(item_service, item_path, introspect=False)
        proxy.Get(ITEM, "Menu", dbus_interface=PROPERTIES, timeout=CALL_TIMEOUT,
                  reply_handler=lambda path: self.follow_menu(item_service, path),
                  error_handler=lambda error: print(f"Menu: {error}", file=sys.stderr,
                                                    flush=True))

    def follow_menu(self, service, menu_path):
        self.readers.append(MenuReader(self.bus, service, menu_path, self.items_file))

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, entry):
        pass

    def _properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self._properties()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self._properties()


def watch(items_file):
    import signal

    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    open(items_file, "w", encoding="utf-8").close()
    watcher = Watcher(bus, items_file)
    # The name last, once the object answers.
    name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    del name, watcher


def last_item(items_file):
    with open(items_file, encoding="utf-8") as source:
        lines = [line.split() for line in source if line.strip()]
    if not lines:
        sys.exit("no item has registered")
    return lines[-1]


def item_property(bus, service, path, name):
    proxy = bus.get_object(service, path, introspect=False)
    return proxy.Get(ITEM, name, dbus_interface=PROPERTIES, timeout=CALL_TIMEOUT)


def menu_of(bus, service, path):
    menu_path = item_property(bus, service, path, "Menu")
    return bus.get_object(service, menu_path, introspect=False)


def shown_menu(items_file):
    """The menu as the host last read it, as (id, label) pairs; none before the first read."""
    try:
        with open(menu_file(items_file), encoding="utf-8") as source:
            lines = source.read().splitlines()
    except FileNotFoundError:
        return []
    return [(int(item_id), label) for item_id, _, label in
            (line.partition(" ") for line in lines[1:])]


def icon_summary(pixmaps, name):
    """Says whether the item shows a picture: a theme name, or pixmaps whose bytes fit their
    size and are not all clear."""
    if name:
        return "icon named"
    good = [p for p in pixmaps
            if int(p[0]) >= 16 and int(p[1]) >= 16 and len(p[2]) == int(p[0]) * int(p[1]) * 4
            and any(bytes(p[2]))]
    return "icon pixmap" if good else f"no icon ({len(pixmaps)} pixmaps)"


def main(argv):
    command, items_file = argv[1], argv[2]
    if command == "watch":
        watch(items_file)
        return 0
    bus = dbus.SessionBus()
    service, path = last_item(items_file)
    try:
        if command == "item":
            print("Title=" + str(item_property(bus, service, path, "Title")))
            print(icon_summary(item_property(bus, service, path, "IconPixmap"),
                               str(item_property(bus, service, path, "IconName"))))
            tip = item_property(bus, service, path, "ToolTip")
            print("ToolTip=" + str(tip[2]))
            print("Menu=" + str(item_property(bus, service, path, "Menu")))
        elif command == "menu":
            for _, label in shown_menu(items_file):
                print(label)
        elif command == "click":
            menu = menu_of(bus, service, path)
            ids = [item_id for item_id, label in shown_menu(items_file) if label == argv[3]]
            if not ids:
                sys.exit(f"no menu item {argv[3]}")
            menu.Event(dbus.Int32(ids[0]), "clicked", dbus.Int32(0, variant_level=1),
                       dbus.UInt32(0), dbus_interface=MENU, timeout=CALL_TIMEOUT)
        elif command in ("activate", "contextmenu"):
            proxy = bus.get_object(service, path, introspect=False)
            method = "Activate" if command == "activate" else "ContextMenu"
            proxy.get_dbus_method(method, ITEM)(dbus.Int32(0), dbus.Int32(0),
                                                timeout=CALL_TIMEOUT)
        else:
            sys.exit(f"unknown command {command}")
    except dbus.DBusException as error:
        sys.exit(f"{command}: {error.get_dbus_name()}: {error}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
