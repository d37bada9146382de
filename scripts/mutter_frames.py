'''Frames from GNOME's compositor, as its own screen-cast API gives them.

mutter's org.gnome.Mutter.ScreenCast API (a session, a stream per monitor, area
or window, then Start) announces each stream's PipeWire node with the signal
PipeWireStreamAdded. Frames are read from that node with GStreamer's
pipewiresrc. The test session's portal backend serves its pictures this way, and
tests take their reference frames this way: a path that shares nothing with the
application's own capture code.

Run as a program it writes one frame as PNG:

    mutter_frames.py monitor CONNECTOR OUT.png   (Meta-0, Meta-1, ...)
    mutter_frames.py desktop OUT.png             (every monitor, in one picture)
'''

import sys

import dbus

MUTTER = 'org.gnome.Mutter.ScreenCast'
MUTTER_PATH = '/org/gnome/Mutter/ScreenCast'
SESSION_IFACE = 'org.gnome.Mutter.ScreenCast.Session'
STREAM_IFACE = 'org.gnome.Mutter.ScreenCast.Stream'
DISPLAY_CONFIG = 'org.gnome.Mutter.DisplayConfig'
DISPLAY_CONFIG_PATH = '/org/gnome/Mutter/DisplayConfig'

# mutter's cursor modes: what the portal calls hidden (1), embedded (2) and
# metadata (4).
CURSOR_MODES = {1: 0, 2: 1, 4: 2}

_gst = None


def gst():
    '''GStreamer, loaded on first use: most processes that import this never read a frame.'''
    global _gst
    if _gst is None:
        import gi
        gi.require_version('Gst', '1.0')
        from gi.repository import Gst
        Gst.init(None)
        _gst = Gst
    return _gst


def monitors(bus):
    '''The logical monitors as [(connector, x, y, width, height, primary)], in mutter's order.'''
    config = dbus.Interface(bus.get_object(DISPLAY_CONFIG, DISPLAY_CONFIG_PATH), DISPLAY_CONFIG)
    _serial, physical, logical, _properties = config.GetCurrentState()
    sizes = {}
    for (connector, _vendor, _product, _serial), modes, _props in physical:
        for mode in modes:
            if mode[6].get('is-current', False):
                sizes[str(connector)] = (int(mode[1]), int(mode[2]))
    result = []
    for x, y, scale, _transform, primary, connectors, _props in logical:
        for connector, _vendor, _product, _serial in connectors:
            width, height = sizes.get(str(connector), (0, 0))
            result.append((str(connector), int(x), int(y), int(round(width / scale)),
                           int(round(height / scale)), bool(primary)))
    return result


def desktop_area(bus):
    '''The rectangle that holds every monitor, as (x, y, width, height).'''
    boxes = monitors(bus)
    left = min(m[1] for m in boxes)
    top = min(m[2] for m in boxes)
    right = max(m[1] + m[3] for m in boxes)
    bottom = max(m[2] + m[4] for m in boxes)
    return left, top, right - left, bottom - top


class Cast:
    '''One mutter screen-cast session with its streams. Call start(), then read
    the nodes; stop() ends the session. Every call goes over the given bus,
    whose main loop must run for the signals.'''

    def __init__(self, bus):
        self.bus = bus
        screen_cast = dbus.Interface(bus.get_object(MUTTER, MUTTER_PATH), MUTTER)
        self.path = screen_cast.CreateSession(dbus.Dictionary({}, signature='sv'))
        self.session = dbus.Interface(bus.get_object(MUTTER, self.path), SESSION_IFACE)
        self.streams = []  # [(stream path, parameters, node or None)]
        self._matches = []

    def _add(self, path):
        entry = {'path': str(path), 'node': None, 'parameters': {}}
        stream = self.bus.get_object(MUTTER, path)

        def added(node, entry=entry, stream=stream):
            entry['node'] = int(node)
            try:
                parameters = dbus.Interface(stream, 'org.freedesktop.DBus.Properties').Get(
                    STREAM_IFACE, 'Parameters')
                entry['parameters'] = parameters
            except dbus.DBusException:
                pass

        self._matches.append(stream.connect_to_signal(
            'PipeWireStreamAdded', added, dbus_interface=STREAM_IFACE))
        self.streams.append(entry)
        return entry

    def record_monitor(self, connector, cursor_mode=1):
        properties = dbus.Dictionary({'cursor-mode': dbus.UInt32(CURSOR_MODES.get(cursor_mode, 0))},
                                     signature='sv')
        return self._add(self.session.RecordMonitor(connector, properties))

    def record_area(self, x, y, width, height, cursor_mode=1):
        properties = dbus.Dictionary({'cursor-mode': dbus.UInt32(CURSOR_MODES.get(cursor_mode, 0))},
                                     signature='sv')
        return self._add(self.session.RecordArea(x, y, width, height, properties))

    def record_focused_window(self, cursor_mode=1):
        # Without a window id mutter records the window that has the focus.
        properties = dbus.Dictionary({'cursor-mode': dbus.UInt32(CURSOR_MODES.get(cursor_mode, 0))},
                                     signature='sv')
        return self._add(self.session.RecordWindow(properties))

    def start(self):
        self.session.Start()

    def ready(self):
        return all(entry['node'] is not None for entry in self.streams)

    def stop(self):
        for match in self._matches:
            match.remove()
        self._matches = []
        try:
            self.session.Stop()
        except dbus.DBusException:
            pass


def png_of_node(node, timeout_s=10):
    '''One frame of the PipeWire node as PNG bytes, or None when none came in time.

    A pipeline of its own with a main loop of its own: callers run this off the
    D-Bus thread (the session's bus keeps being served meanwhile).'''
    Gst = gst()
    pipeline = Gst.parse_launch(
        'pipewiresrc path=%d always-copy=true ! videoconvert ! video/x-raw,format=RGB '
        '! pngenc compression-level=1 snapshot=true ! appsink name=sink max-buffers=1 sync=false' % node)
    sink = pipeline.get_by_name('sink')
    pipeline.set_state(Gst.State.PLAYING)
    try:
        sample = sink.emit('try-pull-sample', int(timeout_s * Gst.SECOND))
        if sample is None:
            return None
        buffer = sample.get_buffer()
        ok, mapping = buffer.map(Gst.MapFlags.READ)
        if not ok:
            return None
        try:
            return bytes(mapping.data)
        finally:
            buffer.unmap(mapping)
    finally:
        pipeline.set_state(Gst.State.NULL)


def main(argv):
    import threading

    import dbus.mainloop.glib
    from gi.repository import GLib

    if len(argv) == 4 and argv[1] == 'monitor':
        what, out = ('monitor', argv[2]), argv[3]
    elif len(argv) == 3 and argv[1] == 'desktop':
        what, out = ('desktop',), argv[2]
    else:
        sys.exit(__doc__)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    cast = Cast(bus)
    if what[0] == 'monitor':
        cast.record_monitor(what[1])
    else:
        cast.record_area(*desktop_area(bus))
    cast.start()
    loop = GLib.MainLoop()
    result = {}

    def read():
        result['png'] = png_of_node(cast.streams[0]['node'])
        GLib.idle_add(loop.quit)

    def poll():
        if cast.ready():
            threading.Thread(target=read, daemon=True).start()
            return False
        return True

    GLib.timeout_add(10, poll)
    GLib.timeout_add_seconds(20, loop.quit)
    loop.run()
    cast.stop()
    if not result.get('png'):
        sys.exit('mutter_frames: no frame from mutter')
    with open(out, 'wb') as file:
        file.write(result['png'])


if __name__ == '__main__':
    main(sys.argv)
