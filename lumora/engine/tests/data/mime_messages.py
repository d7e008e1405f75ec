#!/usr/bin/env python3
"""Writes Internet messages made by Python's email package and, beside them, what parsing each must give.

usage: mime_messages.py FOLDER
  FOLDER/<name>.eml         the message as a POP3 server sends it (CR LF, leading dots doubled)
  FOLDER/<name>.<n>.part    the expected bytes of the message's n-th attachment file
  FOLDER/expected.json      per message: subject, sender, reply-to, recipients, text, attachment names
Texts in expected.json are the message bytes read as ISO 8859-1 (one character per byte).
"""
import email.charset
import email.policy
import json
import os
import sys
from email.header import Header
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.utils import formataddr, getaddresses

POLICY = email.policy.compat32.clone(linesep="\r\n", max_line_length=78)


def b_charset():
    c = email.charset.Charset("iso-8859-1")
    c.header_encoding = email.charset.BASE64
    return c


def q_charset():
    c = email.charset.Charset("iso-8859-1")
    c.header_encoding = email.charset.QP
    c.body_encoding = email.charset.QP
    return c


def crlf_lines(text_bytes):
    """A decoded text part as the parser writes it: every line ends in CR LF."""
    lines = text_bytes.replace(b"\r\n", b"\n").split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return b"".join(line + b"\r\n" for line in lines)


def wire(msg):
    raw = msg.as_bytes(policy=POLICY)
    out = []
    for line in raw.split(b"\r\n"):
        out.append(b"." + line if line.startswith(b".") else line)
    return b"\r\n".join(out)


PEOPLE = [("Ann Example", "ann@example.com"), ("Smith, Bob", "bob@example.com"), ("", "carol@example.org"),
          ("Dave Longname-Withsomemore", "dave.longname@example.net"), ("Eve", "eve@example.org")]
CC = [("Frank", "frank@example.com")]

PDF = b"%PDF-1.4\n" + bytes(range(256)) * 40 + b"\n%%EOF\n"
PLAIN = ("Caf\xe9 au lait for everyone.\n"
         ".A line that begins with a dot\n"
         "..and one with two\n"
         + "A long line that the writer has to break softly, " * 4 + "\n"
         "Trailing blanks stay   \n"
         "Equals = sign and tab\there\n")
HTML = "<html><body><p>Caf\xe9 <b>au</b> lait</p></body></html>\n"


def mixed():
    outer = MIMEMultipart("mixed")
    outer["From"] = formataddr((Header("Ren\xe9 D\xfcrr", q_charset()).encode(), "rene@example.com"))
    outer["To"] = ", ".join(formataddr(p) for p in PEOPLE)
    outer["Cc"] = ", ".join(formataddr(p) for p in CC)
    outer["Reply-To"] = "Replies <replies@example.com>"
    outer["Subject"] = Header("Gr\xfc\xdfe", b_charset()).encode()
    outer["Date"] = "Mon, 14 Dec 2026 10:00:00 +0000"
    outer["X-Mailer"] = "Python email package"
    alt = MIMEMultipart("alternative")
    alt.attach(MIMEText(PLAIN, "plain", q_charset()))
    alt.attach(MIMEText(HTML, "html", q_charset()))
    outer.attach(alt)
    for data in (PDF, PDF[::-1]):
        part = MIMEApplication(data, "pdf")
        part.add_header("Content-Disposition", "attachment", filename="report.pdf")
        outer.attach(part)
    evil = MIMEApplication(b"not where you think\n", "octet-stream")
    evil.add_header("Content-Disposition", "attachment", filename="../../etc/passwd")
    outer.attach(evil)
    plain = alt.get_payload()[0].get_payload(decode=True)
    html = alt.get_payload()[1].get_payload(decode=True)
    # A text part's file also keeps the line end that comes before the next delimiter.
    files = [("Unnamed.txt", crlf_lines(plain) + b"\r\n"), ("Unnamed.html", crlf_lines(html) + b"\r\n"),
             ("report.pdf", PDF),
                          ("report_*.pdf", PDF[::-1]), ("passwd", b"not where you think\n")]
    return outer, "", files


def single():
    msg = MIMEText(PLAIN, "plain", q_charset())
    msg["From"] = formataddr((Header("Zo\xe9", b_charset()).encode(), "zoe@example.com"))
    msg["To"] = "ann@example.com, \"Bob\" <bob@example.com>"
    msg["Subject"] = ("A plain subject long enough that the header writer must fold it onto a second line "
                      "and maybe a third one too")
    msg["Date"] = "Mon, 14 Dec 2026 10:00:00 +0000"
    body = msg.get_payload(decode=True)
    return msg, crlf_lines(body).decode("latin-1"), []


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    expected = {}
    for name, make in (("mixed", mixed), ("single", single)):
        msg, text, files = make()
        with open(os.path.join(folder, name + ".eml"), "wb") as f:
            f.write(wire(msg))
        parsed = email.message_from_bytes(msg.as_bytes(policy=POLICY), policy=email.policy.default)
        recipients = []
        for field in ("To", "Cc"):
            for n, a in getaddresses(msg.get_all(field, [])):
                if a:
                    recipients.append([n or a, a])
        sender = getaddresses([str(parsed["From"])])[0]
        reply = getaddresses([str(parsed.get("Reply-To", ""))])[0] if parsed.get("Reply-To") else ("", "")
        entry = {
            "subject": str(parsed["Subject"]),
            "senderName": sender[0] or sender[1],
            "senderAddress": sender[1],
            "replyToName": reply[0] or reply[1],
            "replyToAddress": reply[1],
            "recipients": recipients,
            "text": text,
            "files": [],
        }
        for i, (file_name, data) in enumerate(files):
            with open(os.path.join(folder, "%s.%d.part" % (name, i)), "wb") as f:
                f.write(data)
            entry["files"].append(file_name)
        expected[name] = entry
    with open(os.path.join(folder, "expected.json"), "w", encoding="utf-8") as f:
        json.dump(expected, f, indent=1)


if __name__ == "__main__":
    main()
