#pragma once

// Binary JSON documents damaged the way a broken disk or a hostile peer would damage
// them, each made from a sound one by changing one size, count, length or offset.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QtCore5Compat/QBinaryJson>
#include <QtEndian>

namespace DamagedBinaryJson {

// A record as the cache keeps one, with a nested object and array besides.
inline QJsonObject soundObject()
{
    return QJsonObject { { QStringLiteral("hs"), QString(64, QLatin1Char('a')) },
                         { QStringLiteral("nested"), QJsonObject { { QStringLiteral("list"), QJsonArray { 1, 2.5, QStringLiteral("ж") } } } },
                         { QStringLiteral("tm"), 1234567890123LL } };
}

inline QByteArray sound()
{
    return QBinaryJson::toBinaryData(QJsonDocument(soundObject()));
}

inline quint32 get(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

inline QByteArray set32(QByteArray b, qint64 at, quint32 value)
{
    qToLittleEndian(value, b.data() + at);
    return b;
}

inline QByteArray set16(QByteArray b, qint64 at, quint16 value)
{
    qToLittleEndian(value, b.data() + at);
    return b;
}

// Adds the column "document" and one row per kind of damage.
inline void addRows()
{
    QTest::addColumn<QByteArray>("document");
    const QByteArray good = sound();
    constexpr qint64 root = 8;
    const qint64 table = root + get(good, root + 8);
    // Entries in key order: "hs", "nested", "tm".
    const qint64 hs = root + get(good, table);
    const qint64 nested = root + get(good, table + 4);
    const qint64 tm = root + get(good, table + 8);
    const qint64 hsText = root + (get(good, hs) >> 5);
    const qint64 nestedObject = root + (get(good, nested) >> 5);
    const qint64 nestedTable = nestedObject + get(good, nestedObject + 8);
    const qint64 list = nestedObject + (get(good, nestedObject + get(good, nestedTable)) >> 5);
    const auto withOffset = [&](qint64 at, quint32 offset) {
        return set32(good, at, (get(good, at) & 0x1Fu) | (offset << 5));
    };

    QTest::newRow("object size 0xFFFFFFFF") << set32(good, root, 0xFFFFFFFFu);
    QTest::newRow("object size wraps to a few bytes") << set32(good, root, 0xFFFFFFF9u);
    QTest::newRow("entry count 2^31 - 1") << set32(good, root + 4, 0xFFFFFFFFu);
    QTest::newRow("table beyond the object") << set32(good, root + 8, 0xFFFFFFFCu);
    QTest::newRow("entry beyond the object") << set32(good, table, 0xFFFFFF00u);
    QTest::newRow("key length beyond the entry") << set16(good, hs + 4, 0xFFFF);
    QTest::newRow("text length beyond") << set16(good, hsText, 0xFFFF);
    QTest::newRow("text offset beyond") << withOffset(hs, 0x7FFFFFFu);
    QTest::newRow("number offset beyond") << withOffset(tm, 0x7FFFFFFu);
    QTest::newRow("inner object size 0xFFFFFFFF") << set32(good, nestedObject, 0xFFFFFFFFu);
    QTest::newRow("inner array count 2^31 - 1") << set32(good, list + 4, 0xFFFFFFFEu);
    QTest::newRow("inner object over the table") << withOffset(nested, quint32(table - root - 4));
    QTest::newRow("cut short") << good.left(good.size() / 2);
}

} // namespace DamagedBinaryJson
