#!/usr/bin/python3
"""Composes the schema pictures of the HVAC folder from its element icons.

Run it after changing an icon; the build renders the SVGs it writes to PNG.
    /usr/bin/python3 tools/compose_schemas.py
"""
import os
import re

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qml", "Devices",
                      "ca734696f9b846c8a78ff37a5f91ae62")
WIDTH, HEIGHT = 690, 267
ICON = 76
EXHAUST_Y, SUPPLY_Y = 62, 194
ROOM_X = 592

SCHEMAS = {
    # slot: icon, for the supply line (0 damper .. 4 fan) and the exhaust line
    "schema1": {"supply": {1: "filter", 2: "electro_heater", 4: "fan"},
                "exhaust": {4: "fan"}},
    "schema3": {"supply": {0: "valve", 1: "filter", 2: "electro_heater", 3: "freon_cooler", 4: "fan"},
                "exhaust": {4: "fan", 0: "valve"}},
    "schema4": {"supply": {0: "valve", 1: "filter", 2: "water_heater", 4: "fan"},
                "exhaust": {4: "fan", 0: "valve"}},
    "schema5": {"supply": {0: "valve", 1: "filter", 2: "water_heater", 3: "freon_cooler", 4: "fan"},
                "exhaust": {4: "fan", 0: "valve"}},
    "schema6": {"supply": {0: "valve", 1: "filter", 2: "water_heater", 3: "water_cooler", 4: "fan"},
                "exhaust": {4: "fan", 0: "valve"}},
}


def icon_body(name):
    with open(os.path.join(FOLDER, "svg", "icon_%s.svg" % name), encoding="utf-8") as f:
        text = f.read()
    return re.search(r"<svg[^>]*>(.*)</svg>", text, re.S).group(1).strip()


def slot_x(k):
    return 40 + k * (ICON + 34)


def compose(schema):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
           % (WIDTH, HEIGHT, WIDTH, HEIGHT)]
    heater_x = slot_x(2) + ICON / 2
    cooler_x = slot_x(3) + ICON / 2
    after_cooler = "blue" if 3 in schema["supply"] else "red"
    line = '<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="7"/>'
    out.append(line % (0, SUPPLY_Y, heater_x, SUPPLY_Y, "darkorchid"))
    out.append(line % (heater_x, SUPPLY_Y, cooler_x, SUPPLY_Y, "red"))
    out.append(line % (cooler_x, SUPPLY_Y, ROOM_X, SUPPLY_Y, after_cooler))
    out.append(line % (ROOM_X, EXHAUST_Y, 0, EXHAUST_Y, "blue"))
    out.append('<rect x="%d" y="12" width="%d" height="%d" rx="6" fill="#ffffff" stroke="#000000" '
               'stroke-width="7" stroke-linejoin="round"/>' % (ROOM_X, WIDTH - ROOM_X - 10, HEIGHT - 24))
    for line_y, icons in ((SUPPLY_Y, schema["supply"]), (EXHAUST_Y, schema["exhaust"])):
        for slot, name in sorted(icons.items()):
            out.append('<g transform="translate(%g %g) scale(%g)">' % (
                slot_x(slot), line_y - ICON / 2, ICON / 120.0))
            out.append(icon_body(name))
            out.append('</g>')
    out.append('</svg>')
    return "\n".join(out) + "\n"


def main():
    os.makedirs(os.path.join(FOLDER, "pictures"), exist_ok=True)
    for name, schema in SCHEMAS.items():
        with open(os.path.join(FOLDER, "pictures", name + ".svg"), "w", encoding="utf-8") as f:
            f.write(compose(schema))


if __name__ == "__main__":
    main()
