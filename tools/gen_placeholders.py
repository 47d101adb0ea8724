#!/usr/bin/python3
"""Makes the stand-ins for the maker's firmware images and standard project files.

The real files come from the device maker; the program only lists them by name and
sends them unchanged, so these carry the right names and sizes with opaque content.
Run with the output folder; writes nothing that already has the right size.
"""
import hashlib
import json
import os
import random
import struct
import sys
import zlib

SMALL, LARGE = 1245184, 2621440

FIRMWARE = {
    "Devices/Dravo": [("firmware-1410-1-21.cbin", SMALL), ("firmware-1411-1-21.cbin", SMALL)],
    "Devices/Pelna": [(f"firmware-{t}-5-95.cbin", SMALL) for t in
                      ("3100", "3101", "3103", "3104", "3105", "3106")]
                     + [("firmware-3107-5-77.cbin", SMALL), ("firmware-3108-5-75.cbin", SMALL),
                        ("firmware-310b-5-95.cbin", SMALL), ("firmware-310d-5-95.cbin", SMALL),
                        ("firmware-310e-5-95.cbin", LARGE)],
    "Devices/Umbra_03": [("firmware-3703-2-12.cbin", LARGE)],
    "Devices/Umbra_04": [("firmware-3704-3-37.cbin", LARGE)],
    "Devices/Umbra_05": [("firmware-3705-3-43.cbin", LARGE)],
    "Devices/Aerix": [("firmware-4b0-1-51.cbin", SMALL)],
    "Devices/Koral": [(f"firmware-{t}-3-35.cbin", SMALL) for t in ("1300", "1301", "1302", "1303")]
                     + [("firmware-1303-4-35.cbin", LARGE)],
    "Sorel": [("firmware-0320-1-25.cbin", LARGE), ("firmware-0321-1-25.cbin", SMALL)],
    "Devices/Korin": [("firmware-3030-1-25.cbin", LARGE)],
}

PROJECTS = [
    ("Devices/Lumo5/03d541fd35d547cb9cb13aa2f344c41a.bin", 4367),
    ("Devices/Vesko/ca734696f9b846c8a78ff37a5f91ae62.bin", 87659),
    ("Devices/Vesko/ca734696f9b846c8a78ff37a5f91ae62-04.bin", 87756),
    ("Devices/Vesko/ca734696f9b846c8a78ff37a5f91ae62-06.bin", 87918),
    ("Devices/Selvo/368eea9cbfb943308168c20dcf3b311a.bin", 25685),
    ("Devices/Selka/77c675efb3234842ac479c8486b7f8b1.bin", 2691),
    ("Devices/Selmo/78b985f8ed2e44239d038d9a1f0e51bf.bin", 22248),
    ("Devices/TestCal/KX_CAL.bin", 1836),
    ("Devices/Pelna/c21d14c83c564a8b950e0bb5e78bec97.bin", 159412),
    ("Devices/Pelna/c21d14c83c564a8b950e0bb5e78bec97_014.bin", 159547),
    ("Devices/Umbra_05/190d1b52ea1c42f295c9bc8a89e0dc0d-01-01.bin", 2088590),
]


def up_to_date(path, size):
    return os.path.isfile(path) and os.path.getsize(path) == size


def write(path, data):
    # Unchanged files keep their time, so that the resources are not built again.
    if os.path.isfile(path) and os.path.getsize(path) == len(data):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def firmware(path, name, size):
    # Enciphered images do not compress; random bytes keep them stored as the real ones are.
    rng = random.Random(name)
    write(path, rng.randbytes(size))


def md4(data):
    """MD4 (RFC 1320); Debian's hashlib leaves it out."""
    def rotl(x, n):
        x &= 0xFFFFFFFF
        return ((x << n) | (x >> (32 - n))) & 0xFFFFFFFF

    msg = bytearray(data)
    bit_len = (8 * len(data)) & 0xFFFFFFFFFFFFFFFF
    msg.append(0x80)
    while len(msg) % 64 != 56:
        msg.append(0)
    msg += struct.pack("<Q", bit_len)
    a, b, c, d = 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476
    for off in range(0, len(msg), 64):
        x = struct.unpack("<16I", bytes(msg[off:off + 64]))
        aa, bb, cc, dd = a, b, c, d
        f = lambda x_, y, z: (x_ & y) | (~x_ & z)
        g = lambda x_, y, z: (x_ & y) | (x_ & z) | (y & z)
        h = lambda x_, y, z: x_ ^ y ^ z
        for i in range(16):
            k, s_ = i, (3, 7, 11, 19)[i % 4]
            if i % 4 == 0:
                a = rotl(a + f(b, c, d) + x[k], s_)
            elif i % 4 == 1:
                d = rotl(d + f(a, b, c) + x[k], s_)
            elif i % 4 == 2:
                c = rotl(c + f(d, a, b) + x[k], s_)
            else:
                b = rotl(b + f(c, d, a) + x[k], s_)
        for i in range(16):
            k, s_ = (i % 4) * 4 + i // 4, (3, 5, 9, 13)[i % 4]
            if i % 4 == 0:
                a = rotl(a + g(b, c, d) + x[k] + 0x5A827999, s_)
            elif i % 4 == 1:
                d = rotl(d + g(a, b, c) + x[k] + 0x5A827999, s_)
            elif i % 4 == 2:
                c = rotl(c + g(d, a, b) + x[k] + 0x5A827999, s_)
            else:
                b = rotl(b + g(c, d, a) + x[k] + 0x5A827999, s_)
        order = (0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15)
        for i in range(16):
            k, s_ = order[i], (3, 9, 11, 15)[i % 4]
            if i % 4 == 0:
                a = rotl(a + h(b, c, d) + x[k] + 0x6ED9EBA1, s_)
            elif i % 4 == 1:
                d = rotl(d + h(a, b, c) + x[k] + 0x6ED9EBA1, s_)
            elif i % 4 == 2:
                c = rotl(c + h(d, a, b) + x[k] + 0x6ED9EBA1, s_)
            else:
                b = rotl(b + h(c, d, a) + x[k] + 0x6ED9EBA1, s_)
        a, b, c, d = (a + aa) & 0xFFFFFFFF, (b + bb) & 0xFFFFFFFF, (c + cc) & 0xFFFFFFFF, (d + dd) & 0xFFFFFFFF
    return struct.pack("<4I", a, b, c, d)


def pelna_dui():
    """A small DUI: IndexHMI at 65488 chooses the HMI; HMI "1" reads the parameters."""
    def var(name, register, group="Main"):
        return {"name": name, "group": group, "type": "ushort", "value": 0,
                "source": {"modbus": {"register": register}}}
    params = [var("P%d" % r, r, "Parameters") for r in range(50000, 50056)]
    hmi = {}
    for index in ("1", "2", "10", "11", "21"):
        hmi[index] = {"data": params if index == "1" else [],
                      "ui": {"initial": "main",
                             "screens": {"main": {"caption": "Параметры", "content": []}}}}
    doc = {"purpose": "DUI", "version": 2,
           "data": [{"name": "IndexHMI", "group": "Main", "type": "ushort", "value": 0,
                     "source": {"modbus": {"register": 65488, "period": 1000}}}],
           "hmi": hmi}
    text = json.dumps(doc, ensure_ascii=False, separators=(",", ":")).encode()
    # A qCompress block: the length, big-endian, then zlib data.
    return (struct.pack(">I", len(text)) + zlib.compress(text)).hex()


def pelna_header(hw_type):
    return {"HWType": hw_type, "HWBuildMin": 90, "SWUid": "c21d14c83c564a8b950e0bb5e78bec97",
            "SWVersion": 4, "SWBuild": 12, "SWAuthor": "", "SWHash": 0, "mbAddress": 247,
            "ports": [{"number": 0, "portParams": 35, "protocol": 0}, {"number": 1, "protocol": 12}],
            "version": 3, "code": "",
            "files": [{"fileName": "/ui.json", "data": pelna_dui()}]}


def model_header(hw_type, uid, version, build):
    """The header of a model's standard project: what the project page reads."""
    return {"HWType": hw_type, "SWUid": uid, "SWVersion": version, "SWBuild": build, "SWHash": 0,
            "SWAuthor": "", "code": ""}


HVAC_UID = "ca734696f9b846c8a78ff37a5f91ae62"

# Header keys of every standard project: the model's hardware type, program id and the
# version the device table calls current, so that the project page reads as it will
# with the maker's files.
# (header, trailer digest, keys sorted, line feed after the JSON)
HEADERS = {
    "Devices/Vesko/ca734696f9b846c8a78ff37a5f91ae62.bin": (model_header(4610, HVAC_UID, 4, 0), "md5", False, False),
    "Devices/Vesko/ca734696f9b846c8a78ff37a5f91ae62-04.bin": (model_header(4612, HVAC_UID, 4, 0), "md5", False, False),
    "Devices/Vesko/ca734696f9b846c8a78ff37a5f91ae62-06.bin": (model_header(4614, HVAC_UID, 4, 0), "md5", False, False),
    "Devices/Selmo/78b985f8ed2e44239d038d9a1f0e51bf.bin": (
        model_header(4145, "78b985f8ed2e44239d038d9a1f0e51bf", 2, 3), "md5", False, False),
    "Devices/Umbra_05/190d1b52ea1c42f295c9bc8a89e0dc0d-01-01.bin": (
        model_header(14085, "190d1b52ea1c42f295c9bc8a89e0dc0d", 1, 1), "md5", False, False),
    "Devices/Lumo5/03d541fd35d547cb9cb13aa2f344c41a.bin": (
        {"HWBuildMin": 0, "HWType": 261, "SWAuthor": "", "SWBuild": 0, "SWHash": 0,
         "SWUid": "03d541fd35d547cb9cb13aa2f344c41a", "SWVersion": 1, "code": "", "mbAddress": 247,
         "ports": [{"number": 0, "portParams": 35, "protocol": 0},
                   {"number": 1, "portParams": 35, "protocol": 0}], "version": 3},
        "md4", True, False),
    "Devices/TestCal/KX_CAL.bin": (
        {"HWType": 65534, "SWAuthor": "", "SWBuild": 0, "SWHash": 0,
         "SWUid": "d4bb5c2d00b5407d86ff9f1c5d44e475", "SWVersion": 1, "code": "",
         "ports": [{"number": 0, "protocol": 0}, {"number": 1, "protocol": 0}], "version": 2},
        "md5", False, False),
    "Devices/Selvo/368eea9cbfb943308168c20dcf3b311a.bin": (
        {"HWType": 4096, "SWUid": "368eea9cbfb943308168c20dcf3b311a", "SWVersion": 2, "SWBuild": 3,
         "SWAuthor": "", "SWHash": 0, "code": "",
         "ports": [{"number": 0, "protocol": 0}, {"number": 1, "protocol": 1}]},
        "md5", False, False),
    "Devices/Selka/77c675efb3234842ac479c8486b7f8b1.bin": (
        {"HWType": 4129, "SWAuthor": "", "SWBuild": 0, "SWHash": 0,
         "SWUid": "77c675efb3234842ac479c8486b7f8b1", "SWVersion": 1, "code": "",
         "ports": [{"number": 0, "protocol": 0}, {"number": 1, "protocol": 1}], "version": 2},
        "md5", False, True),
    "Devices/Pelna/c21d14c83c564a8b950e0bb5e78bec97.bin": (pelna_header(12555), "md5", False, False),
    "Devices/Pelna/c21d14c83c564a8b950e0bb5e78bec97_014.bin": (pelna_header(12558), "md5", False, False),
}


def encode(doc, sort_keys, line_feed):
    text = json.dumps(doc, ensure_ascii=False, separators=(",", ":"), sort_keys=sort_keys).encode()
    return text + (b"\n" if line_feed else b"")


def project(path, name, size):
    if name not in HEADERS:
        sys.exit(f"{name}: no header for its model")
    header, digest, sort_keys, line_feed = HEADERS[name]
    doc = dict(header)
    rng = random.Random(name)
    # The program is whole bytes as hex digits: SWHash's length evens out the digits.
    for swhash in (rng.randrange(10 ** 8, 10 ** 9), rng.randrange(10 ** 9, 2 ** 32)):
        doc["SWHash"] = swhash
        doc["code"] = ""
        digits = size - 16 - len(encode(doc, sort_keys, line_feed))
        if digits >= 0 and digits % 2 == 0:
            break
    else:
        sys.exit(f"{name}: {size} bytes cannot hold the header")
    doc["code"] = rng.randbytes(digits // 2).hex()
    body = encode(doc, sort_keys, line_feed)
    assert len(body) == size - 16
    write(path, body + (md4(body) if digest == "md4" else hashlib.md5(body).digest()))


def main():
    out = sys.argv[1]
    for folder, files in FIRMWARE.items():
        for name, size in files:
            path = os.path.join(out, folder, name)
            if not up_to_date(path, size):
                firmware(path, name, size)
    for name, size in PROJECTS:
        path = os.path.join(out, name)
        project(path, name, size)
    # The list the build reads: one "tree<TAB>relative path" a line.
    with open(os.path.join(out, "placeholders.txt.tmp"), "w") as f:
        for folder, files in FIRMWARE.items():
            for name, _ in files:
                f.write(f"{folder}/{name}\n")
        for name, _ in PROJECTS:
            f.write(f"{name}\n")
    os.replace(os.path.join(out, "placeholders.txt.tmp"), os.path.join(out, "placeholders.txt"))


if __name__ == "__main__":
    main()
