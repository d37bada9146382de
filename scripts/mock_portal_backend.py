'''The Wayland test session's desktop-portal backend, in place of the desktop's consent dialogs.

The real xdg-desktop-portal front end finds this backend through the
quillora-test.portal file that scripts/test-session writes (XDG_DESKTOP_PORTAL_DIR,
XDG_CURRENT_DESKTOP) and hands it the requests of org.freedesktop.portal.Screenshot
and org.freedesktop.portal.ScreenCast. It implements
org.freedesktop.impl.portal.Screenshot and org.freedesktop.impl.portal.ScreenCast
(with their AvailableSourceTypes, AvailableCursorModes and version properties)
org.freedesktop.impl.portal.Access (the dialog the front end shows once
before an application's first non-interactive screenshot, granted) and
org.freedesktop.impl.portal.GlobalShortcuts (mock_portal_global_shortcuts.py), approves at
once and serves the pixels from mutter's own screen-cast API, as GNOME's
backend does (see mutter_frames.py):

- a screenshot is one frame of an area stream over every monitor, written as PNG
  into the folder given on the command line (the session's Pictures folder) as GNOME
  names it, the first free one of Screenshot.png, Screenshot-1.png, Screenshot-2.png, ...
  (never over a file that is there), answered as its file: URI;
- a screen cast records the chosen monitor (the primary one unless told
  otherwise; every monitor when several sources are allowed) or the focused
  window (the window source: what the user would pick in the desktop's chooser),
  and answers with mutter's PipeWire nodes. A persist_mode above 0 returns
  restore data; a later SelectSources that brings it back restores the choice
  without asking.

Tests steer it on the session bus, object /com/orbitalquarry/QuilloraTest/Portal,
interface com.orbitalquarry.QuilloraTest.Portal:
    SetAnswer(s portal, s answer)   portal "screenshot", "screencast",
                                    "globalshortcuts" or "all";
                                    answer "approve", "refuse" (the desktop says
                                    no: response 2), "cancel" (the user closed
                                    the dialog: response 1) or, for "screencast"
                                    and "screenshot", "hold" (the dialog stays
                                    open: Start or Screenshot answers only once
                                    its request is closed, and writes nothing) or,
                                    for "screenshot", "late" (the user allows it
                                    LATE_S seconds later, after the application's
                                    bound: the screenshot is written then even if
                                    the request was closed meanwhile, as GNOME's
                                    front end does, whose permission dialog outlives
                                    the Close; the front end drops the answer of a
                                    closed request) or "silent" (the screenshot is
                                    written at once and never answered, as GNOME's
                                    backend does just after it restarted)
    SetMonitor(s connector)         the monitor a single-source cast records
    SetPickedColor(d r, d g, d b)   the colour the user picks in the desktop's colour
                                    picker (Screenshot's PickColor, which follows the
                                    "screenshot" answer); mid-grey until set
    StopSharing()                   ends every running screen cast as the desktop's
                                    "Stop sharing" does: mutter's streams stop and each
                                    session says Closed
    ActAsGnome(b acting)            owns (or gives up) the name of GNOME's backend, whose
                                    portal crashes when a request or session is closed while
                                    its dialog is up: the application must leave them open
    AnswerHeld(s answer)            answers every held Start as the user would in the chooser
                                    ("approve" with no streams, "cancel", "refuse"), and a
                                    held Screenshot as the user would in the permission
                                    dialog ("approve" takes it then)
    Calls() -> s                    every request so far, as a JSON list of
                                    {"portal", "method", "app_id", "options",
                                    "response", "consent"}; consent is "asked"
                                    when the chooser would have been shown,
                                    "restored" when restore data stood in for it. A held Start or
                                    Screenshot is recorded when it comes (response -1), its
                                    request's Close as method "Request.Close" and
                                    a session's Close as "Session.Close"
    ClearCalls()

Once the names are owned, "ready" is written to file descriptor 3 (when open).
'''

import itertools
import json
import os
import sys
import threading

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mutter_frames  # noqa: E402
import mock_portal_global_shortcuts as shortcuts  # noqa: E402

BUS_NAME = 'org.freedesktop.impl.portal.desktop.quilloratest'
# The name GNOME's backend goes by, which the application takes as a backend that must not have
# a request closed while its dialog is up.
GNOME_BUS_NAME = 'org.freedesktop.impl.portal.desktop.gnome'
PORTAL_PATH = '/org/freedesktop/portal/desktop'
SCREENSHOT = 'org.freedesktop.impl.portal.Screenshot'
SCREEN_CAST = 'org.freedesktop.impl.portal.ScreenCast'
ACCESS = 'org.freedesktop.impl.portal.Access'
SESSION = 'org.freedesktop.impl.portal.Session'
REQUEST = 'org.freedesktop.impl.portal.Request'
CONTROL = 'com.orbitalquarry.QuilloraTest.Portal'
CONTROL_PATH = '/com/orbitalquarry/QuilloraTest/Portal'
PROPERTIES = 'org.freedesktop.DBus.Properties'

RESPONSE = {'approve': 0, 'cancel': 1, 'refuse': 2, 'hold': 0, 'late': 0, 'silent': 0}
# Source types and cursor modes as the portal numbers them.
MONITOR, WINDOW = 1, 2
HIDDEN, EMBEDDED, METADATA = 1, 2, 4
RESTORE_VENDOR = 'quillora-test'
STREAM_WAIT_S = 10
# Past the application's 60 s bound for a screenshot's answer.
LATE_S = 65


def plain(value):
    '''A D-Bus value as plain JSON-able Python.'''
    if isinstance(value, (dbus.Boolean, bool)):
        return bool(value)
    if isinstance(value, (int, dbus.Byte, dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32,
                          dbus.UInt64)):
        return int(value)
    if isinstance(value, (float, dbus.Double)):
        return float(value)
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return str(value)


def vardict(values=None):
    return dbus.Dictionary(values or {}, signature='sv')


class Request(dbus.service.Object):
    '''The request the front end may close while we answer; a closed request gets no answer.'''

    def __init__(self, bus, path, on_close=None):
        super().__init__(bus, path)
        self.closed = False
        self.on_close = on_close

    @dbus.service.method(REQUEST, in_signature='', out_signature='')
    def Close(self):
        self.closed = True
        self.remove_from_connection()
        if self.on_close:
            self.on_close()

    def finish(self):
        if not self.closed:
            self.closed = True
            self.remove_from_connection()


class Session(dbus.service.Object):
    def __init__(self, backend, path, app_id):
        super().__init__(backend.bus, path)
        self.backend = backend
        self.path = path
        self.app_id = app_id
        self.options = {}
        self.cast = None

    @dbus.service.method(SESSION, in_signature='', out_signature='')
    def Close(self):
        self.backend.record('screencast', 'Session.Close', self.app_id, {}, 0)
        self.end()

    @dbus.service.signal(SESSION, signature='')
    def Closed(self):
        pass

    @dbus.service.method(PROPERTIES, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        if name == 'version':
            return dbus.UInt32(1)
        raise dbus.DBusException('no property ' + name, name='org.freedesktop.DBus.Error.InvalidArgs')

    @dbus.service.method(PROPERTIES, in_signature='s', out_signature='a{sv}')
    def GetAll(self, interface):
        return vardict({'version': dbus.UInt32(1)})

    def end(self):
        if self.cast:
            self.cast.stop()
            self.cast = None
        self.backend.sessions.pop(self.path, None)
        try:
            self.remove_from_connection()
        except LookupError:
            pass


class Backend(shortcuts.GlobalShortcuts):
    def __init__(self, bus, folder):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.folder = folder
        self.answers = {'screenshot': 'approve', 'screencast': 'approve'}
        self.monitor = ''
        self.picked_color = (0.5, 0.5, 0.5)
        self.calls = []
        self.sessions = {}
        self.init_global_shortcuts()
        self.control = Control(bus, self)

    def record(self, portal, method, app_id, options, response, consent=None):
        self.calls.append({'portal': portal, 'method': method, 'app_id': str(app_id),
                           'options': plain(options), 'response': response, 'consent': consent})
        print(json.dumps(self.calls[-1]), flush=True)

    # --- properties ---------------------------------------------------------

    def properties(self, interface):
        if interface == SCREENSHOT:
            return vardict({'version': dbus.UInt32(2)})
        if interface == SCREEN_CAST:
            return vardict({'version': dbus.UInt32(4),
                            'AvailableSourceTypes': dbus.UInt32(MONITOR | WINDOW),
                            'AvailableCursorModes': dbus.UInt32(HIDDEN | EMBEDDED | METADATA)})
        if interface == shortcuts.GLOBAL_SHORTCUTS:
            return vardict(self.global_shortcuts_properties())
        return vardict()

    @dbus.service.method(PROPERTIES, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        values = self.properties(interface)
        if name not in values:
            raise dbus.DBusException('no property ' + name, name='org.freedesktop.DBus.Error.InvalidArgs')
        return values[name]

    @dbus.service.method(PROPERTIES, in_signature='s', out_signature='a{sv}')
    def GetAll(self, interface):
        return self.properties(interface)

    # --- streams from mutter ---------------------------------------------------

    def when_streams_ready(self, cast, done):
        '''Calls done(True) once every stream of the started cast has its node, done(False) after
        STREAM_WAIT_S without.'''
        deadline = GLib.get_monotonic_time() + STREAM_WAIT_S * 1000000

        def poll():
            if cast.ready():
                done(True)
                return False
            if GLib.get_monotonic_time() > deadline:
                done(False)
                return False
            return True

        GLib.timeout_add(10, poll)

    # --- Access ---------------------------------------------------------------

    # The front end asks once, through this dialog, before the first non-interactive screenshot
    # of an application; the answer is kept in the permission store. The user of this desktop
    # allows it: refusals and cancels come from the screenshot itself (see Screenshot).
    @dbus.service.method(ACCESS, in_signature='osssssa{sv}', out_signature='ua{sv}')
    def AccessDialog(self, handle, app_id, parent_window, title, subtitle, body, options):
        self.record('access', 'AccessDialog', app_id, {'title': title, 'subtitle': subtitle}, 0)
        return dbus.UInt32(0), vardict()

    # --- Screenshot ---------------------------------------------------------

    @dbus.service.method(SCREENSHOT, in_signature='ossa{sv}', out_signature='ua{sv}',
                         async_callbacks=('reply', 'error'))
    def Screenshot(self, handle, app_id, parent_window, options, reply, error):
        answer = self.answers['screenshot']
        if answer == 'hold':
            self.record('screenshot', 'Screenshot', app_id, options, -1, 'asked')

            def closed():
                self.record('screenshot', 'Request.Close', app_id, {}, 1)
                reply(dbus.UInt32(1), vardict())

            self.held_screenshot = Request(self.bus, handle, closed)
            self.held_screenshot_call = (app_id, options, reply)
            return
        if answer == 'late':
            self.record('screenshot', 'Screenshot', app_id, options, -1, 'asked')
            # A Close is noted and changes nothing: the user's answer is still to come.
            pending = Request(self.bus, handle, lambda: self.record('screenshot', 'Request.Close', app_id, {}, 1))

            def allowed():
                self.take_screenshot(app_id, options, reply, pending, written_if_closed=True)
                return False

            GLib.timeout_add_seconds(LATE_S, allowed)
            return
        if answer == 'silent':
            self.record('screenshot', 'Screenshot', app_id, options, -1, 'asked')
            pending = Request(self.bus, handle, lambda: self.record('screenshot', 'Request.Close', app_id, {}, 1))

            def written():
                # The answer is never sent.
                self.take_screenshot(app_id, options, lambda *_: None, pending, written_if_closed=True)
                return False

            GLib.timeout_add(400, written)
            return
        if answer != 'approve':
            self.record('screenshot', 'Screenshot', app_id, options, RESPONSE[answer])
            reply(dbus.UInt32(RESPONSE[answer]), vardict())
            return
        self.take_screenshot(app_id, options, reply, Request(self.bus, handle))

    def take_screenshot(self, app_id, options, reply, request, written_if_closed=False):
        try:
            cast = mutter_frames.Cast(self.bus)
            cast.record_area(*mutter_frames.desktop_area(self.bus))
            cast.start()
        except dbus.DBusException as failure:
            request.finish()
            self.record('screenshot', 'Screenshot', app_id, options, 2)
            print('mutter refused the screenshot: %s' % failure, flush=True)
            reply(dbus.UInt32(2), vardict())
            return

        def answer_with(png):
            cast.stop()
            response = 2
            results = vardict()
            if png and (written_if_closed or not request.closed):
                path = self.write_screenshot(png)
                response = 0
                results = vardict({'uri': 'file://' + path})
            self.record('screenshot', 'Screenshot', app_id, options, response)
            request.finish()
            reply(dbus.UInt32(response), results)

        def streams_ready(ready):
            if not ready:
                answer_with(None)
                return
            node = cast.streams[0]['node']
            # The frame is read off the bus's thread; the answer goes back through the main loop.
            threading.Thread(target=lambda: GLib.idle_add(answer_with, mutter_frames.png_of_node(node)),
                             daemon=True).start()

        self.when_streams_ready(cast, streams_ready)

    @dbus.service.method(SCREENSHOT, in_signature='ossa{sv}', out_signature='ua{sv}',
                         async_callbacks=('reply', 'error'))
    def PickColor(self, handle, app_id, parent_window, options, reply, error):
        answer = self.answers['screenshot']
        if answer in ('hold', 'late'):
            # The picker stays open until the request is closed.
            self.record('screenshot', 'PickColor', app_id, options, -1, 'asked')

            def closed():
                self.record('screenshot', 'Request.Close', app_id, {}, 1)
                reply(dbus.UInt32(1), vardict())

            self.held_pick = Request(self.bus, handle, closed)
            return
        response = RESPONSE[answer]
        results = vardict()
        if response == 0:
            results = vardict({'color': dbus.Struct([dbus.Double(c) for c in self.picked_color], signature='ddd')})
        self.record('screenshot', 'PickColor', app_id, options, response)
        reply(dbus.UInt32(response), results)

    def write_screenshot(self, png):
        '''Writes png under the first free name, as GNOME's shell does; returns its path.'''
        for index in itertools.count():
            name = 'Screenshot.png' if index == 0 else 'Screenshot-%d.png' % index
            path = os.path.join(self.folder, name)
            try:
                descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
            except FileExistsError:
                continue
            with os.fdopen(descriptor, 'wb') as file:
                file.write(png)
            return path

    # --- ScreenCast ---------------------------------------------------------

    @dbus.service.method(SCREEN_CAST, in_signature='oosa{sv}', out_signature='ua{sv}')
    def CreateSession(self, handle, session_handle, app_id, options):
        self.sessions[str(session_handle)] = Session(self, str(session_handle), app_id)
        self.record('screencast', 'CreateSession', app_id, options, 0)
        return dbus.UInt32(0), vardict()

    @dbus.service.method(SCREEN_CAST, in_signature='oosa{sv}', out_signature='ua{sv}')
    def SelectSources(self, handle, session_handle, app_id, options):
        session = self.sessions.get(str(session_handle))
        answer = self.answers['screencast']
        response = RESPONSE[answer] if session else 2
        if session and response == 0:
            session.options = dict(options)
        self.record('screencast', 'SelectSources', app_id, options, response)
        return dbus.UInt32(response), vardict()

    def restored_choice(self, options):
        '''The choice a valid restore_data brings back, or None.'''
        data = options.get('restore_data')
        if not data or len(data) != 3 or str(data[0]) != RESTORE_VENDOR or int(data[1]) != 1:
            return None
        choice = str(data[2])
        return choice if choice.startswith(('monitors:', 'window:')) else None

    def choose(self, options):
        '''What the desktop's chooser would give: "monitors:A,B" or "window:focused".'''
        types = int(options.get('types', MONITOR)) or MONITOR
        if types & MONITOR:
            if options.get('multiple', False):
                connectors = [m[0] for m in mutter_frames.monitors(self.bus)]
            else:
                connectors = [self.monitor or next(m[0] for m in mutter_frames.monitors(self.bus) if m[5])]
            return 'monitors:' + ','.join(connectors)
        return 'window:focused'

    @dbus.service.method(SCREEN_CAST, in_signature='oossa{sv}', out_signature='ua{sv}',
                         async_callbacks=('reply', 'error'))
    def Start(self, handle, session_handle, app_id, parent_window, options, reply, error):
        session = self.sessions.get(str(session_handle))
        answer = self.answers['screencast']
        if session and answer == 'hold':
            # The chooser is open until the request is closed; a closed request's answer is
            # dropped by the front end.
            self.record('screencast', 'Start', app_id, options, -1, 'asked')

            def closed():
                self.record('screencast', 'Request.Close', app_id, {}, 1)
                reply(dbus.UInt32(1), vardict())

            session.held = Request(self.bus, handle, closed)
            session.held_reply = reply
            session.held_app_id = app_id
            return
        if not session or answer != 'approve':
            response = RESPONSE[answer] if session else 2
            self.record('screencast', 'Start', app_id, options, response)
            reply(dbus.UInt32(response), vardict())
            return
        selected = session.options
        choice = self.restored_choice(selected)
        consent = 'restored' if choice else 'asked'
        if not choice:
            choice = self.choose(selected)
        cursor_mode = int(selected.get('cursor_mode', HIDDEN))
        request = Request(self.bus, handle)
        try:
            cast = mutter_frames.Cast(self.bus)
            kind, _, what = choice.partition(':')
            if kind == 'monitors':
                for connector in what.split(','):
                    cast.record_monitor(connector, cursor_mode)
            else:
                cast.record_focused_window(cursor_mode)
            cast.start()
        except dbus.DBusException as failure:
            request.finish()
            print('mutter refused the screen cast: %s' % failure, flush=True)
            self.record('screencast', 'Start', app_id, options, 2, consent)
            reply(dbus.UInt32(2), vardict())
            return
        session.cast = cast

        def streams_ready(ready):
            if not ready or request.closed:
                cast.stop()
                session.cast = None
                self.record('screencast', 'Start', app_id, options, 2, consent)
                request.finish()
                reply(dbus.UInt32(2), vardict())
                return
            streams = dbus.Array(signature='(ua{sv})')
            for entry in cast.streams:
                parameters = entry['parameters']
                properties = {'source_type': dbus.UInt32(MONITOR if kind == 'monitors' else WINDOW)}
                if 'position' in parameters:
                    properties['position'] = dbus.Struct(parameters['position'], signature='ii')
                if 'size' in parameters:
                    properties['size'] = dbus.Struct(parameters['size'], signature='ii')
                streams.append(dbus.Struct((dbus.UInt32(entry['node']), vardict(properties)), signature=None))
            results = {'streams': streams}
            persist_mode = int(selected.get('persist_mode', 0))
            if persist_mode:
                results['persist_mode'] = dbus.UInt32(persist_mode)
                results['restore_data'] = dbus.Struct(
                    (RESTORE_VENDOR, dbus.UInt32(1), dbus.String(choice, variant_level=1)), signature='suv')
            self.record('screencast', 'Start', app_id, options, 0, consent)
            request.finish()
            reply(dbus.UInt32(0), vardict(results))

        self.when_streams_ready(cast, streams_ready)


class Control(shortcuts.GlobalShortcutsControl):
    def __init__(self, bus, backend):
        super().__init__(bus, CONTROL_PATH)
        self.backend = backend
        self.gnome_name = None

    @dbus.service.method(CONTROL, in_signature='ss', out_signature='')
    def SetAnswer(self, portal, answer):
        if answer not in RESPONSE:
            raise dbus.DBusException('unknown answer ' + answer, name='org.freedesktop.DBus.Error.InvalidArgs')
        portals = list(self.backend.answers) if portal == 'all' else [str(portal)]
        for name in portals:
            if name not in self.backend.answers:
                raise dbus.DBusException('unknown portal ' + name, name='org.freedesktop.DBus.Error.InvalidArgs')
            self.backend.answers[name] = str(answer)

    @dbus.service.method(CONTROL, in_signature='s', out_signature='')
    def SetMonitor(self, connector):
        self.backend.monitor = str(connector)

    @dbus.service.method(CONTROL, in_signature='ddd', out_signature='')
    def SetPickedColor(self, red, green, blue):
        self.backend.picked_color = (float(red), float(green), float(blue))

    @dbus.service.method(CONTROL, in_signature='', out_signature='')
    def StopSharing(self):
        for session in [s for s in self.backend.sessions.values() if s.cast]:
            self.backend.record('screencast', 'StopSharing', session.app_id, {}, 0)
            session.Closed()
            session.end()

    @dbus.service.method(CONTROL, in_signature='b', out_signature='')
    def ActAsGnome(self, acting):
        if acting and not self.gnome_name:
            self.gnome_name = dbus.service.BusName(GNOME_BUS_NAME, self.backend.bus, do_not_queue=True)
        elif not acting and self.gnome_name:
            del self.gnome_name
            self.gnome_name = None

    @dbus.service.method(CONTROL, in_signature='s', out_signature='')
    def AnswerHeld(self, answer):
        held = getattr(self.backend, 'held_screenshot', None)
        if held and not held.closed:
            app_id, options, reply = self.backend.held_screenshot_call
            if str(answer) == 'approve':
                self.backend.take_screenshot(app_id, options, reply, held)
            else:
                held.finish()
                self.backend.record('screenshot', 'Screenshot', app_id, options, RESPONSE[str(answer)])
                reply(dbus.UInt32(RESPONSE[str(answer)]), vardict())
        for session in list(self.backend.sessions.values()):
            held = getattr(session, 'held', None)
            if not held or held.closed:
                continue
            response = RESPONSE[str(answer)]
            self.backend.record('screencast', 'Start', session.held_app_id, {}, response, 'asked')
            held.finish()
            session.held_reply(dbus.UInt32(response), vardict())

    @dbus.service.method(CONTROL, in_signature='', out_signature='s')
    def Calls(self):
        return json.dumps(self.backend.calls)

    @dbus.service.method(CONTROL, in_signature='', out_signature='')
    def ClearCalls(self):
        self.backend.calls = []


def main(argv):
    if len(argv) != 2:
        sys.exit('usage: %s SCREENSHOT_FOLDER' % argv[0])
    folder = argv[1]
    os.makedirs(folder, mode=0o700, exist_ok=True)
    # Taken before anything opens a file of its own: without a reader, descriptor 3 is free and
    # the bus connection would get it.
    try:
        ready = os.fdopen(3, 'w')
    except OSError:
        ready = None
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    # The session is over when its bus goes away.
    bus.call_on_disconnection(lambda _connection: loop.quit())
    backend = Backend(bus, folder)
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    if ready:
        with ready:
            ready.write('ready\n')
    loop.run()
    del backend, name


if __name__ == '__main__':
    main(sys.argv)
