#!/usr/bin/python3
"""Every text the pages pass through qsTr has its English line in the catalogue.

Usage: check_catalogue.py <lupdate> <qml folder> <catalogue.ts>
lupdate scans the pages into a scratch catalogue; a text missing from ours would show
in Russian in the English program.
"""
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(path):
    found = {}
    for context in ET.parse(path).getroot().iter('context'):
        name = context.findtext('name')
        for message in context.iter('message'):
            translation = message.find('translation')
            done = translation is not None and translation.get('type') not in ('unfinished', 'vanished', 'obsolete')
            found.setdefault(name, {})[message.findtext('source')] = done and bool(translation.text)
    return found


def main():
    lupdate, pages, catalogue = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as scratch:
        scanned = scratch + '/scan.ts'
        subprocess.run([lupdate, pages, '-extensions', 'qml,js', '-silent', '-ts', scanned],
                       stdout=subprocess.DEVNULL,
                       check=True)
        wanted = messages(scanned)
    ours = messages(catalogue)
    missing = [(context, source)
               for context, sources in sorted(wanted.items())
               for source in sorted(sources)
               if not ours.get(context, {}).get(source)]
    for context, source in missing:
        print('no English for %r in context %s' % (source, context))
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
