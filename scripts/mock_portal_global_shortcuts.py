'''The test portal backend's org.freedesktop.impl.portal.GlobalShortcuts (see mock_portal_backend.py).

A desktop binds an application's shortcuts to keys of its own choosing and tells it, by the
Activated signal, when one is pressed. This stand-in binds every shortcut asked for to its
preferred trigger (or to the trigger a test set for it), answers with the triggers it gave, and
fires a shortcut when a test tells it to, as if the user had pressed its keys:

    Activate(s id)                  Activated, then Deactivated, for the id in the newest
                                    session that bound it; false when none did
    SetTrigger(s id, s trigger)     the trigger_description the next binds give the id (""
                                    gives none; the default is its preferred trigger)
    ConfirmShortcuts()              the user confirmed in the desktop's own window: every
                                    session's shortcuts get their triggers, told by
                                    ShortcutsChanged
    SetBindAnswer(s kind)           what the next binds answer: "triggers" (the default),
                                    "without-triggers" (each shortcut with its description
                                    but no trigger_description, as KDE's does while its own
                                    window asks the user) or "empty" (no shortcuts at all)
    SetDesktop(s kind)              how the backend treats the shortcuts: "standard" (the
                                    default: BindShortcuts binds them, CreateSession's answer
                                    names none) or "kde-5.27" (as KDE Plasma 5.27's does:
                                    CreateSession binds those of its "shortcuts" option and
                                    answers them with their triggers; BindShortcuts binds
                                    nothing, opens KDE's Shortcuts settings page, recorded as
                                    "opened": "systemsettings://kcm_keys/<component>", and
                                    answers the shortcuts CreateSession bound). KDE keeps the
                                    keys it gave under a component named after the app id and
                                    the session's handle token, for later sessions, in this
                                    process too: a shortcut it already knows gets the keys it
                                    kept, not the preferred trigger (the user changes them in
                                    its settings); a new one its preferred trigger. Setting the
                                    desktop forgets what was kept. (Real KDE also answers the
                                    keys asked for where its shortcut service refused them,
                                    held by another of its components; only the service,
                                    org.kde.kglobalaccel, which this backend lacks, says so.)

Its requests are recorded like the others ({"portal": "globalshortcuts", ...}; the options of a
BindShortcuts call, and of a CreateSession call that gave them, hold "shortcuts": [[id,
{description, preferred_trigger}], ...]) and follow SetAnswer("globalshortcuts", ...).
'''

import time

import dbus
import dbus.service

GLOBAL_SHORTCUTS = 'org.freedesktop.impl.portal.GlobalShortcuts'
SESSION = 'org.freedesktop.impl.portal.Session'
CONTROL = 'com.orbitalquarry.QuilloraTest.Portal'
PORTAL = 'globalshortcuts'


class ShortcutsSession(dbus.service.Object):
    def __init__(self, bus, path, owner):
        super().__init__(bus, path)
        self.path = path
        self.owner = owner
        self.shortcuts = []  # [(id, {trigger_description, description})], as last bound
        self.preferred = {}  # id -> the preferred trigger it was last bound with

    @dbus.service.method(SESSION, in_signature='', out_signature='')
    def Close(self):
        self.owner.shortcut_sessions.pop(self.path, None)
        try:
            self.remove_from_connection()
        except LookupError:
            pass

    @dbus.service.signal(SESSION, signature='')
    def Closed(self):
        pass


def plain_shortcuts(shortcuts):
    '''An a(sa{sv}) as [[id, {key: str}], ...].'''
    return [[str(i), {str(k): str(v) for k, v in p.items()}] for i, p in shortcuts]


def shortcut_list(shortcuts):
    return dbus.Array([dbus.Struct((dbus.String(i), dbus.Dictionary(p, signature='sv')), signature=None)
                       for i, p in shortcuts], signature='(sa{sv})')


class GlobalShortcuts(dbus.service.Object):
    '''Mixed into the backend's object at /org/freedesktop/portal/desktop. The backend provides
    bus, answers, record() and RESPONSE-style answers.'''

    RESPONSES = {'approve': 0, 'cancel': 1, 'refuse': 2}

    def init_global_shortcuts(self):
        self.answers[PORTAL] = 'approve'
        self.shortcut_sessions = {}
        self.shortcut_triggers = {}
        self.shortcut_order = []  # session paths, oldest first
        self.bind_answer = 'triggers'
        self.shortcuts_desktop = 'standard'
        self.kept_shortcuts = {}  # component -> {id: trigger}, KDE's store across sessions

    @staticmethod
    def global_shortcuts_properties():
        return {'version': dbus.UInt32(1)}

    @dbus.service.method(GLOBAL_SHORTCUTS, in_signature='oosa{sv}', out_signature='ua{sv}')
    def CreateSession(self, handle, session_handle, app_id, options):
        response = self.RESPONSES[self.answers[PORTAL]]
        results = {}
        if response == 0:
            path = str(session_handle)
            session = ShortcutsSession(self.bus, path, self)
            self.shortcut_sessions[path] = session
            self.shortcut_order.append(path)
            if self.shortcuts_desktop == 'kde-5.27':
                component = str(app_id) + path.rsplit('/', 1)[-1]
                kept = self.kept_shortcuts.setdefault(component, {})
                asked = plain_shortcuts(options.get('shortcuts', []))
                self.give_triggers(session, asked, kept)
                for shortcut_id, properties in session.shortcuts:
                    kept.setdefault(shortcut_id, properties.get('trigger_description', ''))
                results['shortcuts'] = shortcut_list(session.shortcuts)
        self.record(PORTAL, 'CreateSession', app_id, options, response)
        return dbus.UInt32(response), dbus.Dictionary(results, signature='sv')

    def give_triggers(self, session, asked, kept=None):
        given = []
        for shortcut_id, properties in asked:
            trigger = self.shortcut_triggers.get(shortcut_id, properties.get('preferred_trigger', ''))
            if kept and shortcut_id in kept:
                trigger = kept[shortcut_id]
            described = {'description': properties.get('description', '')}
            if self.bind_answer == 'triggers':
                described['trigger_description'] = trigger
            given.append((shortcut_id, described))
        session.shortcuts = given
        session.preferred = {i: p.get('preferred_trigger', '') for i, p in asked}

    @dbus.service.method(GLOBAL_SHORTCUTS, in_signature='ooa(sa{sv})sa{sv}', out_signature='ua{sv}')
    def BindShortcuts(self, handle, session_handle, shortcuts, parent_window, options):
        session = self.shortcut_sessions.get(str(session_handle))
        response = self.RESPONSES[self.answers[PORTAL]] if session else 2
        asked = plain_shortcuts(shortcuts)
        recorded = {'shortcuts': asked}
        if session and self.shortcuts_desktop == 'kde-5.27':
            # KDE's component is named after the session's handle token.
            recorded['opened'] = 'systemsettings://kcm_keys/' + str(session_handle).rsplit('/', 1)[-1]
        self.record(PORTAL, 'BindShortcuts', '', recorded, response)
        if response != 0:
            return dbus.UInt32(response), dbus.Dictionary({}, signature='sv')
        if self.shortcuts_desktop == 'standard':
            self.give_triggers(session, asked)
        answered = [] if self.bind_answer == 'empty' else session.shortcuts
        return dbus.UInt32(0), dbus.Dictionary({'shortcuts': shortcut_list(answered)}, signature='sv')

    @dbus.service.method(GLOBAL_SHORTCUTS, in_signature='oo', out_signature='ua{sv}')
    def ListShortcuts(self, handle, session_handle):
        session = self.shortcut_sessions.get(str(session_handle))
        if not session:
            return dbus.UInt32(2), dbus.Dictionary({}, signature='sv')
        return dbus.UInt32(0), dbus.Dictionary({'shortcuts': shortcut_list(session.shortcuts)}, signature='sv')

    @dbus.service.signal(GLOBAL_SHORTCUTS, signature='osta{sv}')
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(GLOBAL_SHORTCUTS, signature='osta{sv}')
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(GLOBAL_SHORTCUTS, signature='oa(sa{sv})')
    def ShortcutsChanged(self, session_handle, shortcuts):
        pass

    def confirm_shortcuts(self):
        for path, session in self.shortcut_sessions.items():
            confirmed = []
            for shortcut_id, properties in session.shortcuts:
                trigger = self.shortcut_triggers.get(shortcut_id, session.preferred.get(shortcut_id, ''))
                confirmed.append((shortcut_id, dict(properties, trigger_description=trigger)))
            session.shortcuts = confirmed
            self.ShortcutsChanged(dbus.ObjectPath(path), shortcut_list(confirmed))

    def activate_shortcut(self, shortcut_id):
        for path in reversed(self.shortcut_order):
            session = self.shortcut_sessions.get(path)
            if session and any(i == shortcut_id for i, _ in session.shortcuts):
                now = dbus.UInt64(int(time.monotonic() * 1000))
                self.Activated(dbus.ObjectPath(path), shortcut_id, now, dbus.Dictionary({}, signature='sv'))
                self.Deactivated(dbus.ObjectPath(path), shortcut_id, now, dbus.Dictionary({}, signature='sv'))
                return True
        return False


class GlobalShortcutsControl(dbus.service.Object):
    '''Mixed into the control object; self.backend is the backend.'''

    @dbus.service.method(CONTROL, in_signature='s', out_signature='b')
    def Activate(self, shortcut_id):
        return self.backend.activate_shortcut(str(shortcut_id))

    @dbus.service.method(CONTROL, in_signature='ss', out_signature='')
    def SetTrigger(self, shortcut_id, trigger):
        self.backend.shortcut_triggers[str(shortcut_id)] = str(trigger)

    @dbus.service.method(CONTROL, in_signature='', out_signature='')
    def ConfirmShortcuts(self):
        self.backend.confirm_shortcuts()

    @dbus.service.method(CONTROL, in_signature='s', out_signature='')
    def SetBindAnswer(self, kind):
        if kind not in ('triggers', 'without-triggers', 'empty'):
            raise dbus.DBusException('unknown bind answer ' + kind, name='org.freedesktop.DBus.Error.InvalidArgs')
        self.backend.bind_answer = str(kind)

    @dbus.service.method(CONTROL, in_signature='s', out_signature='')
    def SetDesktop(self, kind):
        if kind not in ('standard', 'kde-5.27'):
            raise dbus.DBusException('unknown desktop ' + kind, name='org.freedesktop.DBus.Error.InvalidArgs')
        self.backend.shortcuts_desktop = str(kind)
        self.backend.kept_shortcuts = {}
