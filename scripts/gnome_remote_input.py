'''Input for GNOME's own dialogs, sent through the compositor's remote-desktop API.

Headless gnome-shell has no keyboard or pointer of its own: its dialogs (the
screen-share chooser, "Allow Applications to Take Screenshots?") and the
overview it starts in are answered with input a remote-desktop session of
org.gnome.Mutter.RemoteDesktop injects. Pointer positions are absolute, which
mutter takes relative to a stream of a screen-cast session tied to the remote
desktop one: the monitor under the point.

    gnome_remote_input.py key KEYSYM...        (X keysym names: Escape, Return, Tab, space)
    gnome_remote_input.py click X Y            (desktop pixels, left button)
    gnome_remote_input.py move X Y

Steps run in order; "key" presses and releases each name in turn, and a name
joined with "+" (Shift+Tab) holds the ones before the last.
'''

import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

import mutter_frames  # beside this script

REMOTE = 'org.gnome.Mutter.RemoteDesktop'
REMOTE_PATH = '/org/gnome/Mutter/RemoteDesktop'
REMOTE_SESSION = 'org.gnome.Mutter.RemoteDesktop.Session'
BUTTON_LEFT = 0x110  # BTN_LEFT

KEYSYMS = {
    'Escape': 0xff1b, 'Return': 0xff0d, 'Tab': 0xff09, 'space': 0x20, 'Shift': 0xffe1,
    'Shift_L': 0xffe1, 'Control': 0xffe3, 'Control_L': 0xffe3, 'Alt': 0xffe9, 'Alt_L': 0xffe9,
    'Left': 0xff51, 'Up': 0xff52, 'Right': 0xff53, 'Down': 0xff54, 'Home': 0xff50, 'End': 0xff57,
}


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1:
        return ord(name)
    raise SystemExit('gnome_remote_input: unknown key %r' % name)


class RemoteInput:
    def __init__(self, bus):
        self.bus = bus
        remote = dbus.Interface(bus.get_object(REMOTE, REMOTE_PATH), REMOTE)
        path = remote.CreateSession()
        self.session = dbus.Interface(bus.get_object(REMOTE, path), REMOTE_SESSION)
        session_id = dbus.Interface(bus.get_object(REMOTE, path), 'org.freedesktop.DBus.Properties').Get(
            REMOTE_SESSION, 'SessionId')
        screen_cast = dbus.Interface(bus.get_object(mutter_frames.MUTTER, mutter_frames.MUTTER_PATH),
                                     mutter_frames.MUTTER)
        cast_path = screen_cast.CreateSession(dbus.Dictionary(
            {'remote-desktop-session-id': session_id}, signature='sv'))
        cast = dbus.Interface(bus.get_object(mutter_frames.MUTTER, cast_path), mutter_frames.SESSION_IFACE)
        self.monitors = mutter_frames.monitors(bus)
        self.streams = {}
        for connector, *_rest in self.monitors:
            self.streams[connector] = str(cast.RecordMonitor(connector, dbus.Dictionary({}, signature='sv')))
        # Starting the remote-desktop session starts the screen cast tied to it.
        self.session.Start()

    def key(self, name):
        parts = name.split('+')
        held = [keysym(part) for part in parts[:-1]]
        last = keysym(parts[-1])
        for sym in held:
            self.session.NotifyKeyboardKeysym(dbus.UInt32(sym), True)
        self.session.NotifyKeyboardKeysym(dbus.UInt32(last), True)
        self.session.NotifyKeyboardKeysym(dbus.UInt32(last), False)
        for sym in reversed(held):
            self.session.NotifyKeyboardKeysym(dbus.UInt32(sym), False)

    def move(self, x, y):
        for connector, left, top, width, height, _primary in self.monitors:
            if left <= x < left + width and top <= y < top + height:
                self.session.NotifyPointerMotionAbsolute(self.streams[connector], float(x - left), float(y - top))
                return
        raise SystemExit('gnome_remote_input: %d,%d is on no monitor' % (x, y))

    def click(self, x, y):
        self.move(x, y)
        time.sleep(0.05)
        self.session.NotifyPointerButton(BUTTON_LEFT, True)
        self.session.NotifyPointerButton(BUTTON_LEFT, False)

    def stop(self):
        try:
            self.session.Stop()
        except dbus.DBusException:
            pass


def main(argv):
    args = argv[1:]
    if not args:
        sys.exit(__doc__)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    remote = RemoteInput(bus)
    # mutter takes absolute motion only once the streams run; give its loop a moment.
    context = GLib.MainContext.default()
    deadline = time.monotonic() + 0.3
    while time.monotonic() < deadline:
        context.iteration(False)
        time.sleep(0.01)
    try:
        while args:
            step = args.pop(0)
            if step == 'key':
                while args and args[0] not in ('key', 'click', 'move'):
                    remote.key(args.pop(0))
                    time.sleep(0.05)
            elif step in ('click', 'move') and len(args) >= 2:
                x, y = int(args.pop(0)), int(args.pop(0))
                getattr(remote, step)(x, y)
            else:
                sys.exit(__doc__)
            time.sleep(0.1)
    finally:
        remote.stop()


if __name__ == '__main__':
    main(sys.argv)
