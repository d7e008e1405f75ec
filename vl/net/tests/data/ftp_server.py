#!/usr/bin/python3
"""FTP server for the client's tests: ftp_server.py PORT HOME [USER PASSWORD] [--throttle=BYTES] [--no-delete]
    [--store-only] [--no-size] [--silent-dele] [--hold-226=DIR] [--hold-greeting=DIR]

One account with full rights on HOME. A STOR of a name that begins with "refuse" is answered
550, so that tests can see an upload run stop; an RNFR of a name that begins with "norename" is
answered 550, so that tests can see a rename refused. With --throttle the server reads at most
BYTES a second from a data connection, so that an upload is still running when a test kills it.
With --no-delete the account may not delete files: DELE is answered "550 Not enough privileges.".
With --store-only it may change folder, store and rename, but neither delete nor list (nor ask SIZE).
With --no-size the server refuses SIZE, as servers without it do. With --silent-dele it never answers
DELE. With --hold-226=DIR the reply that
ends an upload (a STOR) is held: the server writes DIR/held (naming the file) and sends the reply once the test
makes DIR/release, so that a test acts while the client waits for it. With --hold-greeting=DIR the greeting
(220) is held the same way: the server writes DIR/held and greets once the test makes DIR/release.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def base_name(file):
    return file.replace("\\", "/").rsplit("/", 1)[-1]


class RefusingHandler(FTPHandler):
    no_size = False
    silent_dele = False
    hold_dir = None
    greeting_dir = None
    _holding = None

    def handle(self):
        if self.greeting_dir is None:
            return super().handle()
        with open(os.path.join(self.greeting_dir, "held"), "w") as marker:
            marker.write("greeting")
        self._greet_when_released()

    def _greet_when_released(self):
        # A connection that went meanwhile (the start's readiness probe) leaves the release to the others.
        if not self.connected or self._closed:
            return
        if os.path.exists(os.path.join(self.greeting_dir, "release")):
            os.remove(os.path.join(self.greeting_dir, "release"))
            if os.path.exists(os.path.join(self.greeting_dir, "held")):
                os.remove(os.path.join(self.greeting_dir, "held"))
            super().handle()
            return
        self.ioloop.call_later(0.05, self._greet_when_released)

    def ftp_STOR(self, file, mode="w"):
        if base_name(file).startswith("refuse"):
            self.respond("550 Refused by the test server.")
            return
        # An append (APPE, which comes here too) is not held: only a store's end is.
        self._holding = file if self.hold_dir and mode != "a" else None
        return super().ftp_STOR(file, mode)

    def ftp_SIZE(self, path):
        if self.no_size:
            self.respond("502 Command not implemented.")
            return
        return super().ftp_SIZE(path)

    def ftp_DELE(self, path):
        if self.silent_dele:
            return
        return super().ftp_DELE(path)

    def respond(self, resp, logfun=None):
        if self._holding is not None and resp.startswith("226"):
            held = self._holding
            self._holding = None
            with open(os.path.join(self.hold_dir, "held"), "w") as marker:
                marker.write(held)
            self._release(resp)
            return
        if logfun is None:
            return super().respond(resp)
        return super().respond(resp, logfun)

    def _release(self, resp):
        if os.path.exists(os.path.join(self.hold_dir, "release")):
            os.remove(os.path.join(self.hold_dir, "release"))
            os.remove(os.path.join(self.hold_dir, "held"))
            if self.connected:
                self.respond(resp)
            return
        self.ioloop.call_later(0.05, self._release, resp)

    def ftp_RNFR(self, path):
        if base_name(path).startswith("norename"):
            self.respond("550 Renaming refused by the test server.")
            return
        return super().ftp_RNFR(path)


def account_rights(options):
    if "--store-only" in options:
        return "ewfM"
    return "elrafmwMT" if "--no-delete" in options else "elradfmwMT"


def configure(handler, options):
    handler.no_size = "--no-size" in options
    handler.silent_dele = "--silent-dele" in options
    for option in options:
        if option.startswith("--hold-226="):
            handler.hold_dir = option.split("=", 1)[1]
        if option.startswith("--hold-greeting="):
            handler.greeting_dir = option.split("=", 1)[1]


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    throttle = [int(a.split("=", 1)[1]) for a in sys.argv[1:] if a.startswith("--throttle=")]
    port = int(args[0])
    home = args[1]
    user = args[2] if len(args) > 2 else "user"
    password = args[3] if len(args) > 3 else "secret"
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm=account_rights(sys.argv[1:]))
    handler = RefusingHandler
    configure(handler, sys.argv[1:])
    handler.authorizer = authorizer
    handler.banner = "Test FTP server ready."
    if throttle:
        dtp = ThrottledDTPHandler
        dtp.read_limit = throttle[0]
        handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", port), handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
