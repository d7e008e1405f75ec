#!/usr/bin/env python3
"""A TCP peer on loopback that misbehaves in one way, for the tests of line-based clients.

Usage: misbehaving_tcp_server.py PORT MODE
  flood-lines   sends "220-" lines of 62 bytes, CR LF included, as fast as the client takes them,
                until the client goes away.
  long-line     sends "220 " and then "x" without any line end, until the client goes away.
  silent        accepts and reads, and never sends anything.
What the client sends is read and dropped.
"""

import socket
import sys
import threading

PORT = int(sys.argv[1])
MODE = sys.argv[2]


def drain(conn):
    try:
        while conn.recv(65536):
            pass
    except OSError:
        pass


def serve(conn):
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    threading.Thread(target=drain, args=(conn,), daemon=True).start()
    try:
        if MODE == "flood-lines":
            block = b"220-" + b"x" * 56 + b"\r\n"
            block *= 1024
            while True:
                conn.sendall(block)
        elif MODE == "long-line":
            conn.sendall(b"220 ")
            block = b"x" * 65536
            while True:
                conn.sendall(block)
        else:
            threading.Event().wait()
    except OSError:
        pass
    finally:
        conn.close()


def main():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", PORT))
    server.listen(16)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
