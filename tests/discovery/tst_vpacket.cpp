/*
 * Tests a packet codec that works inside a buffer owned by the caller. A packet is first bound to
 * a buffer with assign(); a sender then sets the header fields, adds elements and calls
 * serialize(), while a receiver calls deserialize() with the received length and extracts the
 * elements in their stored order. The expected bytes are little-endian: total length, header
 * length, function, status and a reserved word make 8 bytes, followed by a two-byte element count
 * and the elements if there are any. Several tests bind two packets to the same buffer, so what
 * one writes the other reads.
 */
#include "vpacket.h"

#include <QTest>

class tst_VPacket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assignRefusesSmallBuffers_data();
    void assignRefusesSmallBuffers();
    void freshPacket();
    void request();
    void responseBytes();
    void deserialize_data();
    void deserialize();
    void roundTrip();
    void elementThatDoesNotFitIsRefused();
    void extractChecksTagAndBounds_data();
    void extractChecksTagAndBounds();
    void longNameIsCutAtTheDestination();
    void elementAreaNeverPassesTotalLength();
};

// The boundary is 256 bytes: 255 is refused and 256 accepted.
void tst_VPacket::assignRefusesSmallBuffers_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<bool>("ok");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("255") << 255 << false;
    QTest::newRow("256") << 256 << true;
    QTest::newRow("1024") << 1024 << true;
}

void tst_VPacket::assignRefusesSmallBuffers()
{
    QFETCH(int, capacity);
    QFETCH(bool, ok);
    // At least one byte is allocated so that data() points at real storage for the zero row; the
    // packet is still told the true capacity.
    QByteArray buffer(qMax(capacity, 1), 0);
    VPacket packet;
    QCOMPARE(packet.assign(buffer.data(), capacity), ok);
}

void tst_VPacket::freshPacket()
{
    // Left uninitialised on purpose of the checks: the values below have to come from assign(),
    // not from what the buffer held.
    char buffer[256];
    VPacket packet;
    QVERIFY(packet.assign(buffer, sizeof buffer));
    QCOMPARE(packet.totalLength(), quint16(8));
    QCOMPARE(packet.headerLength(), quint16(8));
    QCOMPARE(packet.function(), quint8(0xFF));
    QCOMPARE(packet.status(), quint8(0xFF));
    QCOMPARE(packet.reserved(), quint16(0));
    QCOMPARE(packet.elementCount(), quint16(0));
}

void tst_VPacket::request()
{
    char buffer[256];
    VPacket packet;
    QVERIFY(packet.assign(buffer, sizeof buffer));
    packet.setFunction(0);
    packet.setStatus(0);
    QCOMPARE(packet.serialize(), int(VPacket::SerializeOk));
    // Without elements the count field is omitted too, so the packet is the bare 8-byte header.
    QCOMPARE(QByteArray(buffer, packet.totalLength()), QByteArray::fromHex("0800080000000000"));
}

void tst_VPacket::responseBytes()
{
    char buffer[256];
    VPacket packet;
    QVERIFY(packet.assign(buffer, sizeof buffer));
    packet.setFunction(0);
    packet.setStatus(1);
    const QByteArray name("Unnamed device");
    QVERIFY(packet.addByteArray(name.constData(), quint16(name.size())));
    QVERIFY(packet.addU32(0));
    QCOMPARE(packet.serialize(), int(VPacket::SerializeOk));
    // Total 0x20 is 32: 8 header bytes, 2 for the count, 3 + 14 for the name and 5 for the number.
    // A byte array is tag 0a, a two-byte length and the data; a 32-bit number is tag 04 and four
    // bytes, with no length.
    const QByteArray expected = QByteArray::fromHex("2000080000010000" "0200" "0a0e00") + name
                                + QByteArray::fromHex("0400000000");
    QCOMPARE(QByteArray(buffer, packet.totalLength()), expected);
    QCOMPARE(int(packet.totalLength()), 18 + name.size());
}

void tst_VPacket::deserialize_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("length");
    // Results used here: 0 is success, 1 a length above the capacity, 2 fewer bytes than the
    // header or the stated total needs, and 3 header fields that contradict each other or the
    // 8-byte minimum.
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("elementCount");

    const QByteArray request = QByteArray::fromHex("0800080000000000");
    QTest::newRow("request") << request << 8 << 0 << 0;
    QTest::newRow("7 bytes") << request.left(7) << 7 << 2 << 0;
    QTest::newRow("longer than capacity") << request << 257 << 1 << 0;
    QTest::newRow("shorter than total") << QByteArray::fromHex("0c00080000000000") << 8 << 2 << 0;
    QTest::newRow("total below header") << QByteArray::fromHex("0800090000000000") << 8 << 3 << 0;
    QTest::newRow("header below 8") << QByteArray::fromHex("0800040000000000") << 8 << 3 << 0;
    // Total 9 leaves one byte after the header, too little for the two-byte count, so the packet
    // is accepted with zero elements.
    QTest::newRow("one byte over header: no elements")
        << QByteArray::fromHex("090008000001000000") << 9 << 0 << 0;
    // A count of 3 with nothing behind it is accepted; missing elements are noticed only on
    // extraction.
    QTest::newRow("count only") << QByteArray::fromHex("0a000800000100000300") << 10 << 0 << 3;
    // 28 bytes arrive but the header states 8; the surplus is ignored.
    QTest::newRow("trailing bytes beyond total") << request + QByteArray(20, 'x') << 28 << 0 << 0;
}

void tst_VPacket::deserialize()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, length);
    QFETCH(int, result);
    QFETCH(int, elementCount);
    QByteArray buffer(256, 0);
    buffer.replace(0, datagram.size(), datagram);
    VPacket packet;
    QVERIFY(packet.assign(buffer.data(), 256));
    QCOMPARE(packet.deserialize(length), result);
    if (result == 0)
        QCOMPARE(int(packet.elementCount()), elementCount);
}

void tst_VPacket::roundTrip()
{
    char buffer[256];
    VPacket out;
    QVERIFY(out.assign(buffer, sizeof buffer));
    out.setFunction(0);
    out.setStatus(1);
    const QByteArray uid = QByteArray::fromHex("a1b2c3d4e5f6");
    QVERIFY(out.addByteArray("Boiler room", 11));
    QVERIFY(out.addU32(0x12345678));
    QVERIFY(out.addByteArray(uid.constData(), 6));
    QCOMPARE(out.serialize(), 0);
    // 27 is the header 8, the count 2, the name's tag and length 3, the number 5, and the uid's 3
    // + 6; the name itself adds 11.
    QCOMPARE(int(out.totalLength()), 27 + 11);

    VPacket in;
    // Binding a second packet must leave the serialized bytes in place, because deserialize()
    // reads them next.
    QVERIFY(in.assign(buffer, sizeof buffer));
    QCOMPARE(in.deserialize(out.totalLength()), 0);
    QCOMPARE(in.function(), quint8(0));
    QCOMPARE(in.status(), quint8(1));
    QCOMPARE(in.elementCount(), quint16(3));
    char name[40];
    quint16 length = 0;
    QVERIFY(in.extractByteArray(name, sizeof name, &length));
    QCOMPARE(QByteArray(name, length), QByteArray("Boiler room"));
    quint32 id = 0;
    QVERIFY(in.extractU32(&id));
    QCOMPARE(id, 0x12345678u);
    QVERIFY(in.extractByteArray(name, sizeof name, &length));
    QCOMPARE(QByteArray(name, length), uid);
    // The three elements are used up, so a further extraction fails.
    QVERIFY(!in.extractU32(&id));
}

void tst_VPacket::elementThatDoesNotFitIsRefused()
{
    char buffer[256];
    VPacket packet;
    QVERIFY(packet.assign(buffer, sizeof buffer));
    packet.setFunction(0);
    packet.setStatus(1);
    const QByteArray big(243, 'n'); // 10 + 3 + 243 = 256: fits exactly
    QVERIFY(packet.addByteArray(big.constData(), quint16(big.size())));
    QCOMPARE(int(packet.totalLength()), 256);
    // A refused element must leave the packet as it was: both the total and the count are checked
    // afterwards.
    QVERIFY(!packet.addU32(1));
    QCOMPARE(int(packet.totalLength()), 256);
    QCOMPARE(int(packet.elementCount()), 1);

    VPacket second;
    QVERIFY(second.assign(buffer, sizeof buffer));
    // 10 + 3 + 244 = 257, one byte too many. The total stays at 8, so not even the count field is
    // added for a refused first element.
    QVERIFY(!second.addByteArray(big.constData(), 244));
    QCOMPARE(int(second.totalLength()), 8);
    QCOMPARE(int(second.elementCount()), 0);
}

void tst_VPacket::extractChecksTagAndBounds_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("nameOk");
    QTest::addColumn<bool>("idOk");

    QTest::newRow("good") << QByteArray::fromHex("1300080000010000" "0200" "0a0100" "41" "0401000000") << true
                          << true;
    // Tag 04 stands where a byte array is asked for; extraction fails and does not search ahead
    // for a matching tag.
    QTest::newRow("id first") << QByteArray::fromHex("1200080000010000" "0200" "0401000000" "0a0100" "41")
                              << false << false;
    // The name claims 9 bytes, but the total of 15 leaves 2 after its tag and length.
    QTest::newRow("name runs past total")
        << QByteArray::fromHex("0f00080000010000" "0100" "0a0900" "4142") << false << false;
    // An empty name is valid and is consumed; the number then has only two of its four bytes.
    QTest::newRow("id cut short") << QByteArray::fromHex("1000080000010000" "0200" "0a0000" "040100")
                                  << true << false;
    QTest::newRow("no elements") << QByteArray::fromHex("0800080000010000") << false << false;
}

void tst_VPacket::extractChecksTagAndBounds()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, nameOk);
    QFETCH(bool, idOk);
    // The filler makes bytes beyond the datagram differ from zero. The buffer itself is long
    // enough, so the bound under test is the stated total and not the capacity.
    QByteArray buffer(256, '\xEE');
    buffer.replace(0, datagram.size(), datagram);
    VPacket packet;
    QVERIFY(packet.assign(buffer.data(), 256));
    QCOMPARE(packet.deserialize(datagram.size()), 0);
    char name[40];
    quint16 length = 0;
    QCOMPARE(packet.extractByteArray(name, sizeof name, &length), nameOk);
    // The number follows the name, so idOk is consulted only in rows where the name was extracted.
    if (nameOk) {
        quint32 id = 0;
        QCOMPARE(packet.extractU32(&id), idOk);
    }
}

void tst_VPacket::longNameIsCutAtTheDestination()
{
    // A 240-byte name in a 256-byte datagram: the copy stops at the 40-byte buffer.
    char buffer[256];
    VPacket out;
    QVERIFY(out.assign(buffer, sizeof buffer));
    out.setFunction(0);
    out.setStatus(1);
    QByteArray longName(238, 'L');
    // Index 39 is the last byte that fits and index 40 the first that does not, so a copy one byte
    // too long would put 'y' into the guard.
    longName[39] = 'x';
    longName[40] = 'y';
    QVERIFY(out.addByteArray(longName.constData(), quint16(longName.size())));
    QCOMPARE(out.serialize(), 0);

    // Character arrays need no padding, so the guard directly follows the name and shows an
    // overrun.
    struct {
        char name[40];
        char guard[16];
    } dest;
    memset(dest.guard, 0x5A, sizeof dest.guard);
    VPacket in;
    QVERIFY(in.assign(buffer, sizeof buffer));
    QCOMPARE(in.deserialize(out.totalLength()), 0);
    quint16 length = 0;
    QVERIFY(in.extractByteArray(dest.name, sizeof dest.name, &length));
    // The reported length is the number of bytes copied, not the stored 238. The last byte is
    // data, so a full destination has no terminating zero.
    QCOMPARE(int(length), 40);
    QCOMPARE(dest.name[39], 'x');
    QCOMPARE(QByteArray(dest.guard, sizeof dest.guard), QByteArray(sizeof dest.guard, 0x5A));
}

void tst_VPacket::elementAreaNeverPassesTotalLength()
{
    // Header length 12 in a 20-byte datagram: the elements take total - header - 2 bytes.
    QByteArray buffer(256, 0);
    const QByteArray datagram = QByteArray::fromHex("14000c0000010000" "0100" "0401000000" "0000000000");
    buffer.replace(0, datagram.size(), datagram);
    VPacket packet;
    QVERIFY(packet.assign(buffer.data(), 256));
    QCOMPARE(packet.deserialize(datagram.size()), 0);
    // Six bytes remain, enough for the five-byte number. It is read from offset 10, directly after
    // the count at offset 8: the larger header length shrinks the area but does not move its
    // start.
    QCOMPARE(int(packet.elementAreaLength()), 20 - 12 - 2);
    quint32 id = 0;
    QVERIFY(packet.extractU32(&id));
    QCOMPARE(id, 1u);
}

// No application object is created; the codec is exercised by direct calls on memory and needs no
// event loop.
QTEST_APPLESS_MAIN(tst_VPacket)
#include "tst_vpacket.moc"
