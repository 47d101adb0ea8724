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
import sys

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
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def firmware(path, name, size):
    # Enciphered images do not compress; random bytes keep them stored as the real ones are.
    rng = random.Random(name)
    write(path, rng.randbytes(size))


def project(path, name, size):
    stem = os.path.basename(name).split(".")[0]
    uid = stem[:32] if len(stem) >= 32 else hashlib.md5(stem.encode()).hexdigest()
    doc = {"HWType": 0, "SWUid": uid, "SWVersion": 0, "SWBuild": 0, "SWHash": 0,
           "SWAuthor": "", "code": ""}
    body = json.dumps(doc, separators=(",", ":")).encode()
    pad = size - 16 - len(body)
    if pad < 0:
        sys.exit(f"{name}: {size} bytes is too small for a placeholder")
    doc["code"] = "0" * pad
    body = json.dumps(doc, separators=(",", ":")).encode()
    assert len(body) == size - 16
    write(path, body + hashlib.md5(body).digest())


def main():
    out = sys.argv[1]
    for folder, files in FIRMWARE.items():
        for name, size in files:
            path = os.path.join(out, folder, name)
            if not up_to_date(path, size):
                firmware(path, name, size)
    for name, size in PROJECTS:
        path = os.path.join(out, name)
        if not up_to_date(path, size):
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
