#!/usr/bin/python3
"""FTP server for the client's tests: ftp_server.py PORT HOME [USER PASSWORD].

One account with full rights on HOME. A STOR of a name that begins with "refuse" is answered
550, so that tests can see an upload run stop.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class RefusingHandler(FTPHandler):
    def ftp_STOR(self, file, mode="w"):
        name = file.replace("\\", "/").rsplit("/", 1)[-1]
        if name.startswith("refuse"):
            self.respond("550 Refused by the test server.")
            return
        return super().ftp_STOR(file, mode)


def main():
    port = int(sys.argv[1])
    home = sys.argv[2]
    user = sys.argv[3] if len(sys.argv) > 3 else "user"
    password = sys.argv[4] if len(sys.argv) > 4 else "secret"
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elradfmwMT")
    handler = RefusingHandler
    handler.authorizer = authorizer
    handler.banner = "Test FTP server ready."
    server = FTPServer(("127.0.0.1", port), handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
