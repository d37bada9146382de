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
    gnome_remote_input.py chooser              (exit 0 when the screen-share chooser is shown)
    gnome_remote_input.py share ROW [SECONDS]  (waits for the chooser and shares its row ROW)

Steps run in order; "key" presses and releases each name in turn, and a name
joined with "+" (Shift+Tab) holds the ones before the last. "chooser" and
"share" stand alone; "share" exits 1 when no chooser came within SECONDS (20)
or it could not be answered.
'''

import os
import subprocess
import sys
import tempfile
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


# GNOME's screen-share chooser: its portal centres the dialog on the primary display, the Share
# button at its top right (GNOME's accent blue once a row is picked, pale before), a "Remember this
# selection" box above the list where the application asked to keep the choice. The tests and
# bench/record-screen answer it through "share" here, so these are the only place that knows it.
CHOOSER_SHARE = (1172, 428)
CHOOSER_PROBE = (1140, 420)  # inside the Share button, clear of its label
CHOOSER_REMEMBER = (862, 524)
CHOOSER_ROW_X = 960
CHOOSER_ROW_Y = 540
CHOOSER_ROW_BELOW_REMEMBER_Y = 580
CHOOSER_ROW_HEIGHT = 56
SHARE_BLUE = (53, 132, 228)
SHARE_PALE = (144, 183, 231)


def primary_pixels(points):
    '''The colours at `points` of one frame of the primary display (Meta-0), or None.'''
    import gi
    gi.require_version('GdkPixbuf', '2.0')
    from gi.repository import GdkPixbuf

    with tempfile.TemporaryDirectory() as folder:
        png = os.path.join(folder, 'frame.png')
        shot = subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                            'mutter_frames.py'), 'monitor', 'Meta-0', png],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=40)
        if shot.returncode != 0 or not os.path.exists(png):
            return None
        picture = GdkPixbuf.Pixbuf.new_from_file(png)
    data, stride, channels = picture.get_pixels(), picture.get_rowstride(), picture.get_n_channels()
    seen = []
    for x, y in points:
        if not (0 <= x < picture.get_width() and 0 <= y < picture.get_height()):
            return None
        at = y * stride + x * channels
        seen.append(tuple(data[at:at + 3]))
    return seen


def near(colour, reference, tolerance=24):
    return colour is not None and all(abs(a - b) <= tolerance for a, b in zip(colour, reference))


def chooser_in(seen):
    return seen is not None and (near(seen[0], SHARE_BLUE) or near(seen[0], SHARE_PALE))


def click_once(bus, x, y):
    remote = RemoteInput(bus)
    settle()
    try:
        remote.click(x, y)
        time.sleep(0.1)
    finally:
        remote.stop()


def share(bus, row, seconds):
    '''Waits for the chooser and shares its row `row`; False when none came or it was not answered.'''
    end = time.monotonic() + seconds
    points = [CHOOSER_PROBE, CHOOSER_REMEMBER]
    while True:
        seen = primary_pixels(points)
        if chooser_in(seen):
            break
        if time.monotonic() > end:
            return False
        time.sleep(0.1)
    top = CHOOSER_ROW_BELOW_REMEMBER_Y if near(seen[1], SHARE_BLUE) else CHOOSER_ROW_Y
    at = (CHOOSER_ROW_X, top + row * CHOOSER_ROW_HEIGHT)
    # The button turns blue once a row is picked; a click GTK took for focus alone is repeated.
    while not near(seen[0], SHARE_BLUE):
        if time.monotonic() > end:
            return False
        click_once(bus, *at)
        time.sleep(0.3)
        seen = primary_pixels(points)
        if seen is None:
            return False
    if row > 0:  # the first row is picked when the dialog opens: another needs its own click
        click_once(bus, *at)
        time.sleep(0.3)
    click_once(bus, *CHOOSER_SHARE)
    return True


def settle():
    # mutter takes absolute motion only once the streams run; give its loop a moment.
    context = GLib.MainContext.default()
    deadline = time.monotonic() + 0.3
    while time.monotonic() < deadline:
        context.iteration(False)
        time.sleep(0.01)


def main(argv):
    args = argv[1:]
    if not args:
        sys.exit(__doc__)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if args[0] == 'chooser' and len(args) == 1:
        sys.exit(0 if chooser_in(primary_pixels([CHOOSER_PROBE])) else 1)
    if args[0] == 'share' and len(args) in (2, 3):
        sys.exit(0 if share(bus, int(args[1]), float(args[2]) if len(args) == 3 else 20.0) else 1)
    remote = RemoteInput(bus)
    settle()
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
