"""SMTP server for the mail client's session tests.

    smtp_server.py PORT RECORD_FILE USER PASSWORD [--tls CERT KEY] [--exclude MECHANISM ...] [--hold HOLD_FILE]

Listens on 127.0.0.1:PORT and takes AUTH LOGIN and AUTH PLAIN for USER and PASSWORD. Without --tls they
are offered on the plain connection; with --tls the server offers STARTTLS and AUTH only after it.
--exclude takes mechanisms off the offer. Recipients whose address starts with "reject" are refused with
550. Each delivered message is appended to RECORD_FILE as one JSON line: the authenticated user, whether
the connection was encrypted, the sender, the recipients and the content as received after DATA
(Latin-1).

With --hold, the reply to the end of each message's data is held while HOLD_FILE exists: the server appends
a line "held" to HOLD_FILE.log when it starts holding one, and answers (and records the message) once the
test removes HOLD_FILE.
"""

import argparse
import asyncio
import json
import logging
import os
import signal
import ssl

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

parser = argparse.ArgumentParser()
parser.add_argument("port", type=int)
parser.add_argument("record")
parser.add_argument("user")
parser.add_argument("password")
parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
parser.add_argument("--exclude", nargs="*", default=[])
parser.add_argument("--hold")
args = parser.parse_args()

USER = args.user.encode("latin-1")
PASSWORD = args.password.encode("latin-1")
# The library warns on every log-in about a field it keeps for old callers.
logging.getLogger("mail.log").setLevel(logging.ERROR)


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("reject"):
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if args.hold and os.path.exists(args.hold):
            with open(args.hold + ".log", "a", encoding="utf-8") as out:
                out.write("held\n")
            while os.path.exists(args.hold):
                await asyncio.sleep(0.02)
        login = session.auth_data if session.authenticated else None
        entry = {
            "user": login.decode("latin-1") if isinstance(login, bytes) else None,
            "encrypted": session.ssl is not None,
            "peer": list(session.peer),
            "from": envelope.mail_from,
            "to": list(envelope.rcpt_tos),
            "content": envelope.original_content.decode("latin-1"),
        }
        with open(args.record, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")
        return "250 Message accepted for delivery"


def authenticate(server, session, envelope, mechanism, auth_data):
    good = isinstance(auth_data, LoginPassword) and auth_data.login == USER and auth_data.password == PASSWORD
    # handled=False: the server itself answers 535 to a refusal.
    return AuthResult(success=good, handled=False, auth_data=auth_data.login if good else None)


tls_context = None
if args.tls:
    tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls_context.load_cert_chain(args.tls[0], args.tls[1])

controller = Controller(Handler(), hostname="127.0.0.1", port=args.port, server_hostname="mail.test",
                        authenticator=authenticate, auth_require_tls=tls_context is not None,
                        tls_context=tls_context, auth_exclude_mechanism=args.exclude)
controller.start()
print("listening on", args.port, flush=True)
signal.sigwait({signal.SIGTERM, signal.SIGINT})
controller.stop()
