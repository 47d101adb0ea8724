/*
 * Checks how Modbus PDUs are measured, validated, written and read back, with no device or port
 * involved. Most slots are table-driven: a _data function supplies rows, PDU bytes are written as
 * hex text, and the slot decodes them just before use. Sizes count the data bytes behind the
 * function code, and -1 stands for a size that cannot be told yet. Slots share one piece of state,
 * the response size calculators registered on QModbusResponse. Qt Test runs slots in declaration
 * order, so the built-in sizes are checked before registration and the long file answer is read
 * after it.
 */
#include "loadproject.h"
#include "qmodbuscrc.h"
#include "qmodbusexceptionresponse.h"
#include "qmodbusrequest.h"
#include "qmodbusresponse.h"

#include <QBuffer>
#include <QTest>

namespace {
// Builds a response as if it had come off the line. The code goes in through setReceivedCode, so
// values with the exception bit, such as 0x83, can be given as they stand.
QModbusResponse response(int code, const QByteArray &hex)
{
    QModbusResponse pdu;
    pdu.setReceivedCode(quint8(code));
    pdu.setData(QByteArray::fromHex(hex));
    return pdu;
}

QString debugForm(const QModbusPdu &pdu)
{
    QString text;
    // QDebug puts spaces between items by default, so the text is trimmed before it is compared.
    QDebug(&text) << pdu;
    return text.trimmed();
}
} // namespace

class tst_QModbusPdu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void crc_data();
    void crc();
    // Must stay ahead of registeredResponseSizes: several rows expect the sizes that hold before
    // registration, for example 3 for code 0x45 where the registered calculator gives 201.
    void builtInResponseSizes_data();
    void builtInResponseSizes();
    void registeredResponseSizes_data();
    void registeredResponseSizes();
    void requestSizes_data();
    void requestSizes();
    void validity_data();
    void validity();
    void debugFormAndWire();
    void encodeDecode();
    void readResponse_data();
    void readResponse();
    void readRequest();
    void readLongFileAnswer();
};

void tst_QModbusPdu::crc_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    // This row is the nine ASCII characters themselves, not hex text; 0x4B37 is the published
    // check value of this CRC.
    QTest::newRow("check value") << QByteArray("123456789") << 0x4B37;
    QTest::newRow("read holding register") << QByteArray::fromHex("010300000001") << 0x0A84;
    // With no bytes to work on, the CRC's start value comes back unchanged.
    QTest::newRow("empty") << QByteArray() << 0xFFFF;
}

void tst_QModbusPdu::crc()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QCOMPARE(qModbusCrc16(bytes), quint16(crc));
}

// The minimum follows from the code, while the size may also need the first data bytes. "Read
// coils" with 02 gives one count byte plus 2, so 3; without that byte the minimum is still 2 but
// the size is -1.
void tst_QModbusPdu::builtInResponseSizes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("size");
    QTest::newRow("read coils") << 0x01 << QByteArray("0201") << 2 << 3;
    QTest::newRow("read coils without data") << 0x01 << QByteArray() << 2 << -1;
    QTest::newRow("read holding") << 0x03 << QByteArray("04") << 3 << 5;
    QTest::newRow("write single") << 0x06 << QByteArray() << 4 << 4;
    QTest::newRow("exception status") << 0x07 << QByteArray() << 1 << 1;
    QTest::newRow("comm event log") << 0x0C << QByteArray("09") << 8 << 10;
    QTest::newRow("write multiple") << 0x10 << QByteArray() << 4 << 4;
    QTest::newRow("report server id") << 0x11 << QByteArray("1a") << 3 << 27;
    QTest::newRow("write file record before registration") << 0x15 << QByteArray("09") << 10 << 10;
    // The count here is two bytes, high byte first: 0x0102 is 258, plus the two count bytes
    // themselves makes 260. With half the count, as in the next row, there is no size.
    QTest::newRow("fifo") << 0x18 << QByteArray("0102") << 6 << 0x0102 + 2;
    QTest::newRow("fifo one byte") << 0x18 << QByteArray("01") << 6 << -1;
    QTest::newRow("mei other") << 0x2B << QByteArray("0d00") << 2 << 2;
    QTest::newRow("mei one byte") << 0x2B << QByteArray("0e") << 2 << -1;
    // Too short to show its objects, so the size covers the six fixed bytes plus the id and length
    // of a first object: 6 + 2 = 8.
    QTest::newRow("mei short") << 0x2B << QByteArray("0e0101") << 2 << 8;
    QTest::newRow("mei one object") << 0x2B << QByteArray("0e01010000010003") << 2 << 6 + 2 + 3;
    // The sixth byte says two objects. Each has an id and a length byte, and their lengths are 1
    // and 5, so 6 + 4 + 1 + 5 = 16. The second object's content need not have arrived, since its
    // length byte is enough.
    QTest::newRow("mei two objects") << 0x2B << QByteArray("0e01010000020001410105") << 2
                                     << 6 + 4 + 1 + 5;
    QTest::newRow("read block before registration") << 0x45 << QByteArray("c8") << 3 << 3;
    QTest::newRow("write block") << 0x47 << QByteArray("00") << 4 << 4;
    QTest::newRow("mode switch before registration") << 0x4F << QByteArray("0007") << -1 << -1;
    QTest::newRow("file function before registration") << 0x64 << QByteArray("1190") << 1 << 1;
    QTest::newRow("unknown code") << 0x42 << QByteArray("00") << -1 << -1;
    QTest::newRow("exception") << 0x83 << QByteArray("02") << 1 << 1;
}

void tst_QModbusPdu::builtInResponseSizes()
{
    QFETCH(int, code);
    QFETCH(QByteArray, data);
    QFETCH(int, minimum);
    QFETCH(int, size);
    const QModbusResponse pdu = response(code, data);
    QCOMPARE(QModbusResponse::minimumDataSize(pdu), minimum);
    QCOMPARE(QModbusResponse::calculateDataSize(pdu), size);
}

void tst_QModbusPdu::registeredResponseSizes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("size");
    // 0xC5 is 0x45 with the exception bit. An exception carries one byte whatever calculator its
    // function has; taken as a count, 02 would have given 3.
    QTest::newRow("read block exception") << 0xC5 << QByteArray("02") << 1;
    QTest::newRow("read block 0xc8") << 0x45 << QByteArray("c8") << 201;
    QTest::newRow("read block without data") << 0x45 << QByteArray() << -1;
    QTest::newRow("write block without data") << 0x47 << QByteArray() << -1;
    QTest::newRow("write block") << 0x47 << QByteArray("00") << 4;
    // The top bit of the length word is a flag, not length: 0x9010 counts as 0x1010, and the 5
    // fixed bytes come on top.
    QTest::newRow("file read") << 0x64 << QByteArray("119010") << 5 + 0x1010;
    // Until the length is in, the answer is the 5 fixed bytes, which include the length.
    QTest::newRow("file read, length not in yet") << 0x64 << QByteArray("11") << 5;
    QTest::newRow("file create") << 0x64 << QByteArray("12") << 5;
    QTest::newRow("file write") << 0x64 << QByteArray("13") << 3;
    QTest::newRow("file close") << 0x64 << QByteArray("14") << 3;
    QTest::newRow("file delete") << 0x64 << QByteArray("15") << 22;
    QTest::newRow("login") << 0x64 << QByteArray("40") << 65;
    QTest::newRow("file function without data") << 0x64 << QByteArray() << -1;
    QTest::newRow("file function exception") << 0xE4 << QByteArray("01") << 1;
    QTest::newRow("mode switch") << 0x4F << QByteArray() << 4;
    // The first byte is no count for the registered calculator: ff still gives 5, where the
    // built-in rule, which makes 10 of 09, would give 256.
    QTest::newRow("write file record") << 0x15 << QByteArray("ff") << 5;
    QTest::newRow("write file record exception") << 0x95 << QByteArray("04") << 1;
}

// The body runs once per row, so the same calculators are registered repeatedly. They stay in
// place for the slots that follow.
void tst_QModbusPdu::registeredResponseSizes()
{
    // What start-up and the programming service register.
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
    for (int code : { 0x4F, 0x15 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), programmingResponseSize);

    QFETCH(int, code);
    QFETCH(QByteArray, data);
    QFETCH(int, size);
    QCOMPARE(QModbusResponse::calculateDataSize(response(code, data)), size);
}

void tst_QModbusPdu::requestSizes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("size");
    QTest::newRow("read holding") << 0x03 << QByteArray() << 4 << 4;
    QTest::newRow("report server id") << 0x11 << QByteArray() << 0 << 0;
    // Five fixed bytes end in the byte count 04, so 5 + 4 = 9. The minimum of 7 is those five and
    // a single register.
    QTest::newRow("write multiple registers") << 0x10 << QByteArray("0001000204") << 7 << 9;
    QTest::newRow("write multiple, count not in yet") << 0x10 << QByteArray("00010002") << 7 << -1;
    QTest::newRow("write multiple coils") << 0x0F << QByteArray("000000020102") << 6 << 6;
    // The byte count is the ninth byte here, behind two address and quantity pairs: 9 + 4 = 13.
    QTest::newRow("read/write multiple") << 0x17 << QByteArray("000000020000000104") << 11 << 13;
    QTest::newRow("mei device id") << 0x2B << QByteArray("0e01") << 2 << 3;
    QTest::newRow("mei other") << 0x2B << QByteArray("0d01") << 2 << 2;
    QTest::newRow("mei one byte") << 0x2B << QByteArray("0e") << 2 << -1;
    QTest::newRow("write file record") << 0x15 << QByteArray("0d") << 10 << 14;
    QTest::newRow("read block") << 0x45 << QByteArray() << 4 << 4;
    // Still unknown although 0x4F has a response calculator by now: registration on
    // QModbusResponse does not reach requests.
    QTest::newRow("mode switch") << 0x4F << QByteArray() << -1 << -1;
    QTest::newRow("file function") << 0x64 << QByteArray() << 8 << 8;
    QTest::newRow("exception") << 0x83 << QByteArray() << 1 << 1;
}

void tst_QModbusPdu::requestSizes()
{
    QFETCH(int, code);
    QFETCH(QByteArray, data);
    QFETCH(int, minimum);
    QFETCH(int, size);
    QModbusRequest pdu;
    pdu.setReceivedCode(quint8(code));
    pdu.setData(QByteArray::fromHex(data));
    QCOMPARE(QModbusRequest::minimumDataSize(pdu), minimum);
    QCOMPARE(QModbusRequest::calculateDataSize(pdu), size);
}

void tst_QModbusPdu::validity_data()
{
    QTest::addColumn<QModbusPdu>("pdu");
    QTest::addColumn<bool>("valid");
    // Casts any number to a function code, so codes outside the enum can be tried, and fills the
    // data with 0x01 bytes because only code and length matter here.
    const auto request = [](int code, int size) {
        return QModbusPdu(QModbusRequest(QModbusPdu::FunctionCode(code), QByteArray(size, '\x01')));
    };
    QTest::newRow("file function, 300 bytes") << request(0x64, 300) << true;
    QTest::newRow("write file record, 300 bytes") << request(0x15, 300) << true;
    // 252 data bytes is the limit, a PDU of 253 with its code. Codes 0x64 and 0x15 are exempt, but
    // not their exception forms 0xE4 and 0x95 below.
    QTest::newRow("read holding, 252 bytes") << request(0x03, 252) << true;
    QTest::newRow("read holding, 253 bytes") << request(0x03, 253) << false;
    QTest::newRow("code 0") << request(0x00, 0) << false;
    QTest::newRow("code 0x95, 300 bytes") << request(0x95, 300) << false;
    QTest::newRow("code 0xE4, 300 bytes") << request(0xE4, 300) << false;
    QTest::newRow("code 0xFF") << request(0xFF, 1) << true;
    // The same two bytes, 83 02, as the local exception in the next row, yet not valid: the result
    // depends on how the PDU was made, not only on its content.
    QTest::newRow("received exception")
            << QModbusPdu(response(0x83, "02")) << false;
    QTest::newRow("local exception")
            << QModbusPdu(QModbusExceptionResponse(QModbusPdu::ReadHoldingRegisters,
                                                   QModbusPdu::IllegalDataAddress))
            << true;
}

void tst_QModbusPdu::validity()
{
    QFETCH(QModbusPdu, pdu);
    QFETCH(bool, valid);
    QCOMPARE(pdu.isValid(), valid);
}

void tst_QModbusPdu::debugFormAndWire()
{
    const QModbusExceptionResponse exception(QModbusPdu::ReadHoldingRegisters,
                                             QModbusPdu::IllegalDataAddress);
    QCOMPARE(debugForm(exception), QStringLiteral("0x8302"));
    QVERIFY(exception.isException());
    // functionCode() leaves the exception bit out, while the debug and wire forms keep it as 0x83.
    QCOMPARE(exception.functionCode(), QModbusPdu::ReadHoldingRegisters);
    QCOMPARE(exception.exceptionCode(), QModbusPdu::IllegalDataAddress);

    const QModbusRequest read(QModbusPdu::ReadHoldingRegisters, quint16(0x006B), quint16(3));
    QCOMPARE(debugForm(read), QStringLiteral("0x03006b0003"));

    QByteArray wire;
    QDataStream out(&wire, QIODevice::WriteOnly);
    // The stream operator writes code and data only, with no length or CRC, so the two PDUs follow
    // each other directly.
    out << read << exception;
    QCOMPARE(wire.toHex(), QByteArray("03006b00038302"));

    QModbusExceptionResponse changed = exception;
    // Changing the function keeps the exception bit and the exception code: 0x05 becomes 0x85,
    // still followed by 02.
    changed.setFunctionCode(QModbusPdu::WriteSingleCoil);
    QCOMPARE(debugForm(changed), QStringLiteral("0x8502"));
}

void tst_QModbusPdu::encodeDecode()
{
    // The list goes out as bare words with no element count. The byte count 4 is passed by the
    // caller and has to match the two words.
    const QModbusRequest write(QModbusPdu::WriteMultipleRegisters, quint16(1), quint16(2), quint8(4),
                               QList<quint16> { 0x0102, 0xA0B0 });
    QCOMPARE(write.data().toHex(), QByteArray("00010002040102a0b0"));
    QCOMPARE(QModbusRequest::calculateDataSize(write), 9);

    quint16 address = 0;
    quint16 count = 0;
    quint8 bytes = 0;
    QList<quint16> words;
    // The targets are filled in wire order and their types set how many bytes each takes; the list
    // takes the words that remain.
    write.decodeData(&address, &count, &bytes, &words);
    QCOMPARE(address, quint16(1));
    QCOMPARE(count, quint16(2));
    QCOMPARE(bytes, quint8(4));
    QCOMPARE(words, (QList<quint16> { 0x0102, 0xA0B0 }));

    // The leading 8 counts what follows it: three words and two event bytes.
    const QModbusResponse log(QModbusPdu::GetCommEventLog, quint8(8), quint16(0), quint16(5),
                              quint16(7), QByteArray::fromHex("2040"));
    QCOMPARE(log.data().toHex(), QByteArray("080000000500072040"));
}

// A consumed value of -1 marks input that yields no PDU; there the slot checks for code 0 and
// empty data instead of the position.
void tst_QModbusPdu::readResponse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("consumed");
    QTest::newRow("register read, more behind") << QByteArray("030400010002ff") << 0x03
                                                << QByteArray("0400010002") << 6;
    // The count 04 asks for five data bytes and only three are there, so nothing of the partial
    // answer is handed out.
    QTest::newRow("register read, cut short") << QByteArray("03040001") << 0 << QByteArray() << -1;
    QTest::newRow("exception") << QByteArray("8302") << 0x83 << QByteArray("02") << 2;
    QTest::newRow("code 0") << QByteArray("00") << 0 << QByteArray() << 1;
    QTest::newRow("empty") << QByteArray() << 0 << QByteArray() << -1;
    QTest::newRow("size unknown") << QByteArray("4201020304") << 0 << QByteArray() << -1;
    // Some answers carry no usable length, so they take whatever the stream holds. The caller must
    // therefore pass exactly one frame.
    QTest::newRow("diagnostics echo takes the rest") << QByteArray("080000abcdef") << 0x08
                                                    << QByteArray("0000abcdef") << 6;
    QTest::newRow("mei other takes the rest") << QByteArray("2b0d010203") << 0x2B
                                             << QByteArray("0d010203") << 5;
    // The data is 6 + 2 + 3 = 11 bytes, or 22 hex digits, so left(22) drops the trailing 99, which
    // must stay unread. With the code, 12 bytes are consumed.
    QTest::newRow("mei device id") << QByteArray("2b0e0101000001000341424399") << 0x2B
                                   << QByteArray("0e0101000001000341424399").left(22) << 12;
}

void tst_QModbusPdu::readResponse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(QByteArray, data);
    QFETCH(int, consumed);

    QByteArray input = QByteArray::fromHex(bytes);
    // Reading through a QBuffer lets the test see from pos() how far the operator went. The buffer
    // works on input directly, so input must outlive it.
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    QModbusResponse pdu;
    stream >> pdu;
    QCOMPARE(int(pdu.codeByte()), code);
    QCOMPARE(pdu.data().toHex(), data);
    if (consumed >= 0)
        QCOMPARE(buffer.pos(), qint64(consumed));
    else
        QVERIFY(pdu.data().isEmpty());
}

void tst_QModbusPdu::readRequest()
{
    // One code byte, five fixed bytes and the four bytes counted by 04 make 10; the final 77
    // belongs to whatever comes next and must be left.
    QByteArray input = QByteArray::fromHex("100001000204000a000b77");
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    QModbusRequest pdu;
    stream >> pdu;
    QCOMPARE(pdu.functionCode(), QModbusPdu::WriteMultipleRegisters);
    QCOMPARE(pdu.data().toHex(), QByteArray("000100020400" "0a000b"));
    QCOMPARE(buffer.pos(), qint64(10));
}

void tst_QModbusPdu::readLongFileAnswer()
{
    // Sub-function 0x11, last block of 0x1000 bytes, handle 1, then the file bytes.
    QByteArray input = QByteArray::fromHex("641190000001") + QByteArray(0x1000, 'x') + "tail";
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    QModbusResponse pdu;
    // Depends on the calculator for 0x64 left by registeredResponseSizes; the built-in rule would
    // take a single data byte.
    stream >> pdu;
    QCOMPARE(pdu.functionCode(), QModbusPdu::FileFunction);
    QCOMPARE(pdu.dataSize(), 5 + 0x1000);
    // Far above 252 data bytes, and valid only because file function 0x64 is exempt from that
    // limit.
    QVERIFY(pdu.isValid());
    QCOMPARE(buffer.pos(), qint64(1 + 5 + 0x1000));
}

QTEST_GUILESS_MAIN(tst_QModbusPdu)
#include "tst_qmodbuspdu.moc"
