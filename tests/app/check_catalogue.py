#!/usr/bin/python3
"""The English catalogue against the texts the program passes through tr/qsTr.

Usage: check_catalogue.py <lupdate> <source root> <catalogue.ts>
Every text of the pages and native classes has its English line, but for the contexts
that show Russian in both languages: the renderer's pages (qml/vcontrol), the DUI host
page and the group role labels. Those must have no line at all, or they would turn English.
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NATIVE = ['shell', 'datalink', 'discovery', 'programming', 'cloud', 'modbus']
RUSSIAN_ONLY = {'Constructor'}
ROLE_LABELS = {('QObject', label) for label in
               ['Приглашенный', 'Пользователь', 'Опытный пользователь', 'Администратор', 'Владелец',
                'Исключен', 'Неизвестно']}


def messages(path):
    found = {}
    for context in ET.parse(path).getroot().iter('context'):
        name = context.findtext('name')
        for message in context.iter('message'):
            translation = message.find('translation')
            done = translation is not None and translation.get('type') not in ('unfinished', 'vanished', 'obsolete')
            found.setdefault(name, {})[message.findtext('source')] = done and bool(translation.text)
    return found


def scan(lupdate, folders, scratch, name):
    out = os.path.join(scratch, name + '.ts')
    subprocess.run([lupdate] + folders + ['-extensions', 'qml,js,cpp,h', '-silent', '-ts', out],
                   stdout=subprocess.DEVNULL, check=True)
    return messages(out)


def main():
    lupdate, root, catalogue = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as scratch:
        renderer = scan(lupdate, [os.path.join(root, 'qml', 'vcontrol')], scratch, 'renderer')
        wanted = scan(lupdate, [os.path.join(root, d) for d in ['qml'] + NATIVE], scratch, 'all')
    ours = messages(catalogue)
    russian = RUSSIAN_ONLY | set(renderer)
    faults = []
    for context, sources in sorted(wanted.items()):
        if context in russian:
            continue
        for source in sorted(sources):
            if (context, source) in ROLE_LABELS:
                if source in ours.get(context, {}):
                    faults.append('%r in context %s shows Russian in both languages but has an English line'
                                  % (source, context))
            elif not ours.get(context, {}).get(source):
                faults.append('no English for %r in context %s' % (source, context))
    for context in sorted(russian & set(ours)):
        faults.append('context %s shows Russian in both languages but has English lines' % context)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
