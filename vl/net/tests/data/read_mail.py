"""Reads a mail as a receiving program does: read_mail.py FILE

Parses the bytes of FILE with Python's email package (policy default) and prints one JSON object: the
defects found in the message and its headers, the From name and address, the Subject, the Date,
Message-ID and MIME-Version headers, the content type and charset, and the body's decoded text.
"""

import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_bytes(f.read(), policy=email.policy.default)

defects = [repr(d) for d in message.defects]
for name, value in message.items():
    defects += ["%s: %r" % (name, d) for d in getattr(value, "defects", ())]
sender = message["From"]
address = sender.addresses[0] if sender is not None and sender.addresses else None
body = message.get_content()
defects += [repr(d) for d in message.defects if repr(d) not in defects]
print(json.dumps({
    "defects": defects,
    "fromName": address.display_name if address else None,
    "fromAddress": address.addr_spec if address else None,
    "subject": str(message["Subject"]),
    "date": str(message["Date"]) if message["Date"] is not None else None,
    "dateParsed": message["Date"].datetime is not None if message["Date"] is not None else False,
    "messageId": str(message["Message-ID"]) if message["Message-ID"] is not None else None,
    "mimeVersion": str(message["MIME-Version"]) if message["MIME-Version"] is not None else None,
    "contentType": message.get_content_type(),
    "charset": message.get_content_charset(),
    "body": body,
}))
