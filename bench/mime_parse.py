#!/usr/bin/env python3
"""The corpus of the message parser benchmark, and Python's email parser on it.

usage: mime_parse.py generate FOLDER [COUNT]   writes COUNT (10,000) messages FOLDER/NNNNN.eml, 1 KB to 2 MB
       mime_parse.py parse FOLDER              parses them all with Python's email package, prints rates

The mix (fixed seed): plain quoted-printable texts, HTML texts, multipart/alternative, and multipart/mixed
with Base64 attachments. Most messages are small; one in ten is up to 200 KB, one in a hundred up to 2 MB.
"""
import email
import email.charset
import email.policy
import os
import random
import sys
import time
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

POLICY = email.policy.compat32.clone(linesep="\r\n")
WORDS = ("caf\xe9 lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         "incididunt ut labore et dolore magna aliqua ut enim ad minim veniam quis nostrud").split()


def latin1():
    c = email.charset.Charset("iso-8859-1")
    c.header_encoding = email.charset.QP
    c.body_encoding = email.charset.QP
    return c


def text(rng, size):
    out = []
    n = 0
    while n < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 20)))
        out.append(line)
        n += len(line) + 1
    return "\n".join(out) + "\n"


def target_size(rng):
    r = rng.random()
    if r < 0.01:
        return rng.randint(200_000, 2_000_000)
    if r < 0.10:
        return rng.randint(20_000, 200_000)
    return rng.randint(1_000, 20_000)


def message(rng, i):
    size = target_size(rng)
    kind = i % 4
    if kind == 0:
        msg = MIMEText(text(rng, size), "plain", latin1())
    elif kind == 1:
        msg = MIMEText("<html><body><p>" + text(rng, size).replace("\n", "<br>\n") + "</p></body></html>\n",
                       "html", latin1())
    elif kind == 2:
        msg = MIMEMultipart("alternative")
        body = text(rng, size // 2)
        msg.attach(MIMEText(body, "plain", latin1()))
        msg.attach(MIMEText("<p>" + body + "</p>", "html", latin1()))
    else:
        msg = MIMEMultipart("mixed")
        msg.attach(MIMEText(text(rng, min(size, 4000)), "plain", latin1()))
        rest = max(size - 4000, 500)
        while rest > 0:
            n = min(rest * 3 // 4, rng.randint(500, 600_000))
            part = MIMEApplication(rng.randbytes(max(n, 1)), "octet-stream")
            part.add_header("Content-Disposition", "attachment", filename="file%d.bin" % rng.randint(0, 9))
            msg.attach(part)
            rest -= n * 4 // 3 + 200
    msg["From"] = "=?iso-8859-1?q?Ren=E9?= <sender%d@example.com>" % i
    msg["To"] = ", ".join("Person %d <p%d@example.org>" % (k, k) for k in range(rng.randint(1, 8)))
    msg["Subject"] = "Message %d about %s" % (i, " ".join(rng.choice(WORDS) for _ in range(6)))
    msg["Date"] = "Mon, 14 Dec 2026 10:00:00 +0000"
    msg["X-Mailer"] = "Corpus writer"
    return msg.as_bytes(policy=POLICY)


def generate(folder, count):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(20261215)
    total = 0
    for i in range(count):
        data = message(rng, i)
        total += len(data)
        with open(os.path.join(folder, "%05d.eml" % i), "wb") as f:
            f.write(data)
    print("%d messages, %.1f MB" % (count, total / 1e6))


def timed(run):
    """Processor time, as the C++ benchmark's rate counts it."""
    start = time.process_time()
    run()
    return time.process_time() - start


def parse(folder):
    names = sorted(n for n in os.listdir(folder) if n.endswith(".eml"))
    blobs = []
    for n in names:
        with open(os.path.join(folder, n), "rb") as f:
            blobs.append(f.read())
    total = sum(len(b) for b in blobs)
    def parse_only():
        for b in blobs:
            email.message_from_bytes(b)

    def parse_and_decode():
        for b in blobs:
            for part in email.message_from_bytes(b).walk():
                if not part.is_multipart():
                    part.get_payload(decode=True)

    # The best of three runs of each.
    parsed = min(timed(parse_only) for _ in range(3))
    decoded = min(timed(parse_and_decode) for _ in range(3))
    print("python email: %d messages, %.1f MB" % (len(blobs), total / 1e6))
    print("  parse only:         %8.1f messages/s (%.2f s processor time)" % (len(blobs) / parsed, parsed))
    print("  parse and decode:   %8.1f messages/s (%.2f s processor time)" % (len(blobs) / decoded, decoded))


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "generate":
        generate(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 10000)
    elif len(sys.argv) == 3 and sys.argv[1] == "parse":
        parse(sys.argv[2])
    else:
        sys.exit(__doc__)
