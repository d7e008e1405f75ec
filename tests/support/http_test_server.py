#!/usr/bin/env python3
"""A small scripted HTTP/1.1 server for the network tests, run on loopback.

Every answer is chosen by the request's path and query:
  /reply?status=N&body=TEXT&delay=MS&location=URL&together=K&gate=G
        answers with status N (default 200) and the body TEXT (percent-decoded; none when absent,
        so the reply is empty), after a delay of MS milliseconds; a location sets the Location
        header (for redirects). With K, the answer waits until K requests have been in progress at
        once since the last /reset (or half a minute passes), however slowly the client sends them.
        With G, the answer waits until the test opens the gate G (or a minute passes).
  /open?gate=G            opens the gate G: the answers held at it go, and later ones at it do not wait.
                          Not counted.
  /big?size=N             N bytes of "x" with status 200.
  /stream?size=N&length=L N bytes of "x" with status 200, written in pieces as the client takes them;
                          with L=1 the length is announced, otherwise the body ends when the connection
                          closes.
  /endless                status 200 and a chunked body that never ends (until the client goes away).
  /echo                   the method, the Content-Type, the User-Agent and the Via header, one to a
                          line, an empty line, then the exact request body.
  /hang                   reads the request and never answers (until the client goes away).
  /partial?body=TEXT      status 200 and the headers of a longer body, then TEXT, then nothing more
                          (until the client goes away).
  /stats                  "max=M active=A total=T connections=C maxconnections=MC": the most
                          requests in progress at once, those in progress now, all requests so far,
                          open connections now and the most at once. /stats and /reset are not counted.
  /requests               every counted request so far, oldest first, as a JSON list of objects:
                          "method", "target" (the path and query exactly as sent), "body" (the
                          bytes as Latin-1 text), and "active" and "connections": the requests in
                          progress (this one included) and the connections open when it arrived.
                          Not counted itself.
  /reset                  sets all counts to zero and empties the request list.
Usage: http_test_server.py PORT [CERTFILE KEYFILE]   (with a certificate it speaks https)
"""

import json
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

lock = threading.Lock()
counts = {"active": 0, "max": 0, "total": 0, "connections": 0, "maxconnections": 0}
requests = []
gates = {}


def gate(name):
    with lock:
        return gates.setdefault(name, threading.Event())


def change(key, delta):
    with lock:
        counts[key] += delta
        peak = "max" if key == "active" else "maxconnections" if key == "connections" else None
        if peak and counts[key] > counts[peak]:
            counts[peak] = counts[key]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        # Without this, a reply written in more than one piece (the partial one) would wait for
        # delayed acknowledgements.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        change("connections", 1)

    def finish(self):
        try:
            super().finish()
        finally:
            change("connections", -1)

    def send(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        # Headers and body in one write: one segment per small reply, as most servers send it.
        self._headers_buffer.append(b"\r\n")
        if body and self.command != "HEAD":
            self._headers_buffer.append(body)
        self.flush_headers()

    def request_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def handle_any(self):
        url = urlsplit(self.path)
        query = parse_qs(url.query, keep_blank_values=True, encoding="latin-1")
        body_in = self.request_body()
        if url.path == "/stats":
            with lock:
                text = "max=%d active=%d total=%d connections=%d maxconnections=%d" % (
                    counts["max"], counts["active"], counts["total"], counts["connections"],
                    counts["maxconnections"])
            self.send(200, text.encode())
            return
        if url.path == "/requests":
            with lock:
                text = json.dumps(requests)
            self.send(200, text.encode())
            return
        if url.path == "/open":
            gate(query.get("gate", [""])[0]).set()
            self.send(200, b"open")
            return
        if url.path == "/reset":
            with lock:
                requests.clear()
                for key in counts:
                    if key not in ("connections",):
                        counts[key] = 0
                counts["maxconnections"] = counts["connections"]
            self.send(200, b"reset")
            return
        change("active", 1)
        with lock:
            counts["total"] += 1
            requests.append({"method": self.command, "target": self.path, "body": body_in.decode("latin-1"),
                             "active": counts["active"], "connections": counts["connections"]})
        try:
            self.answer(url.path, query, body_in)
        finally:
            change("active", -1)

    def answer(self, path, query, body_in):
        if path == "/echo":
            head = "%s\n%s\n%s\n%s\n\n" % (self.command, self.headers.get("Content-Type", ""),
                                           self.headers.get("User-Agent", ""), self.headers.get("Via", ""))
            self.send(200, head.encode("latin-1") + body_in)
        elif path == "/hang":
            self.hold()
        elif path == "/partial":
            body = query.get("body", [""])[0].encode("latin-1")
            # Headers and the first part in one write, so the client gets both at once.
            head = "HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % (len(body) + 100)
            self.wfile.write(head.encode() + body)
            self.wfile.flush()
            self.hold()
        elif path == "/stream":
            size = int(query.get("size", ["0"])[0])
            head = "HTTP/1.1 200 OK\r\n"
            if query.get("length", ["0"])[0] == "1":
                head += "Content-Length: %d\r\n" % size
            else:
                head += "Connection: close\r\n"
                self.close_connection = True
            self.pour(head + "\r\n", size, lambda piece: piece)
        elif path == "/endless":
            head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
            self.pour(head, None, lambda piece: b"%x\r\n%s\r\n" % (len(piece), piece))
        elif path == "/big":
            size = int(query.get("size", ["0"])[0])
            self.send(200, b"x" * size)
        else:
            together = int(query.get("together", ["0"])[0])
            deadline = time.monotonic() + 30
            while together > 0 and time.monotonic() < deadline:
                with lock:
                    if counts["max"] >= together:
                        break
                time.sleep(0.01)
            if "gate" in query:
                gate(query["gate"][0]).wait(60)
            delay = int(query.get("delay", ["0"])[0])
            if delay > 0:
                time.sleep(delay / 1000.0)
            status = int(query.get("status", ["200"])[0])
            body = query.get("body", [""])[0].encode("latin-1")
            headers = []
            if "location" in query:
                headers.append(("Location", query["location"][0]))
            self.send(status, body, headers)

    def pour(self, head, size, frame):
        """Writes the head, then `size` bytes of "x" (forever when None), each piece through `frame`,
        until done or the client goes away."""
        piece = b"x" * 65536
        try:
            self.wfile.write(head.encode())
            left = size
            while left is None or left > 0:
                part = piece if left is None or left >= len(piece) else piece[:left]
                self.wfile.write(frame(part))
                if left is not None:
                    left -= len(part)
            self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True

    def hold(self):
        """Holds the connection until the client closes it (or a minute passes)."""
        self.connection.settimeout(0.1)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            try:
                if self.connection.recv(1, socket.MSG_PEEK) == b"":
                    break
            except socket.timeout:
                continue
            except (OSError, ValueError):  # ValueError: peeking is not possible under TLS
                break
        self.close_connection = True

    do_GET = handle_any
    do_POST = handle_any
    do_PUT = handle_any
    do_HEAD = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 256
    allow_reuse_address = True


def main():
    port = int(sys.argv[1])
    server = Server(("127.0.0.1", port), Handler)
    if len(sys.argv) >= 4:
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
