#!/usr/bin/env python3
"""Runs a compositor with an XWayland listening socket of its own making.

    xwayland_listen_socket.py <compositor> <arguments...> -- <arguments after the socket's>

KWin opens XWayland's sockets in /tmp/.X11-unix and gives up where that folder is
missing or not the shared 1777 one; given the sockets (--xwayland-fd and
--xwayland-display, as kwin_wayland_wrapper does) it needs neither. The socket is
abstract only, which is where X clients on Linux look first, so nothing is made
outside the session's tree. The display number is a free one from a range the
servers that count up from :0 (Xvfb -displayfd, mutter) do not reach in practice,
and is written as one line to file descriptor 3 before the compositor is executed
in this process's place.
"""
import os
import random
import socket
import sys


def listen_on_free_display():
    for number in random.sample(range(600, 1000), 400):
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            listener.bind(f"\0/tmp/.X11-unix/X{number}")
        except OSError:
            listener.close()
            continue
        listener.listen(64)
        return number, listener
    sys.exit("xwayland_listen_socket: no free X display between :600 and :999")


def main():
    arguments = sys.argv[1:]
    if "--" not in arguments or arguments.index("--") == 0:
        sys.exit(__doc__)
    split = arguments.index("--")
    number, listener = listen_on_free_display()
    listener.set_inheritable(True)
    os.write(3, f"{number}\n".encode())
    os.close(3)
    os.execv(arguments[0], arguments[:split]
             + ["--xwayland-fd", str(listener.fileno()), "--xwayland-display", f":{number}"]
             + arguments[split + 1:])


if __name__ == "__main__":
    main()
