#!/usr/bin/env python3
"""Parses a message file with Python's email package and prints what it read as JSON: the headers that
matter, and each leaf part with its decoded bytes (as Latin-1 text, one character per byte).

usage: parse_message.py FILE
"""
import email
import email.header
import email.policy
import json
import sys


def addresses(header):
    if header is None:
        return None
    return [[a.display_name, a.addr_spec] for a in header.addresses]


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    msg = email.message_from_bytes(data, policy=email.policy.default)
    # The address parser keeps the blank between two encoded words of a display name; the older decoder
    # drops it, as encoded words want.
    raw_to = email.message_from_bytes(data)["To"]
    out = {
        "from": addresses(msg["From"]),
        "to": addresses(msg["To"]) if "Undisclosed" not in str(msg["To"]) else str(msg["To"]),
        "bcc": addresses(msg["Bcc"]),
        "to_decoded": str(email.header.make_header(email.header.decode_header(raw_to))) if raw_to else None,
        "subject": str(msg["Subject"]),
        "date": str(msg["Date"].datetime) if msg["Date"] is not None else None,
        "message_id": str(msg["Message-ID"]),
        "mime_version": str(msg["MIME-Version"]),
        "mailer": str(msg["X-Mailer"]),
        "header_names": list(msg.keys()),
        "defects": len(msg.defects),
        # Every defect the parser found in a header of the message or of one of its parts: "Name: Defect".
        "header_defects": [f"{name}: {type(d).__name__}" for part in msg.walk() for name in part.keys()
                           for d in part[name].defects],
        "parts": [],
    }
    for part in msg.walk():
        if part.is_multipart():
            continue
        out["parts"].append({
            "type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "filename": part.get_filename(),
            "bytes": (part.get_payload(decode=True) or b"").decode("latin-1"),
        })
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
