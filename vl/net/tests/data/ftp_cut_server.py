#!/usr/bin/python3
"""FTP server that loses uploads: ftp_cut_server.py PORT HOME [--cut-after=BYTES] [--drain] [--no-size] [--no-delete]

The account of ftp_server.py, but a file received over a data connection keeps only its first BYTES
(65536 unless told), and the control connection answers "226 Transfer complete." as for a whole file.
The data connection is closed there, with the rest of the upload in flight unread (a reset), or with
--drain read to the client's end and dropped, so that the client sees nothing go wrong on it. With
--no-size the server refuses SIZE, as servers without it do; --no-delete as for ftp_server.py.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from ftp_server import RefusingHandler, account_rights  # noqa: E402
from pyftpdlib.authorizers import DummyAuthorizer  # noqa: E402
from pyftpdlib.handlers import DTPHandler  # noqa: E402
from pyftpdlib.servers import FTPServer  # noqa: E402


class CuttingDTPHandler(DTPHandler):
    cut_after = 65536
    drain = False

    def handle_read(self):
        if not self.receive or self.file_obj is None:
            return super().handle_read()
        room = self.cut_after - self.tot_bytes_received
        try:
            chunk = self.recv(self.ac_in_buffer_size if self.drain else min(self.ac_in_buffer_size, room))
        except OSError:
            return self.handle_error()
        self.tot_bytes_received += len(chunk)
        if chunk and room > 0:
            self.file_obj.write(chunk[:room])
        if not chunk or (not self.drain and self.tot_bytes_received >= self.cut_after):
            # Closing with data unread resets the connection; the reply says the transfer was whole.
            self.transfer_finished = True
            self.handle_close()

    handle_read_event = handle_read  # the base class binds its own under this name


class NoSizeHandler(RefusingHandler):
    def ftp_SIZE(self, path):
        self.respond("502 Command not implemented.")


def main():
    options = [a for a in sys.argv[1:] if a.startswith("--")]
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    port = int(args[0])
    home = args[1]
    authorizer = DummyAuthorizer()
    authorizer.add_user("user", "secret", home, perm=account_rights(options))
    handler = NoSizeHandler if "--no-size" in options else RefusingHandler
    handler.authorizer = authorizer
    handler.banner = "Test FTP server ready."
    dtp = CuttingDTPHandler
    dtp.drain = "--drain" in options
    for option in options:
        if option.startswith("--cut-after="):
            dtp.cut_after = int(option.split("=", 1)[1])
    handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", port), handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
