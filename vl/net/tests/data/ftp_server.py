#!/usr/bin/python3
"""FTP server for the client's tests: ftp_server.py PORT HOME [USER PASSWORD] [--throttle=BYTES] [--no-delete]

One account with full rights on HOME. A STOR of a name that begins with "refuse" is answered
550, so that tests can see an upload run stop; an RNFR of a name that begins with "norename" is
answered 550, so that tests can see a rename refused. With --throttle the server reads at most
BYTES a second from a data connection, so that an upload is still running when a test kills it.
With --no-delete the account may not delete files: DELE is answered "550 Not enough privileges.".
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def base_name(file):
    return file.replace("\\", "/").rsplit("/", 1)[-1]


class RefusingHandler(FTPHandler):
    def ftp_STOR(self, file, mode="w"):
        if base_name(file).startswith("refuse"):
            self.respond("550 Refused by the test server.")
            return
        return super().ftp_STOR(file, mode)

    def ftp_RNFR(self, path):
        if base_name(path).startswith("norename"):
            self.respond("550 Renaming refused by the test server.")
            return
        return super().ftp_RNFR(path)


def account_rights(options):
    return "elrafmwMT" if "--no-delete" in options else "elradfmwMT"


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
