'''A small GTK window of one colour, as a native client of the desktop.

    gtk_colour_window.py TITLE WIDTH HEIGHT RRGGBB

GTK draws its own decorations and shadow around it (client-side, as every GTK
window on GNOME's Wayland has). Prints "shown" once its first frame is drawn.
'''

import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    title, width, height, colour = argv[1], int(argv[2]), int(argv[3]), argv[4]
    window = Gtk.Window(title=title)
    window.set_default_size(width, height)
    window.set_resizable(False)
    area = Gtk.Box()
    area.set_name('colour')
    area.set_size_request(width, height)
    css = Gtk.CssProvider()
    css.load_from_data(b'#colour { background-color: #%s; }' % colour.encode())
    Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css,
                                             Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
    window.add(area)
    window.connect('destroy', Gtk.main_quit)
    shown = []

    def mapped(*_args):
        if not shown:
            shown.append(True)
            GLib.timeout_add(100, lambda: print('shown', flush=True) and False)

    window.connect('map-event', mapped)
    window.show_all()
    Gtk.main()


if __name__ == '__main__':
    main(sys.argv)
