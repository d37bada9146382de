'''A StatusNotifierWatcher for tests: the part of a desktop's panel that tray items register with.

It owns org.kde.StatusNotifierWatcher on the session bus, says that a host is there (as a panel
that shows StatusNotifierItems does), and keeps the items that register. Each registration is
printed as a line "registered <bus name> <object path>"; "ready" is printed once the name is
owned. The items themselves are read by the test, over the bus, as a host would read them.

Run by the test session's tests (platform/testing/status_notifier_watcher.h); the watcher ends
when its bus does, or when it is terminated.
'''

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = 'org.kde.StatusNotifierWatcher'
PATH = '/StatusNotifierWatcher'
PROPERTIES = 'org.freedesktop.DBus.Properties'
INTROSPECTABLE = 'org.freedesktop.DBus.Introspectable'

# Written out, with the properties: a client that reads them through introspection (Qt's) needs
# to see them declared.
INTROSPECTION = '''<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg type="s" direction="out"/></method>
  </interface>
</node>
'''


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.items = []

    def properties(self):
        return dbus.Dictionary({'RegisteredStatusNotifierItems': dbus.Array(self.items, signature='s'),
                                'IsStatusNotifierHostRegistered': dbus.Boolean(True),
                                'ProtocolVersion': dbus.Int32(0)}, signature='sv')

    @dbus.service.method(NAME, in_signature='s', out_signature='', sender_keyword='sender')
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its bus name, or only its object path on the caller's connection.
        name, path = (sender, str(service)) if str(service).startswith('/') else (str(service), '/StatusNotifierItem')
        entry = name + path
        if entry not in self.items:
            self.items.append(entry)
        print('registered %s %s' % (name, path), flush=True)
        self.StatusNotifierItemRegistered(entry)

    @dbus.service.method(NAME, in_signature='s', out_signature='')
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(NAME, signature='s')
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(NAME, signature='s')
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.method(PROPERTIES, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        values = self.properties()
        if name not in values:
            raise dbus.DBusException('no property ' + name, name='org.freedesktop.DBus.Error.InvalidArgs')
        return values[name]

    @dbus.service.method(PROPERTIES, in_signature='s', out_signature='a{sv}')
    def GetAll(self, interface):
        return self.properties()

    @dbus.service.method(INTROSPECTABLE, in_signature='', out_signature='s')
    def Introspect(self):
        return INTROSPECTION


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    bus.call_on_disconnection(lambda _connection: loop.quit())
    watcher = Watcher(bus)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    print('ready', flush=True)
    loop.run()
    del watcher, name


if __name__ == '__main__':
    sys.exit(main())
