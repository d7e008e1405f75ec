#!/usr/bin/env python3
"""Writes address book files of versions 1000, 2000 and 3000 and, beside each, the file the program must
write back from it.

usage: address_book.py FOLDER    (writes FOLDER/<version>.dat and FOLDER/<version>.expected)
"""
import struct
import sys

NEXT_ID = 11
SORT_ORDER = 3
SURNAME_FIRST = 1

# id, the fourteen texts, picture column and row, sound, dismiss folder, emails sent and received
PEOPLE = [
    (7, ["Zo\u00eb Adams", "Zoe@Example.org", "1 High St", "Flat 2", "Leeds", "Yorks", "LS1 1AA", "UK",
         "Zoe A.", "kept nowhere", "0113 496 0000", "07700 900000", "0113 496 0001", "http://zoe.example/"],
     3, 14, "Boing", 4, 12, 5),
    (9, ["", "", "", "", "", "", "", "", "", "", "", "", "", ""], 0, 2, "Chime \u20ac", 6, 0, 1),
    (10, ["Bob (work)", "bob@example.com", "", "", "", "", "", "", "", "", "", "", "", ""], 11, 35, "", 5, 2, 0),
]


def text(s, encoding="cp1252"):
    """A stored text: an earlier run wrote Windows-1252, this one writes UTF-8."""
    b = s.encode(encoding)
    return struct.pack("<i", len(b)) + b + b"\0"


def book(version):
    out = struct.pack("<iii", version, len(PEOPLE), NEXT_ID)
    if version >= 2000:
        out += struct.pack("<ii", SORT_ORDER, SURNAME_FIRST)
    for pid, texts, column, row, sound, folder, sent, received in PEOPLE:
        out += struct.pack("<i", pid)
        for i, t in enumerate(texts):
            out += text(t)
        out += struct.pack("<ii", column, row) + text(sound) + struct.pack("<i", folder)
        if version >= 3000:
            out += struct.pack("<ii", sent, received)
    return out


def written_back(version):
    out = struct.pack("<iii", 3000, len(PEOPLE), NEXT_ID)
    out += struct.pack("<ii", SORT_ORDER, SURNAME_FIRST) if version >= 2000 else struct.pack("<ii", 0, 0)
    for pid, texts, column, row, sound, folder, sent, received in PEOPLE:
        out += struct.pack("<i", pid)
        for i, t in enumerate(texts):
            out += text("" if i == 9 else t, "utf-8")
        out += struct.pack("<ii", column, row) + text(sound, "utf-8") + struct.pack("<i", folder)
        out += struct.pack("<ii", sent, received) if version >= 3000 else struct.pack("<ii", 0, 0)
    return out


if __name__ == "__main__":
    for version in (1000, 2000, 3000):
        with open(f"{sys.argv[1]}/{version}.dat", "wb") as f:
            f.write(book(version))
        with open(f"{sys.argv[1]}/{version}.expected", "wb") as f:
            f.write(written_back(version))
