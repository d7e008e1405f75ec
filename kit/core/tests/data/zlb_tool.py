#!/usr/bin/env python3
"""An independent reader and writer of the kit's archive format, for the tests.

check ARCHIVE LEVEL SAVEPATHS FILE... [-- ARCHIVE ...]   verify every byte the archive holds for FILE...
                                        (in the order they were added)
make OUT KIND ARG [OUT KIND ARG]...     write crafted archives (see make(); ARG "-" for none)

Prints "OK" and exits 0 when all is well; prints the first difference and exits 1 otherwise.
"""
import binascii
import os
import struct
import sys
import zlib

ENTRY = 532
ZLEVEL = {0: 0, 1: 1, 2: zlib.Z_DEFAULT_COMPRESSION, 3: 9}


class Mismatch(Exception):
    pass


def expect(what, got, wanted):
    if got != wanted:
        raise Mismatch("%s: got %r, wanted %r" % (what, got if len(repr(got)) < 200 else repr(got)[:200], wanted if len(repr(wanted)) < 200 else repr(wanted)[:200]))


def short_string(text):
    text = text[:255]
    return bytes([len(text)]) + text + bytes(255 - len(text))


def entry(name, folder, size, stored_size, offset, crc, stored, level):
    record = short_string(name) + (short_string(folder) if folder else bytes(256))
    record += struct.pack("<iiiIBB2x", size, stored_size, offset, crc, stored, level)
    assert len(record) == ENTRY
    return record


def trailer(body, count, registry_size, registry_offset, flag):
    return struct.pack("<IiiiiB15x", binascii.crc32(body), count, 1, registry_size, registry_offset, flag)


def check(archive, level, save_paths, files):
    data = open(archive, "rb").read()
    expect("archive size at least the trailer", len(data) >= 36, True)
    body, tail = data[:-36], data[-36:]
    crc, count, one, registry_size, registry_offset, flag = struct.unpack("<IiiiiB", tail[:21])
    expect("trailer CRC", crc, binascii.crc32(body))
    expect("entry count", count, len(files))
    expect("trailer field at 8", one, 1)
    expect("trailer padding", tail[21:], bytes(15))
    expect("registry flag", flag, 1)
    expect("registry size", registry_size, len(body) - registry_offset)
    packed_registry = body[registry_offset:]
    registry = zlib.decompress(packed_registry)
    expect("registry length", len(registry), count * ENTRY)
    expect("registry stream", packed_registry, zlib.compress(registry, ZLEVEL[level]))
    offset = 0
    for i, path in enumerate(files):
        content = open(path, "rb").read()
        record = registry[i * ENTRY:(i + 1) * ENTRY]
        name = os.path.basename(path).encode("cp1252")[:255]
        expect("entry %d name field" % i, record[:256], short_string(name))
        if save_paths:
            folder = os.path.dirname(os.path.abspath(path)).replace("/", "\\") + "\\"
            expect("entry %d folder field" % i, record[256:512], short_string(folder.encode("cp1252")))
        else:
            expect("entry %d folder field" % i, record[256:512], bytes(256))
        size, stored_size, entry_offset, entry_crc, stored, entry_level = struct.unpack("<iiiIBB", record[512:530])
        expect("entry %d padding" % i, record[530:], bytes(2))
        expect("entry %d size" % i, size, len(content))
        expect("entry %d CRC" % i, entry_crc, binascii.crc32(content))
        expect("entry %d offset" % i, entry_offset, offset)
        packed = zlib.compress(content, ZLEVEL[level])
        if len(packed) < len(content):
            expect("entry %d stored flag" % i, stored, 0)
            expect("entry %d level" % i, entry_level, level)
            expect("entry %d stored size" % i, stored_size, len(packed))
            expect("entry %d stream" % i, body[entry_offset:entry_offset + stored_size], packed)
            expect("entry %d inflated" % i, zlib.decompress(body[entry_offset:entry_offset + stored_size]), content)
        else:
            expect("entry %d stored flag" % i, stored, 1)
            expect("entry %d level" % i, entry_level, 0)
            expect("entry %d stored size" % i, stored_size, len(content))
            expect("entry %d bytes" % i, body[entry_offset:entry_offset + stored_size], content)
        offset += stored_size
    expect("registry offset", registry_offset, offset)


def build(files, registry_packed=True, count=None, registry=None):
    """files: (name bytes, folder bytes, content, stored) -> archive bytes."""
    body = b""
    records = b""
    for name, folder, content, stored in files:
        stream = content if stored else zlib.compress(content, 9)
        records += entry(name, folder, len(content), len(stream), len(body), binascii.crc32(content),
                         1 if stored else 0, 0 if stored else 3)
        body += stream
    if registry is not None:
        records = registry
    registry_offset = len(body)
    if registry_packed:
        packed = zlib.compress(records, 9)
        body += packed
        return body + trailer(body, len(files) if count is None else count, len(packed), registry_offset, 1)
    body += records
    return body + trailer(body, len(files) if count is None else count, 0, registry_offset, 0)


ONE = b"hello archive " * 100
TWO = bytes(range(256))


def make(out, kind, arg):
    if kind == "stored-registry":
        data = build([(b"one.txt", b"", ONE, False), (b"two.bin", b"\\sub\\", TWO, True)], registry_packed=False)
    elif kind == "name":
        data = build([(b"fine.txt", b"", ONE, False), (bytes.fromhex(arg), b"", b"evil", True)])
    elif kind == "folder":
        data = build([(b"fine.txt", b"", ONE, False), (b"x.txt", arg.encode("cp1252"), b"evil", True)])
    elif kind == "count":
        data = build([(b"one.txt", b"", ONE, False)], count=int(arg, 0))
    elif kind == "offset-past-end":
        body = zlib.compress(ONE, 9)
        records = entry(b"one.txt", b"", len(ONE), len(body), 1 << 20, binascii.crc32(ONE), 0, 3)
        data = build([(b"one.txt", b"", ONE, False)], registry=records)
    elif kind == "stored-size-past-registry":
        body = zlib.compress(ONE, 9)
        records = entry(b"one.txt", b"", len(ONE), len(body) + 40, 0, binascii.crc32(ONE), 0, 3)
        data = build([(b"one.txt", b"", ONE, False)], registry=records)
    elif kind == "bomb":
        # An entry that claims far more bytes than its stream holds.
        records = entry(b"one.txt", b"", 0x7FFFFFF0, len(zlib.compress(ONE, 9)), 0, 0, 0, 3)
        data = build([(b"one.txt", b"", ONE, False)], registry=records)
    else:
        raise SystemExit("unknown kind " + kind)
    open(out, "wb").write(data)


def main():
    try:
        if sys.argv[1] == "check":
            groups = [[]]
            for arg in sys.argv[2:]:
                if arg == "--":
                    groups.append([])
                else:
                    groups[-1].append(arg)
            for g in groups:
                check(g[0], int(g[1]), g[2] == "1", g[3:])
        elif sys.argv[1] == "make":
            args = sys.argv[2:]
            for i in range(0, len(args), 3):
                make(args[i], args[i + 1], None if args[i + 2] == "-" else args[i + 2])
    except Mismatch as e:
        print(e)
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
