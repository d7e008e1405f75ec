#!/usr/bin/env python3
"""A static HTTP server on 127.0.0.1 for the player's tests that logs every request with its user agent.

Usage: agent_log_server.py PORT DIRECTORY LOGFILE
Each request adds one line to LOGFILE: the method, the path and the User-Agent header, tab-separated.
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_request(self, code="-", size="-"):
        with open(self.server.log_file, "a", encoding="utf-8") as log:
            log.write("%s\t%s\t%s\n" % (self.command, self.path, self.headers.get("User-Agent", "")))

    def log_message(self, format, *args):
        pass


def main():
    port, directory, log_file = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory))
    server.log_file = log_file
    server.serve_forever()


if __name__ == "__main__":
    main()
