#!/usr/bin/env python3
"""Writes Internet messages in several character sets, made by Python's email package, and what reading each
must give.

usage: charset_messages.py FOLDER
  FOLDER/<name>.eml       the message as a POP3 server sends it (CR LF, leading dots doubled)
  FOLDER/expected.json    per message: subject, sender name, text and attachment file names, as UTF-8 text,
                          every character kept
"""
import base64
import email.policy
import json
import os
import sys
from email.header import Header
from email.message import EmailMessage
from email.mime.text import MIMEText
from email.utils import formataddr

WIRE = email.policy.compat32.clone(linesep="\r\n", max_line_length=78)
# Raw 8-bit UTF-8 header values, as mailers that speak SMTPUTF8 send them.
RAW_UTF8 = email.policy.SMTPUTF8.clone(linesep="\r\n")

FRENCH = "Vous êtes prête ? Le prix : 12 € — « spécial » ✓\n"
SPANISH = "El ñandú corrió. Ça va, Zoë?\n"


def crlf(text):
    return text.replace("\n", "\r\n")


def wire(raw):
    out = []
    for line in raw.split(b"\r\n"):
        out.append(b"." + line if line.startswith(b".") else line)
    return b"\r\n".join(out)


def headers(msg, subject, sender):
    msg["From"] = sender
    msg["To"] = "ann@example.com"
    msg["Subject"] = subject
    msg["Date"] = "Mon, 14 Dec 2026 10:00:00 +0000"


def utf8_base64():
    msg = MIMEText(FRENCH * 3, "plain", "utf-8")  # base64 body, lines cut anywhere in a character
    headers(msg, Header("Réunion à Zürich — ordre du jour", "utf-8").encode(),
            formataddr((Header("Zoë Ñandú", "utf-8").encode(), "zoe@example.com")))
    # The base64 text's lines end in LF alone; each still ends a line.
    return msg.as_bytes(policy=WIRE), "Réunion à Zürich — ordre du jour", "Zoë Ñandú", crlf(FRENCH * 3), []


def utf8_quoted_printable():
    msg = EmailMessage(policy=email.policy.default.clone(linesep="\r\n"))
    msg["From"] = formataddr(("Zoë Ñandú", "zoe@example.com"))
    msg["To"] = "ann@example.com"
    msg["Subject"] = "Prix en € pour l'été, très long sujet qui doit être plié sur deux lignes au moins"
    msg["Date"] = "Mon, 14 Dec 2026 10:00:00 +0000"
    msg.set_content(SPANISH + FRENCH, charset="utf-8", cte="quoted-printable")
    return (msg.as_bytes(), str(msg["Subject"]), "Zoë Ñandú", crlf(SPANISH + FRENCH), [])


def raw_utf8_headers():
    msg = EmailMessage(policy=RAW_UTF8)
    msg["From"] = formataddr(("Ñandú Pérez", "np@example.com"))
    msg["To"] = "ann@example.com"
    msg["Subject"] = "Ñandú y café"
    msg["Date"] = "Mon, 14 Dec 2026 10:00:00 +0000"
    msg.set_content(SPANISH, charset="utf-8", cte="8bit")
    return msg.as_bytes(), "Ñandú y café", "Ñandú Pérez", crlf(SPANISH), []


def latin9():
    msg = MIMEText("Prix en €, œuvre, Šárka\n", "plain", "iso-8859-15")
    headers(msg, Header("Prix en €", "iso-8859-15").encode(), "shop@example.com")
    return msg.as_bytes(policy=WIRE), "Prix en €", "shop@example.com", crlf("Prix en €, œuvre, Šárka\n"), []


def windows1252():
    msg = MIMEText("“Quoted” – and … more\n", "plain", "windows-1252")
    headers(msg, Header("“Smart” quotes", "windows-1252").encode(), "shop@example.com")
    return msg.as_bytes(policy=WIRE), "“Smart” quotes", "shop@example.com", crlf("“Quoted” – and … more\n"), []


# Japanese in Shift_JIS: two bytes a character, many of whose second bytes are ASCII letters or a backslash
# ("テスト" is 83 65 83 58 83 67, "ソ" 83 5C).
JAPANESE = "これはテストです。ソフト表示、ＡＢＣ 2026年 Lumora!\n"


def shift_jis(transfer):
    body = JAPANESE.replace("\n", "\r\n").encode("shift_jis")
    if transfer == "base64":
        encoded = base64.b64encode(body)
        body = b"\r\n".join(encoded[i:i + 76] for i in range(0, len(encoded), 76)) + b"\r\n"
    subject = "=?shift_jis?B?" + base64.b64encode("会議のお知らせ".encode("shift_jis")).decode() + "?= (meeting)"
    raw = ("From: =?shift_jis?B?" + base64.b64encode("山田 太郎".encode("shift_jis")).decode() +
           "?= <taro@example.jp>\r\nTo: ann@example.com\r\nSubject: " + subject +
           "\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=\"Shift_JIS\"\r\nContent-Transfer-Encoding: " + transfer +
           "\r\n\r\n").encode("ascii") + body
    return raw, "会議のお知らせ (meeting)", "山田 太郎", crlf(JAPANESE), []


def html_with_attachments():
    msg = EmailMessage(policy=email.policy.default.clone(linesep="\r\n"))
    msg["From"] = "news@example.com"
    msg["To"] = "ann@example.com"
    msg["Subject"] = "Lettre d'information"
    msg["Date"] = "Mon, 14 Dec 2026 10:00:00 +0000"
    msg.set_content("<html><head><title>Lettre</title><style>p {color: red}</style></head>"
                    "<body><p>Vous êtes prête ?</p><p>Le prix : 12 €</p></body></html>\n", subtype="html",
                    charset="utf-8", cte="base64")
    # A long name is written in numbered sections ("filename*0*=", "filename*1*=", ...).
    names = ["Résumé Zoë.pdf", "Résumé très détaillé de l'été à Zürich.pdf", "plain.txt"]
    for name in names:
        msg.add_attachment(b"%PDF-1.4\n", maintype="application", subtype="pdf", filename=name)
    text = "Vous êtes prête ?\r\n\r\nLe prix : 12 €\r\n"
    return msg.as_bytes(), "Lettre d'information", "news@example.com", None, names, text


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    expected = {}
    makers = (("utf8_base64", utf8_base64), ("utf8_quoted_printable", utf8_quoted_printable),
              ("raw_utf8_headers", raw_utf8_headers), ("latin9", latin9), ("windows1252", windows1252),
              ("html_with_attachments", html_with_attachments),
              ("shift_jis_8bit", lambda: shift_jis("8bit")), ("shift_jis_base64", lambda: shift_jis("base64")))
    for name, make in makers:
        made = make()
        raw, subject, sender, text, files = made[:5]
        with open(os.path.join(folder, name + ".eml"), "wb") as f:
            f.write(wire(raw.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")))
        expected[name] = {
            "subject": subject,
            "senderName": sender,
            "text": text if text is not None else made[5],
            "files": list(files),
        }
    with open(os.path.join(folder, "expected.json"), "w", encoding="utf-8") as f:
        json.dump(expected, f, indent=1, ensure_ascii=False)


if __name__ == "__main__":
    main()
