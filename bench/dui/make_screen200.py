#!/usr/bin/python3
"""Writes screen200.json: one DUI screen of 200 elements for bench_dui.

The screen "main" holds, in its header, content and footer, 200 element records (each
record is one element the renderer builds, group items and schedule slots included):
titles and texts, fields of every format, checks, groups of fields and checks, links,
and a weekly schedule of four slots with its footer. Every value the screen shows comes
from a variable of its own, and the screen waits for the first 40 of them.

usage: make_screen200.py [output]
"""
import json
import sys

variables = []
register = 100


def variable(name, type_="ushort", group="Main"):
    global register
    variables.append({"name": name, "group": group, "type": type_,
                      "source": {"modbus": {"register": register, "period": 1000}}})
    register += 1
    return name


counter = 0


def next_name(prefix):
    global counter
    counter += 1
    return "%s%03d" % (prefix, counter)


def title(caption):
    return {"type": "control", "subtype": "title", "properties": {"caption": caption}}


def text(words):
    return {"type": "control", "subtype": "multilinetext", "properties": {"text": words}}


MODES = [{"caption": "Выкл", "value": 0}, {"caption": "Вкл", "value": 1}, {"caption": "Авто", "value": 3}]


def field(index):
    name = variable(next_name("v"))
    kind = index % 4
    properties = {"caption": "Параметр %d" % index, "variable": name}
    if kind == 0:
        properties.update({"format": "decimal", "decimals": 1, "precision": 1, "suffix": " °C",
                           "min": 0, "max": 1000})
    elif kind == 1:
        properties.update({"format": "int", "min": 0, "max": 100})
    elif kind == 2:
        properties.update({"format": "float", "precision": 2})
    else:
        properties.update({"format": "map", "map": MODES})
    return {"type": "control", "subtype": "field", "properties": properties}


def check(index):
    name = variable(next_name("c"))
    return {"type": "control", "subtype": "check",
            "properties": {"caption": "Выход %d" % index, "variable": name, "bit": index % 4}}


def link(index):
    if index % 2:
        return {"type": "control", "subtype": "link",
                "properties": {"caption": "Экран %d" % index, "screen": "other", "separatorLine": False}}
    return {"type": "control", "subtype": "link",
            "properties": {"caption": "Справка %d" % index, "url": "https://example.org/%d" % index,
                           "separatorLine": False}}


def group(index, items):
    return {"type": "control", "subtype": "group", "properties": {"items": items}}


def schedule_slot(slot):
    names = {key: variable("%s%d" % (key, slot), "uchar", "Schedule") for key in ("d", "h", "n", "s", "w", "t")}
    active = variable("m%d" % slot, "ushort", "Schedule")
    return {"type": "control", "subtype": "schedulerItemV2", "properties": {
        "days": names["d"], "hh": names["h"], "mm": names["n"], "status": names["s"], "active": active,
        "variables": [
            {"type": "control", "subtype": "field", "properties": {
                "caption": "Работа", "variable": names["w"], "format": "map",
                "map": [{"caption": "Выкл", "value": 0}, {"caption": "Вкл", "value": 1}],
                "activeMask": 1, "resetValue": 0}},
            {"type": "control", "subtype": "field", "properties": {
                "caption": "Уставка", "variable": names["t"], "format": "int", "min": 15, "max": 30,
                "suffix": " °C", "activeMask": 2, "resetValue": 20}}]}}


def count(records):
    total = 0
    for record in records:
        total += 1
        total += count(record.get("properties", {}).get("items", []))
    return total


header = [title("Котельная")]
content = []
fields = checks = links = 0
for block in range(10):
    content.append(title("Контур %d" % (block + 1)))
    content.append(text("Параметры контура %d: уставки, режимы и выходы." % (block + 1)))
    for _ in range(5):
        content.append(field(fields))
        fields += 1
    for _ in range(2):
        content.append(check(checks))
        checks += 1
    items = [title("Группа %d" % (block + 1))]
    for _ in range(3):
        items.append(field(fields))
        fields += 1
    for _ in range(2):
        items.append(check(checks))
        checks += 1
    content.append(group(block, items))
    content.append(link(links))
    links += 1
content.append(title("Расписание"))
for slot in range(1, 5):
    content.append(schedule_slot(slot))
footer = [{"type": "control", "subtype": "schedulerFooterV2", "properties": {}}]

# Fill up to 200 with fields at the end of the content.
while count(header + content + footer) < 200:
    content.append(field(fields))
    fields += 1
assert count(header + content + footer) == 200, count(header + content + footer)

waiting = [v["name"] for v in variables if v["group"] == "Main"][:40]
description = {
    "version": 3,
    "purpose": "DUI",
    "data": [],
    "hmi": {"-2": {
        "data": variables,
        "ui": {
            "initial": "main",
            "screens": {
                "main": {"caption": "200 элементов", "header": header, "content": content, "footer": footer,
                         "load": {"waitingValues": waiting}},
                "other": {"caption": "Другой экран", "content": [title("Другой")]},
            },
            "triggers": {},
            "resources": {},
        }}},
}

out = sys.argv[1] if len(sys.argv) > 1 else __file__.replace("make_screen200.py", "screen200.json")
with open(out, "w", encoding="utf-8") as f:
    json.dump(description, f, ensure_ascii=False, indent=1)
    f.write("\n")
print("%s: %d elements, %d variables" % (out, count(header + content + footer), len(variables)))
