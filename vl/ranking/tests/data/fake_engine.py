#!/usr/bin/env python3
"""A search engine played on loopback for the ranking tests: the scripted test server of
tests/support (its /reply, /big, /stats and /requests answers, its counts of requests and
connections), plus result pages served from a folder:
  /pages/NAME?...&delay=MS   the file NAME of the folder, every "{PORT}" in it replaced by the
                             server's port, after MS milliseconds; 404 when there is no such file,
                             503 once the page was broken.
  /break?name=NAME           from now on /pages/NAME answers 503 (a failing engine).
Usage: fake_engine.py PORT SUPPORT_DIR PAGE_DIR
"""

import os
import sys
import time

sys.path.insert(0, sys.argv[2])
import http_test_server as base  # noqa: E402

PORT = int(sys.argv[1])
PAGES = sys.argv[3]


broken = set()


class Handler(base.Handler):
    def answer(self, path, query, body_in):
        if path == "/break":
            broken.add(query.get("name", [""])[0])
            self.send(200, b"broken")
            return
        if not path.startswith("/pages/"):
            super().answer(path, query, body_in)
            return
        delay = int(query.get("delay", ["0"])[0])
        if delay > 0:
            time.sleep(delay / 1000.0)
        name = os.path.basename(path[len("/pages/"):])
        if name in broken:
            self.send(503, b"")
            return
        file = os.path.join(PAGES, name)
        if not name or not os.path.isfile(file):
            self.send(404, b"")
            return
        with open(file, "rb") as f:
            self.send(200, f.read().replace(b"{PORT}", str(PORT).encode()))


def main():
    server = base.Server(("127.0.0.1", PORT), Handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
