/*
 * Tests CacheManager against cache files that the test encodes and decodes itself, byte by byte.
 * The functions in CacheFile form this second implementation: encode() builds a masked file and
 * decode() takes one apart, and the tests hold the results against what write(), read() and
 * readMetaInfo() do. initTestCase() settles the data folder once, below a temporary home, and
 * init() empties it before each test row, so no row sees another's files. Tests reach a stored
 * file through pathOf(), which hashes the key text, so the naming scheme is checked along with the
 * content.
 */
#include "cachemanager.h"
#include "damagedbinaryjson.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>

using namespace Orvix;

// The stored form, decoded and encoded here without the cache's own code or Qt's
// binary JSON reader, so that the layout is pinned from outside.
namespace CacheFile {

// The built-in mask. Cache files of every build depend on it: it must not change.
const QByteArray Mask = QByteArray::fromHex(
        "06a778bb2b31d9a517e2fa7d6f974fb82761e3bb736e95be2877403a80287ac2"
        "eeb7d9aa04ff884bb78713a6513bc28242b33aad6460e2db7e8db8759976bb71");

// The 64-byte mask repeats from the start of the file, so byte 64 meets mask byte 0 again. XOR
// undoes itself: the same call masks and unmasks. The argument is a copy, and the caller's bytes
// stay as they were.
QByteArray xorMask(QByteArray bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes.at(i) ^ Mask.at(i % Mask.size()));
    return bytes;
}

// Gives 0 when the four bytes do not lie wholly inside the array, a negative offset included.
quint32 u32(const QByteArray &b, int at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

quint16 u16(const QByteArray &b, int at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

void put32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

void put16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

// Appends zeros up to the next multiple of four, none if the size is one already. The buffer must
// begin at the object's start, since alignment is counted from there.
void pad4(QByteArray &b)
{
    while (b.size() % 4)
        b.append('\0');
}

// What decode() found in a file. metaLength and data are filled before the record's header is
// checked, so they can be set while valid is still false; keys, hs and tm are filled only once the
// header has passed.
struct Decoded
{
    bool valid = false;
    qint32 metaLength = 0;
    QString hs;
    qint64 tm = 0;
    QStringList keys;
    QByteArray data;
};

// Qt's binary JSON: "qbjs", version 1, then one object: its size, a header word
// (bit 0 object, the rest the entry count), the table's offset, the entries and
// the table of entry offsets. A value word holds the type in bits 0-2, an inline
// or Latin-1 flag in bit 3, a Latin-1 key flag in bit 4 and the inline number or
// the data's offset in bits 5-31.
Decoded decode(const QByteArray &file)
{
    Decoded d;
    const QByteArray plain = xorMask(file);
    if (plain.size() < 4)
        return d;
    // The first four bytes give the length of the meta record alone; the content has no length of
    // its own and runs to the end of the file.
    d.metaLength = qint32(u32(plain, 0));
    const QByteArray meta = plain.mid(4, d.metaLength);
    d.data = plain.mid(4 + d.metaLength);
    // A record needs at least 20 bytes: 8 for the tag and version, 12 for the object's size,
    // header word and table offset.
    if (meta.size() < 20 || !meta.startsWith("qbjs") || u32(meta, 4) != 1)
        return d;
    const int base = 8;
    const quint32 header = u32(meta, base + 4);
    // The object's size counts from its own start, 8 bytes into the record, and must reach exactly
    // to the record's end.
    if (!(header & 1) || u32(meta, base) + base != quint32(meta.size()))
        return d;
    const quint32 table = u32(meta, base + 8);
    for (quint32 i = 0; i < header >> 1; ++i) {
        // Both the table's offset and the entry offsets in it count from the object's start, hence
        // base is added to each.
        const int entry = base + int(u32(meta, base + int(table + 4 * i)));
        const quint32 value = u32(meta, entry);
        const int type = value & 7;
        const bool inlineOrLatin = value & 8;
        QString key;
        if (value & 16) {
            // A Latin-1 key has a 16-bit length at entry + 4 and its text right behind, at entry +
            // 6.
            key = QString::fromLatin1(meta.mid(entry + 6, u16(meta, entry + 4)));
        } else {
            // A UTF-16 key has a 32-bit count of code units instead, which moves its text to entry
            // + 8.
            const int chars = int(u32(meta, entry + 4));
            key = QString::fromUtf16(
                    reinterpret_cast<const char16_t *>(meta.constData() + entry + 8), chars);
        }
        d.keys << key;
        const int at = base + int(value >> 5);
        if (type == 2 && key == QLatin1String("tm")) {
            // An inline number is signed, so the word is made signed before the shift. Time -1 is
            // stored as 0xFFFFFFFA, its low five bits being type and flags; read as -6 and shifted
            // right by 5, it is -1 again. An unsigned shift would give 134217727. Numbers that are
            // not inline are doubles at the offset.
            d.tm = inlineOrLatin ? qint64(qint32(value) >> 5)
                                 : qint64(qFromLittleEndian<double>(meta.constData() + at));
        } else if (type == 3 && key == QLatin1String("hs")) {
            // The same flag bit that means "inline" for a number means "Latin-1" for a text: a
            // 16-bit length and bytes, against a 32-bit count and UTF-16 units.
            d.hs = inlineOrLatin ? QString::fromLatin1(meta.mid(at + 2, u16(meta, at)))
                                 : QString::fromUtf16(reinterpret_cast<const char16_t *>(
                                                              meta.constData() + at + 4),
                                                      int(u32(meta, at)));
        }
    }
    d.valid = true;
    return d;
}

// The stored form of content with the meta record {"hs": hs, "tm": tm}; hs must
// be Latin-1.
QByteArray encode(const QString &hs, qint64 tm, const QByteArray &data)
{
    QByteArray object(12, '\0'); // size, header, table offset: filled in below
    QList<quint32> offsets;

    // Offsets are noted as the entries are laid down, "hs" before "tm", because the table must
    // list them in key order.
    offsets << quint32(object.size());
    // The text follows the value word (4 bytes), the key length (2) and the key (2): the entry
    // starts at 12, so the text is at 20.
    const quint32 hsData = quint32(object.size()) + 8;
    put32(object, 3 | 8 | 16 | (hsData << 5));
    put16(object, 2);
    object.append("hs");
    // A hash of 64 characters takes bytes 20 to 85 with its length, and padding brings the next
    // entry to 88.
    put16(object, quint16(hs.size()));
    object.append(hs.toLatin1());
    pad4(object);

    offsets << quint32(object.size());
    // Qt keeps small whole numbers in the value word, but 0 as a double.
    const bool small = tm != 0 && tm > -(1 << 26) && tm < (1 << 26);
    if (small) {
        // The low five bits are type 2 and both flags, 26 in all: time 42 becomes 42 * 32 + 26 =
        // 1370.
        put32(object, 2 | 8 | 16 | (quint32(tm) << 5));
    } else {
        // The double follows the value word and the key, 8 bytes after the entry's start: for an
        // entry at 88 the offset is 96. The size is read before put32() appends to the object.
        put32(object, 2 | 16 | ((quint32(object.size()) + 8) << 5));
    }
    put16(object, 2);
    object.append("tm");
    if (!small) {
        char raw[8];
        qToLittleEndian(double(tm), raw);
        object.append(raw, 8);
    }

    const quint32 table = quint32(object.size());
    for (quint32 offset : offsets)
        put32(object, offset);
    // The object's size is known only now, with the table appended, and it includes the 12 bytes
    // of the head itself.
    qToLittleEndian<quint32>(quint32(object.size()), object.data());
    // Bit 0 marks an object and the count of two sits above it, so the word is 5.
    qToLittleEndian<quint32>(1 | (2 << 1), object.data() + 4);
    qToLittleEndian<quint32>(table, object.data() + 8);

    QByteArray meta("qbjs");
    put32(meta, 1);
    meta += object;

    QByteArray plain;
    // The prefix counts the record without itself and without the content. It is masked together
    // with the rest, so the mask starts at the prefix.
    put32(plain, quint32(meta.size()));
    plain += meta + data;
    return xorMask(plain);
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace CacheFile

class tst_CacheManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void builtInMask();
    void fileName_data();
    void fileName();
    void layout_data();
    void layout();
    void readsForeignFile_data();
    void readsForeignFile();
    void missingFile();
    void updateTimestamp();
    void migration();
    void migrationKeepsOutsideFiles();
    void createsFolder();
    void damagedLength_data();
    void damagedLength();
    void shortFile_data();
    void shortFile();
    void garbledMeta();
    void damagedMetaRecord_data();
    void damagedMetaRecord();
    void ownTransform();
    void writeIntoDirectory();
    void shortWriteKeepsOldCopy_data();
    void shortWriteKeepsOldCopy();

private:
    QByteArray fileBytes(const QString &path) const;
    void putFile(const QString &path, const QByteArray &bytes) const;
    QString pathOf(const QString &keyText) const;

    // Deletes the whole test home when the test object goes away.
    QTemporaryDir m_home;
    QString m_folder;
};

// The environment variable and both names go into the data path, so they are set before it is
// asked for. The last check matters because init() deletes this folder with all it holds: if it
// fails, QtTest runs none of the tests, and a folder outside the temporary home stays untouched.
void tst_CacheManager::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_cachemanager"));
    m_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(m_folder.startsWith(m_home.path()));
}

// Runs before each test function and each data row. fileName() counts on it, as it expects exactly
// one file in the folder, and so do the tests that expect a file to be missing.
void tst_CacheManager::init()
{
    QDir(m_folder).removeRecursively();
    QVERIFY(QDir().mkpath(m_folder));
}

// An unreadable file gives a marker text instead of empty bytes, so that a comparison with an
// empty file cannot pass by mistake.
QByteArray tst_CacheManager::fileBytes(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Replaces a file that is there already. A failed check returns from this function only: the
// failure is recorded, but the calling test goes on.
void tst_CacheManager::putFile(const QString &path, const QByteArray &bytes) const
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Where the cache must keep the resource with this key text, such as "12.navigation": the file
// name is the SHA-256 of the text's UTF-8 bytes, in lower-case hex.
QString tst_CacheManager::pathOf(const QString &keyText) const
{
    return m_folder + QLatin1Char('/') + CacheFile::sha256(keyText.toUtf8());
}

// Masking zeros shows the mask itself. 130 bytes are two full rounds of 64 and two bytes of a
// third, so the wrap-around is covered too; a second pass must bring the zeros back.
void tst_CacheManager::builtInMask()
{
    QByteArray bytes(130, '\0');
    CacheManager::defaultTransform(bytes);
    QCOMPARE(bytes, CacheFile::Mask + CacheFile::Mask + CacheFile::Mask.left(2));
    CacheManager::defaultTransform(bytes);
    QCOMPARE(bytes, QByteArray(130, '\0'));
}

// With a group, the profile is left out of the key: profiles 3 and 99 share "12.navigation". With
// group -1 the profile leads, as in "7.-1.x". Group 0 counts as a group, and a "%1" in a name must
// come through unchanged.
void tst_CacheManager::fileName_data()
{
    QTest::addColumn<int>("profileId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("groupId");
    QTest::addColumn<QString>("keyText");

    QTest::newRow("group") << 3 << "navigation" << 12 << "12.navigation";
    QTest::newRow("group, other profile") << 99 << "navigation" << 12 << "12.navigation";
    QTest::newRow("personal") << 7 << "x" << -1 << "7.-1.x";
    QTest::newRow("client telemetry") << -1 << "lastSessionTelemetry" << -1
                                      << "-1.-1.lastSessionTelemetry";
    QTest::newRow("group 0") << 7 << "x" << 0 << "0.x";
    QTest::newRow("UTF-8 name") << 2 << "схема %1" << 5 << "5.схема %1";
}

void tst_CacheManager::fileName()
{
    QFETCH(int, profileId);
    QFETCH(QString, name);
    QFETCH(int, groupId);
    QFETCH(QString, keyText);

    CacheManager cache;
    QCOMPARE(cache.write(profileId, name, groupId, "content", 5).status, CacheManager::Success);
    // The hashed name must be the only file: neither a temporary file nor one under the plain key
    // text may be left behind.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{ CacheFile::sha256(keyText.toUtf8()) });
    QCOMPARE(cache.read(profileId, name, groupId).data, QByteArray("content"));
    QCOMPARE(cache.read(pathOf(keyText)).data, QByteArray("content"));
}

// The times cover both ways of storing a number. -1, 42 and 2^26 - 1 = 67108863 fit into the value
// word; 2^26 itself, -123456789 and the milliseconds need a double, and so does 0 by the special
// case in encode().
void tst_CacheManager::layout_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("timestamp");

    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    QTest::newRow("empty content") << QByteArray() << qint64(-1);
    QTest::newRow("text, time 0") << QByteArray("{\n    \"token\": \"t\"\n}\n") << qint64(0);
    QTest::newRow("every byte") << allBytes << qint64(42);
    QTest::newRow("milliseconds since 1970") << QByteArray("x") << qint64(1700000000123);
    QTest::newRow("first time kept apart") << QByteArray("y") << qint64(1 << 26);
    QTest::newRow("last inline time") << QByteArray("y") << qint64((1 << 26) - 1);
    QTest::newRow("negative time") << QByteArray("z") << qint64(-123456789);
}

// Checks one written file from three sides: decode() must find the fields, encode() must give the
// same bytes, and the cache must read back what it wrote.
void tst_CacheManager::layout()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, timestamp);

    CacheManager cache;
    QSignalSpy errors(&cache, &CacheManager::error);
    const TWriteResult written = cache.write(1, QStringLiteral("layout"), 4, data, timestamp);
    QCOMPARE(written.status, CacheManager::Success);
    QCOMPARE(written.hash, CacheFile::sha256(data));
    QCOMPARE(errors.count(), 0);

    const QByteArray stored = fileBytes(pathOf(QStringLiteral("4.layout")));
    const CacheFile::Decoded decoded = CacheFile::decode(stored);
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.keys, (QStringList{ "hs", "tm" }));
    QCOMPARE(decoded.hs, CacheFile::sha256(data));
    QCOMPARE(decoded.tm, timestamp);
    QCOMPARE(decoded.data, data);
    // Pins what decode() does not look at, such as the padding, the flags and the place of the
    // table.
    QCOMPARE(stored, CacheFile::encode(CacheFile::sha256(data), timestamp, data));

    const TReadResult read = cache.read(1, QStringLiteral("layout"), 4);
    QCOMPARE(read.status, CacheManager::Success);
    QCOMPARE(read.hash, written.hash);
    QCOMPARE(read.timestamp, timestamp);
    QCOMPARE(read.data, data);
    QCOMPARE(read.errorString, QString());

    const TReadResult meta = cache.readMetaInfo(1, QStringLiteral("layout"), 4);
    QCOMPARE(meta.status, CacheManager::Success);
    QCOMPARE(meta.hash, written.hash);
    QCOMPARE(meta.timestamp, timestamp);
    // readMetaInfo() leaves the content out, though this file may have some.
    QVERIFY(meta.data.isEmpty());
}

void tst_CacheManager::readsForeignFile_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<qint64>("timestamp");
    QTest::addColumn<QByteArray>("data");

    // The hash is whatever the record says: nothing compares it with the content.
    QTest::newRow("server hash") << QStringLiteral("abc") << qint64(17) << QByteArray("payload");
    QTest::newRow("large time") << CacheFile::sha256("q") << qint64(1800000000000) << QByteArray("q");
    // The shortest record text: only its 2-byte length at offset 20, padded from 22 to 24, with no
    // content after the record.
    QTest::newRow("empty hash") << QString() << qint64(0) << QByteArray();
}

// Reads files the cache did not write itself. Profile 5 plays no part in the path, since group 9
// makes the key "9.foreign".
void tst_CacheManager::readsForeignFile()
{
    QFETCH(QString, hash);
    QFETCH(qint64, timestamp);
    QFETCH(QByteArray, data);

    putFile(pathOf(QStringLiteral("9.foreign")), CacheFile::encode(hash, timestamp, data));
    CacheManager cache;
    const TReadResult read = cache.read(5, QStringLiteral("foreign"), 9);
    QCOMPARE(read.status, CacheManager::Success);
    QCOMPARE(read.hash, hash);
    QCOMPARE(read.timestamp, timestamp);
    QCOMPARE(read.data, data);
    const TReadResult meta = cache.readMetaInfo(5, QStringLiteral("foreign"), 9);
    QCOMPARE(meta.hash, hash);
    QCOMPARE(meta.timestamp, timestamp);
}

// Follows the error signal through three calls on a file that does not exist: read() emits it,
// readMetaInfo() fails without it, and updateMetaInfoTimestamp() emits it again, so the count goes
// 1, 1, 2. A failed read has time -1, unlike a file whose record does not parse, which succeeds
// with time 0.
void tst_CacheManager::missingFile()
{
    CacheManager cache;
    QSignalSpy errors(&cache, &CacheManager::error);
    const QString path = pathOf(QStringLiteral("3.missing"));

    const TReadResult read = cache.read(1, QStringLiteral("missing"), 3);
    QCOMPARE(read.status, CacheManager::Fail);
    QCOMPARE(read.timestamp, qint64(-1));
    QVERIFY(read.hash.isEmpty());
    QVERIFY(read.data.isEmpty());
    QVERIFY(!read.errorString.isEmpty());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), path);
    QCOMPARE(errors.at(0).at(1).toString(), read.errorString);

    const TReadResult meta = cache.readMetaInfo(1, QStringLiteral("missing"), 3);
    QCOMPARE(meta.status, CacheManager::Fail);
    QCOMPARE(meta.timestamp, qint64(-1));
    QVERIFY(!meta.errorString.isEmpty());
    QCOMPARE(errors.count(), 1);

    const TWriteResult update = cache.updateMetaInfoTimestamp(1, QStringLiteral("missing"), 3, 8);
    QCOMPARE(update.status, CacheManager::Fail);
    QCOMPARE(update.errorString, read.errorString);
    QVERIFY(update.hash.isEmpty());
    QCOMPARE(errors.count(), 2);
    // Updating the time must not create a file that has no content to go with it.
    QVERIFY(!QFile::exists(path));
}

// Only the time may change: the hash returned and stored is still that of the old content, and the
// content itself stays.
void tst_CacheManager::updateTimestamp()
{
    CacheManager cache;
    QVERIFY(cache.write(2, QStringLiteral("u"), -1, "kept", 10).status == CacheManager::Success);
    const TWriteResult update = cache.updateMetaInfoTimestamp(2, QStringLiteral("u"), -1, 11);
    QCOMPARE(update.status, CacheManager::Success);
    QCOMPARE(update.hash, CacheFile::sha256("kept"));
    const CacheFile::Decoded decoded = CacheFile::decode(fileBytes(pathOf(QStringLiteral("2.-1.u"))));
    QCOMPARE(decoded.tm, qint64(11));
    QCOMPARE(decoded.hs, CacheFile::sha256("kept"));
    QCOMPARE(decoded.data, QByteArray("kept"));
}

// Covers the move from files named by the plain key text to hashed names. The steps build on each
// other: the second needs the hashed file that the first leaves behind, and the third takes a new
// key, for which no hashed file exists yet.
void tst_CacheManager::migration()
{
    CacheManager cache;
    // Only the unhashed file: moved on first use, then read.
    const QByteArray old = CacheFile::encode(CacheFile::sha256("old"), 3, "old");
    putFile(m_folder + QStringLiteral("/12.navigation"), old);
    QCOMPARE(cache.readMetaInfo(1, QStringLiteral("navigation"), 12).timestamp, qint64(3));
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/12.navigation")));
    // The move keeps the bytes as they are, time and hash included.
    QCOMPARE(fileBytes(pathOf(QStringLiteral("12.navigation"))), old);
    QCOMPARE(cache.read(1, QStringLiteral("navigation"), 12).data, QByteArray("old"));

    // Both: the unhashed file stays, the hashed one is used.
    const QByteArray stale = CacheFile::encode(CacheFile::sha256("stale"), 1, "stale");
    putFile(m_folder + QStringLiteral("/12.navigation"), stale);
    QCOMPARE(cache.read(1, QStringLiteral("navigation"), 12).data, QByteArray("old"));
    QCOMPARE(fileBytes(m_folder + QStringLiteral("/12.navigation")), stale);

    // A write moves too, and then replaces the moved file.
    putFile(m_folder + QStringLiteral("/4.-1.w"), stale);
    QCOMPARE(cache.write(4, QStringLiteral("w"), -1, "new", 2).status, CacheManager::Success);
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/4.-1.w")));
    QCOMPARE(cache.read(4, QStringLiteral("w"), -1).data, QByteArray("new"));
}

// The key text is "12.x/../../victim". Appended to the folder, it enters 12.x, returns to the
// folder and climbs to its parent, where the victim lies. The directory 12.x has to exist, as the
// path would otherwise lead nowhere and the read would fail for that reason alone.
void tst_CacheManager::migrationKeepsOutsideFiles()
{
    // A resource name that climbs out of the folder must not pull a file in.
    QVERIFY(QDir(m_folder).mkpath(QStringLiteral("12.x")));
    const QString outside = QDir(m_folder).absoluteFilePath(QStringLiteral("../victim"));
    putFile(outside, "user's file");
    CacheManager cache;
    QCOMPARE(cache.read(1, QStringLiteral("x/../../victim"), 12).status, CacheManager::Fail);
    QCOMPARE(fileBytes(outside), QByteArray("user's file"));
    // The file lies beside the folder that init() empties, so it has to be removed here.
    QFile::remove(outside);
}

// init() has just made the folder, so it is taken away again first; write() must then create it.
void tst_CacheManager::createsFolder()
{
    QVERIFY(QDir(m_folder).removeRecursively());
    CacheManager cache;
    QCOMPARE(cache.write(1, QStringLiteral("f"), 2, "x", 1).status, CacheManager::Success);
    QVERIFY(QFile::exists(pathOf(QStringLiteral("2.f"))));
}

// The file has 29 bytes after its prefix. A length beyond them, be it 30 or 2 GiB, makes all of
// them the record and leaves no content; a negative length or zero means no record, and all 29 are
// content.
void tst_CacheManager::damagedLength_data()
{
    QTest::addColumn<qint32>("length");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("2 GiB") << qint32(0x7fffffff) << QByteArray();
    QTest::newRow("one past the end") << qint32(30) << QByteArray();
    QTest::newRow("negative") << qint32(-5) << QByteArray(29, 'm');
    QTest::newRow("zero") << qint32(0) << QByteArray(29, 'm');
}

void tst_CacheManager::damagedLength()
{
    QFETCH(qint32, length);
    QFETCH(QByteArray, data);

    QByteArray plain(4, '\0');
    qToLittleEndian(length, plain.data());
    plain += QByteArray(29, 'm');
    const QString path = pathOf(QStringLiteral("1.damaged"));
    putFile(path, CacheFile::xorMask(plain));

    // The default transform, watched: no buffer may exceed the file.
    qsizetype largest = 0;
    // The lambda holds a reference to largest, which is therefore declared before the cache. The
    // limit is the file's 33 bytes, even when the prefix claims 2 GiB.
    CacheManager cache([&largest](QByteArray &bytes) -> QByteArray & {
        largest = qMax(largest, bytes.size());
        return CacheManager::defaultTransform(bytes);
    }, nullptr);
    const TReadResult read = cache.read(path);
    // A record that cannot be parsed is no failure: the read succeeds with an empty hash and time
    // 0.
    QCOMPARE(read.status, CacheManager::Success);
    QCOMPARE(read.hash, QString());
    QCOMPARE(read.timestamp, qint64(0));
    QCOMPARE(read.data, data);
    const TReadResult meta = cache.readMetaInfo(path);
    QCOMPARE(meta.status, CacheManager::Success);
    QCOMPARE(meta.hash, QString());
    QVERIFY2(largest <= plain.size(), qPrintable(QString::number(largest)));
}

void tst_CacheManager::shortFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("\x01", 1);
    QTest::newRow("three bytes") << QByteArray("\x01\x02\x03", 3);
}

// A file with fewer than the four bytes of the prefix fails in both readers with the same text,
// yet without an error signal. Both calls run before the loop begins, as they fill its list. An
// update must fail too and leave the bytes alone.
void tst_CacheManager::shortFile()
{
    QFETCH(QByteArray, bytes);
    const QString path = pathOf(QStringLiteral("1.short"));
    putFile(path, bytes);
    CacheManager cache;
    QSignalSpy errors(&cache, &CacheManager::error);
    for (const TReadResult &result : { cache.read(path), cache.readMetaInfo(path) }) {
        QCOMPARE(result.status, CacheManager::Fail);
        QCOMPARE(result.timestamp, qint64(-1));
        QVERIFY(result.hash.isEmpty());
        QVERIFY(result.data.isEmpty());
        QCOMPARE(result.errorString,
                 QStringLiteral("Cache file too short: its length prefix is incomplete"));
    }
    const TWriteResult update = cache.updateMetaInfoTimestamp(path, 5);
    QCOMPARE(update.status, CacheManager::Fail);
    QCOMPARE(fileBytes(path), bytes);
    QCOMPARE(errors.count(), 0);
}

// The length 6 covers "qbjsXY", which has the right tag but breaks off in the version. The prefix
// itself is sound, so the content behind the record is still found.
void tst_CacheManager::garbledMeta()
{
    QByteArray plain(4, '\0');
    qToLittleEndian<qint32>(6, plain.data());
    plain += "qbjsXYcontent";
    const QString path = pathOf(QStringLiteral("1.garbled"));
    putFile(path, CacheFile::xorMask(plain));
    CacheManager cache;
    const TReadResult read = cache.read(path);
    QCOMPARE(read.status, CacheManager::Success);
    QCOMPARE(read.hash, QString());
    QCOMPARE(read.timestamp, qint64(0));
    QCOMPARE(read.data, QByteArray("content"));
}

void tst_CacheManager::damagedMetaRecord_data()
{
    DamagedBinaryJson::addRows();
}

// The prefix holds the damaged record's true size, also for the row that is cut short, so the
// content can be told apart while the record gives neither hash nor time.
void tst_CacheManager::damagedMetaRecord()
{
    QFETCH(QByteArray, document);
    QByteArray plain(4, '\0');
    qToLittleEndian<qint32>(qint32(document.size()), plain.data());
    plain += document + "content";
    const QString path = pathOf(QStringLiteral("1.damaged-meta"));
    putFile(path, CacheFile::xorMask(plain));

    // Read as a record that does not parse: no hash, so never taken for current.
    CacheManager cache;
    const TReadResult read = cache.read(path);
    QCOMPARE(read.status, CacheManager::Success);
    QCOMPARE(read.hash, QString());
    QCOMPARE(read.timestamp, qint64(0));
    QCOMPARE(read.data, QByteArray("content"));
    QCOMPARE(cache.readMetaInfo(path).hash, QString());

    // The next write replaces it.
    QCOMPARE(cache.write(path, "fresh", 9).status, CacheManager::Success);
    const TReadResult again = cache.read(path);
    QCOMPARE(again.hash, CacheFile::sha256("fresh"));
    QCOMPARE(again.timestamp, qint64(9));
}

void tst_CacheManager::ownTransform()
{
    auto identity = [](QByteArray &bytes) -> QByteArray & { return bytes; };
    CacheManager plain(identity, nullptr);
    QCOMPARE(plain.write(1, QStringLiteral("p"), 2, "open", 4).status, CacheManager::Success);
    const QByteArray stored = fileBytes(pathOf(QStringLiteral("2.p")));
    // decode() unmasks what it is given, but this file was stored plain; masking it first cancels
    // that out.
    QCOMPARE(CacheFile::decode(CacheFile::xorMask(stored)).data, QByteArray("open"));
    QCOMPARE(plain.read(1, QStringLiteral("p"), 2).timestamp, qint64(4));

    // Read with the built-in transform, the record does not parse: no hash, time 0.
    CacheManager masked;
    const TReadResult read = masked.read(1, QStringLiteral("p"), 2);
    QCOMPARE(read.status, CacheManager::Success);
    // The content is not compared, because the prefix went through the wrong transform as well:
    // the record's length of 112 turns into a negative number, and the split between record and
    // content is lost.
    QCOMPARE(read.hash, QString());
    QCOMPARE(read.timestamp, qint64(0));
}

// A directory in the file's place makes the write fail whatever rights the user has, root
// included.
void tst_CacheManager::writeIntoDirectory()
{
    const QString path = pathOf(QStringLiteral("1.dir"));
    QVERIFY(QDir().mkpath(path));
    CacheManager cache;
    QSignalSpy errors(&cache, &CacheManager::error);
    const TWriteResult written = cache.write(path, "x", 1);
    QCOMPARE(written.status, CacheManager::Fail);
    QVERIFY(written.hash.isEmpty());
    QVERIFY(!written.errorString.isEmpty());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), path);
}

void tst_CacheManager::shortWriteKeepsOldCopy_data()
{
    QTest::addColumn<int>("size");
    // Past the file's write buffer the bytes go straight to the disk; below it they
    // are written only when the file is committed.
    QTest::newRow("beyond the write buffer") << 64 * 1024;
    // Still more than the 512 bytes that shortWriteKeepsOldCopy() lets through, so this row has to
    // fail at the commit.
    QTest::newRow("within the write buffer") << 2000;
}

// A write that fails half-way must leave the earlier file as it was, byte for byte, and readable.
void tst_CacheManager::shortWriteKeepsOldCopy()
{
    QFETCH(int, size);
    CacheManager cache;
    QCOMPARE(cache.write(1, QStringLiteral("big"), 2, "first", 1).status, CacheManager::Success);
    const QByteArray before = fileBytes(pathOf(QStringLiteral("2.big")));

    // A file size limit makes the disk "full" after a few bytes, even for root.
    rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write call fail with an error that
    // the cache can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 512;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QSignalSpy errors(&cache, &CacheManager::error);
    const QByteArray content(size, 'c');
    const TWriteResult written = cache.write(1, QStringLiteral("big"), 2, content, 2);
    // Limit and handler are put back before the checks: a failed check returns at once and would
    // leave the limit on for later tests and for a log written to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(written.status, CacheManager::Fail);
    // The hash is that of the new content although the old one is still stored, while
    // writeIntoDirectory() gets an empty one. Whether a write took place is told by the status,
    // not by the hash.
    QCOMPARE(written.hash, CacheFile::sha256(content));
    QVERIFY(!written.errorString.isEmpty());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(fileBytes(pathOf(QStringLiteral("2.big"))), before);
    QCOMPARE(cache.read(1, QStringLiteral("big"), 2).data, QByteArray("first"));
}

// Runs with a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(tst_CacheManager)
#include "tst_cachemanager.moc"
