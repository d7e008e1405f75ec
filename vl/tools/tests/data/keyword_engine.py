#!/usr/bin/env python3
"""A suggestion service and a result-page engine played on loopback for the keyword builder tests: the
scripted test server of tests/support (its /reply, /requests and counts), plus
  /suggest?term=K            two suggestions with counts ("<list>" of "<item>"s)
  /search?q=K&n=N&pad=B&hang=1
                             a result page of N links to /kw/1 .. /kw/N of this server (with hang=1
                             to /hang?1 .. /hang?N, which never answer), one "<li>" a line, followed
                             by B bytes of filler
  /kw/I                      a page whose keywords meta tag holds "page I, common"
Usage: keyword_engine.py PORT SUPPORT_DIR
"""

import sys

sys.path.insert(0, sys.argv[2])
import http_test_server as base  # noqa: E402

PORT = int(sys.argv[1])


class Handler(base.Handler):
    def answer(self, path, query, body_in):
        if path == "/suggest":
            body = ("<html><list>\n<item><c>1,200</c> <k>blue widgets</k></item>\n"
                    "<item><c>45</c> <k>cheap widgets</k></item>\n</list></html>")
            self.send(200, body.encode())
        elif path == "/search":
            n = int(query.get("n", ["25"])[0])
            pad = int(query.get("pad", ["0"])[0])
            link = "/hang?%d" if query.get("hang") else "/kw/%d"
            lines = ["<html><body><ol>"]
            lines += ['<li><a href="http://127.0.0.1:%d%s">Page %d</a></li>' % (PORT, link % i, i)
                      for i in range(1, n + 1)]
            lines.append("</ol>")
            body = "\n".join(lines).encode() + b"x" * pad + b"</body></html>"
            self.send(200, body)
        elif path.startswith("/kw/"):
            i = path[len("/kw/"):]
            body = ('<html><head><title>%s</title>\n<meta name="keywords" content="page %s, common">\n'
                    '</head><body></body></html>' % (i, i))
            self.send(200, body.encode())
        else:
            super().answer(path, query, body_in)


def main():
    server = base.Server(("127.0.0.1", PORT), Handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
