'''The test session's stand-in desktop services, served from one process.

Each argument is a python-dbusmock template (a name dbusmock ships, such as
notification_daemon, or a path to a template file such as mock_file_manager.py);
each claims its template's bus name on the session bus and records its calls,
readable through org.freedesktop.DBus.Mock.GetCalls as with `python3 -m dbusmock`.
One interpreter for all of them keeps a session's start-up short.

Once every name is owned, "ready" is written to file descriptor 3 (when open),
so the session waits for exactly that instead of polling the bus.
'''

import ctypes
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
import dbusmock.mockobject


def serve(templates):
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    # The session is over when its bus goes away.
    running = {True}
    bus.add_signal_receiver(running.clear, signal_name='Disconnected',
                            path='/org/freedesktop/DBus/Local',
                            dbus_interface='org.freedesktop.DBus.Local')
    names = []
    for template in templates:
        module = dbusmock.mockobject.load_module(template)
        name = dbus.service.BusName(module.BUS_NAME, bus, allow_replacement=True,
                                    replace_existing=True, do_not_queue=True)
        names.append(name)
        main_object = dbusmock.mockobject.DBusMockObject(
            name, module.MAIN_OBJ, module.MAIN_IFACE, {}, None,
            getattr(module, 'IS_OBJECT_MANAGER', False))
        main_object.AddTemplate(template, None)
        dbusmock.mockobject.objects[module.MAIN_OBJ] = main_object
    try:
        with os.fdopen(3, 'w') as ready:
            ready.write('ready\n')
    except OSError:
        pass
    # GLib's loop through ctypes, as dbusmock itself runs it: importing gi would
    # cost more than the rest of the start-up.
    glib = ctypes.cdll.LoadLibrary('libglib-2.0.so.0')
    while running:
        glib.g_main_context_iteration(None, True)


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit(f'usage: {sys.argv[0]} TEMPLATE...')
    serve(sys.argv[1:])
