"""SMTP peer for the mail sender's tests.

    smtp_test_server.py PORT RECORD_FILE USER PASSWORD [--hold HOLD_FILE]

Listens on 127.0.0.1:PORT and takes AUTH LOGIN without TLS for USER and PASSWORD (plain mail needs no
AUTH). Recipients whose address starts with "reject" are refused with 550; those that start with "forward"
are taken with 251 (not local, will be forwarded). When a connection ends, one
JSON line is appended to RECORD_FILE: what the client sent (raw, Latin-1), every reply line the server
sent, the name the client gave in HELO/EHLO, and the messages delivered (sender, recipients in order,
content as received after the data phase, Latin-1).

With --hold, the reply to the end of each message's data is held while HOLD_FILE exists: the server
appends a line "held" to HOLD_FILE.log when it starts holding one, and answers once the test removes
HOLD_FILE. A message is recorded as delivered only when its reply goes out.
"""

import asyncio
import json
import logging
import os
import signal
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

PORT = int(sys.argv[1])
RECORD_FILE = sys.argv[2]
USER = sys.argv[3].encode("latin-1")
PASSWORD = sys.argv[4].encode("latin-1")
HOLD_FILE = sys.argv[6] if len(sys.argv) > 6 and sys.argv[5] == "--hold" else None

record_lock = threading.Lock()
# The library warns on every log-in about a field it keeps for old callers.
logging.getLogger("mail.log").setLevel(logging.ERROR)


class RecordingSMTP(SMTP):
    def connection_made(self, transport):
        self.client_bytes = bytearray()
        self.replies = []
        self.messages = []
        super().connection_made(transport)

    def data_received(self, data):
        self.client_bytes += data
        super().data_received(data)

    async def push(self, status):
        line = status if isinstance(status, bytes) else status.encode("ascii")
        self.replies.append(line.decode("latin-1"))
        await super().push(status)

    def connection_lost(self, error):
        if self.client_bytes:
            entry = {
                "helo": self.session.host_name,
                "client": self.client_bytes.decode("latin-1"),
                "replies": self.replies,
                "messages": self.messages,
            }
            with record_lock, open(RECORD_FILE, "a", encoding="utf-8") as out:
                out.write(json.dumps(entry) + "\n")
        super().connection_lost(error)


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("reject"):
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        if address.lower().startswith("forward"):
            return "251 2.1.5 User not local; will forward"
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if HOLD_FILE and os.path.exists(HOLD_FILE):
            with open(HOLD_FILE + ".log", "a", encoding="utf-8") as out:
                out.write("held\n")
            while os.path.exists(HOLD_FILE):
                await asyncio.sleep(0.02)
        server.messages.append({
            "from": envelope.mail_from,
            "to": list(envelope.rcpt_tos),
            "content": envelope.original_content.decode("latin-1"),
        })
        return "250 Message accepted for delivery"


def authenticate(server, session, envelope, mechanism, auth_data):
    good = isinstance(auth_data, LoginPassword) and auth_data.login == USER and auth_data.password == PASSWORD
    # handled=False: the server itself answers 535 to a refusal.
    return AuthResult(success=good, handled=False)


class RecordingController(Controller):
    def factory(self):
        return RecordingSMTP(self.handler, **self.SMTP_kwargs)


controller = RecordingController(Handler(), hostname="127.0.0.1", port=PORT, server_hostname="mail.test",
                                 authenticator=authenticate, auth_require_tls=False)
controller.start()
print("listening on", PORT, flush=True)
signal.sigwait({signal.SIGTERM, signal.SIGINT})
controller.stop()
