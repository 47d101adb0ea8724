/*
 * Tests the Anubis code at three levels: single 16-byte blocks, the envelope made by
 * QCryptoAnubis, and decryptConfig(). An envelope is a 16-byte IV followed by the CBC blocks of
 * the padded message. The helpers rebuild such envelopes from single blocks, so the tests can
 * predict what encrypt() returns and can hand decrypt() padding that encrypt() would not produce.
 * They use AnubisBlockCipher themselves, so a cipher that is wrong but consistent would show up in
 * the block vectors alone.
 */
#include "decryptconfig.h"
#include "qcryptoanubis.h"
#include "qcryptoanubis_p.h"

#include <QUuid>
#include <QTest>

namespace {
// Sets up the cipher anew for the key and direction, then runs one block through it. Raw pointers
// are passed on without lengths, so key and block must hold 16 bytes each.
QByteArray runBlock(const QByteArray &key, const QByteArray &block, AnubisBlockCipher::Direction direction)
{
    const AnubisBlockCipher cipher(reinterpret_cast<const uchar *>(key.constData()), direction);
    QByteArray out(16, '\0');
    cipher.processBlock(reinterpret_cast<const uchar *>(block.constData()),
                        reinterpret_cast<uchar *>(out.data()));
    return out;
}

QByteArray encryptBlock(const QByteArray &key, const QByteArray &block)
{
    return runBlock(key, block, AnubisBlockCipher::Encrypt);
}

QByteArray decryptBlock(const QByteArray &key, const QByteArray &block)
{
    return runBlock(key, block, AnubisBlockCipher::Decrypt);
}

// The result has the length of a; b must be at least as long.
QByteArray xorBytes(const QByteArray &a, const QByteArray &b)
{
    QByteArray r(a.size(), '\0');
    for (int i = 0; i < a.size(); ++i)
        r[i] = char(a[i] ^ b[i]);
    return r;
}

// CBC built from single blocks, for comparison with the envelope.
QByteArray cbcEnvelope(const QByteArray &key, const QByteArray &iv, const QByteArray &padded)
{
    QByteArray out = iv;
    QByteArray previous = iv;
    // A plain block is mixed with the cipher block before it, the first one with the IV. The input
    // must be a multiple of 16 bytes, since mid() would return a shorter last block and the cipher
    // would read past its end.
    for (int offset = 0; offset < padded.size(); offset += 16) {
        previous = encryptBlock(key, xorBytes(padded.mid(offset, 16), previous));
        out += previous;
    }
    return out;
}

// Gives the same bytes for the same size, so a test can call it again instead of keeping a copy.
// The values go 11, 48, 85 and wrap at 256; the step 37 is odd, so the pattern repeats only after
// 256 bytes.
QByteArray message(int size)
{
    QByteArray m(size, '\0');
    for (int i = 0; i < size; ++i)
        m[i] = char(i * 37 + 11);
    return m;
}

const QByteArray TestKey = QByteArray::fromHex("0123456789abcdeffedcba9876543210");
} // namespace

// Qt Test calls the slot with the _data suffix first and then the slot of the plain name once for
// each row, so the two names must stay in step.
class tst_QCryptoAnubis : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blockVectors_data();
    void blockVectors();
    void envelopeSize_data();
    void envelopeSize();
    void envelopeIsCbcOfPaddedMessage_data();
    void envelopeIsCbcOfPaddedMessage();
    void decryptIgnoresFiller();
    void roundTrip_data();
    void roundTrip();
    void freshIvEachTime();
    void decryptMalformed_data();
    void decryptMalformed();
    void decryptLengthByte_data();
    void decryptLengthByte();
    void setKeyText_data();
    void setKeyText();
    void setKeyBytes_data();
    void setKeyBytes();
    void freshObjectUsesZeroKey();
    void decryptConfigUsesConfigKey();
};

void tst_QCryptoAnubis::blockVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");

    // Published test vector of the tweaked 128-bit cipher.
    QTest::newRow("published: key 80 00..00")
        << QByteArray::fromHex("80000000000000000000000000000000")
        << QByteArray::fromHex("00000000000000000000000000000000")
        << QByteArray::fromHex("b835bdc334829d8371bfa371e4b3c4fd");
    // Derived with anubis_matrix.py, an independent matrix-form implementation.
    QTest::newRow("zero key, zero block")
        << QByteArray::fromHex("00000000000000000000000000000000")
        << QByteArray::fromHex("00000000000000000000000000000000")
        << QByteArray::fromHex("0a58f9c567657dee8d957b1071da8695");
    QTest::newRow("counting key and block")
        << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
        << QByteArray::fromHex("00112233445566778899aabbccddeeff")
        << QByteArray::fromHex("b76f42c2f8e051ddbd69fb9c16deda61");
    QTest::newRow("all ones")
        << QByteArray::fromHex("ffffffffffffffffffffffffffffffff")
        << QByteArray::fromHex("ffffffffffffffffffffffffffffffff")
        << QByteArray::fromHex("65b4ce4647be798fc4390d2bcf43bf99");
    QTest::newRow("zero key, top bit of block")
        << QByteArray::fromHex("00000000000000000000000000000000")
        << QByteArray::fromHex("80000000000000000000000000000000")
        << QByteArray::fromHex("753843f8182d1a74346ea255242181e0");
    QTest::newRow("lowest key bit")
        << QByteArray::fromHex("00000000000000000000000000000001")
        << QByteArray::fromHex("00000000000000000000000000000000")
        << QByteArray::fromHex("e6141eafebe0593c48e1cdf21bbaa189");
}

void tst_QCryptoAnubis::blockVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    QCOMPARE(encryptBlock(key, plain).toHex(), cipher.toHex());
    QCOMPARE(decryptBlock(key, cipher).toHex(), plain.toHex());
}

// The size is 16 for the IV plus 16 * (n / 16 + 1) in integer division. For 15 bytes that is 16 +
// 16 = 32, for 16 bytes 16 + 32 = 48, because a message that ends on a block border gets a whole
// block of padding.
void tst_QCryptoAnubis::envelopeSize_data()
{
    QTest::addColumn<int>("plainSize");
    QTest::addColumn<int>("envelopeSize");
    QTest::newRow("empty") << 0 << 32;
    QTest::newRow("1") << 1 << 32;
    QTest::newRow("15") << 15 << 32;
    QTest::newRow("16") << 16 << 48;
    QTest::newRow("17") << 17 << 48;
    QTest::newRow("31") << 31 << 48;
    QTest::newRow("32") << 32 << 64;
    QTest::newRow("1000") << 1000 << 1024;
}

void tst_QCryptoAnubis::envelopeSize()
{
    QFETCH(int, plainSize);
    QFETCH(int, envelopeSize);
    QCryptoAnubis anubis;
    QCOMPARE(anubis.encrypt(message(plainSize)).size(), envelopeSize);
}

void tst_QCryptoAnubis::envelopeIsCbcOfPaddedMessage_data()
{
    // The padding is 16 - n % 16 and so lies in 1 to 16: 100 % 16 is 4, which leaves 12.
    QTest::addColumn<int>("plainSize");
    QTest::addColumn<int>("padding");
    QTest::newRow("empty") << 0 << 16;
    QTest::newRow("15") << 15 << 1;
    QTest::newRow("16") << 16 << 16;
    QTest::newRow("17") << 17 << 15;
    QTest::newRow("100") << 100 << 12;
}

void tst_QCryptoAnubis::envelopeIsCbcOfPaddedMessage()
{
    QFETCH(int, plainSize);
    QFETCH(int, padding);
    QCryptoAnubis anubis;
    QVERIFY(anubis.setKey(TestKey));
    const QByteArray plain = message(plainSize);
    // The IV differs from call to call, so the test takes it from the envelope and rebuilds the
    // rest from it.
    const QByteArray envelope = anubis.encrypt(plain);

    // The IV is a version 4 random UUID in RFC 4122 byte order.
    const QByteArray iv = envelope.left(16);
    QCOMPARE(QUuid::fromRfc4122(iv).version(), QUuid::Random);
    QCOMPARE(QUuid::fromRfc4122(iv).variant(), QUuid::DCE);

    // Our filler repeats the padding length, so the whole envelope is predictable.
    const QByteArray padded = plain + QByteArray(padding, char(padding));
    QCOMPARE(envelope.toHex(), cbcEnvelope(TestKey, iv, padded).toHex());
}

void tst_QCryptoAnubis::decryptIgnoresFiller()
{
    const QByteArray iv = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray plain = message(21);
    // 21 + 10 + 1 = 32 bytes. The final byte, 11, gives the padding length; the ten bytes before
    // it do not repeat it, and that must not cause a refusal.
    const QByteArray padded = plain + QByteArray(10, '\xee') + char(11);
    QCryptoAnubis anubis;
    QVERIFY(anubis.setKey(TestKey));
    QCOMPARE(anubis.decrypt(cbcEnvelope(TestKey, iv, padded)), plain);
}

void tst_QCryptoAnubis::roundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("one block") << message(16);
    QTest::newRow("zero bytes") << QByteArray(40, '\0');
    // The last two bytes look like a padding of 2. The message already fills 32 bytes, so a block
    // of 16 padding bytes follows, and decrypt() must take off that and nothing more.
    QTest::newRow("ends like padding") << (message(30) + QByteArray(2, '\x02'));
    QTest::newRow("large") << message(100000);
}

void tst_QCryptoAnubis::roundTrip()
{
    QFETCH(QByteArray, plain);
    QCryptoAnubis anubis;
    anubis.setKey(QStringLiteral("secret"));
    QCOMPARE(anubis.decrypt(anubis.encrypt(plain)), plain);
}

void tst_QCryptoAnubis::freshIvEachTime()
{
    QCryptoAnubis anubis;
    const QByteArray plain("same input");
    const QByteArray first = anubis.encrypt(plain);
    const QByteArray second = anubis.encrypt(plain);
    QVERIFY(first != second);
    QVERIFY(first.left(16) != second.left(16));
    // The IV travels in the envelope, so the older one can still be opened after another
    // encrypt().
    QCOMPARE(anubis.decrypt(first), plain);
    QCOMPARE(anubis.decrypt(second), plain);
}

// The shortest well-formed envelope is 32 bytes, the IV and one block. Sizes below that, or not a
// multiple of 16, must give an empty result.
void tst_QCryptoAnubis::decryptMalformed_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("IV only") << 16;
    QTest::newRow("31") << 31;
    QTest::newRow("33") << 33;
    QTest::newRow("47") << 47;
}

void tst_QCryptoAnubis::decryptMalformed()
{
    QFETCH(int, size);
    QCryptoAnubis anubis;
    QCOMPARE(anubis.decrypt(message(size)), QByteArray());
}

// The kept length is 32 minus the last byte, but not below 0: 20 leaves 12 and 255 leaves 0. With
// 0 the length byte itself stays in the result.
void tst_QCryptoAnubis::decryptLengthByte_data()
{
    QTest::addColumn<int>("lastByte");
    QTest::addColumn<int>("kept");
    // Two deciphered blocks: 32 bytes before the length byte is applied.
    QTest::newRow("0 drops nothing") << 0 << 32;
    QTest::newRow("1") << 1 << 31;
    QTest::newRow("16") << 16 << 16;
    QTest::newRow("20 drops beyond the padding") << 20 << 12;
    QTest::newRow("32 drops everything") << 32 << 0;
    QTest::newRow("255 drops everything") << 255 << 0;
}

void tst_QCryptoAnubis::decryptLengthByte()
{
    QFETCH(int, lastByte);
    QFETCH(int, kept);
    QByteArray padded = message(32);
    // Where char is signed, 255 is stored as -1, so decrypt() has to read the byte as unsigned to
    // drop everything.
    padded[31] = char(lastByte);
    const QByteArray iv(16, '\x5a');
    QCryptoAnubis anubis;
    QVERIFY(anubis.setKey(TestKey));
    QCOMPARE(anubis.decrypt(cbcEnvelope(TestKey, iv, padded)), padded.left(kept));
}

void tst_QCryptoAnubis::setKeyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("abc") << QStringLiteral("abc")
                         << QByteArray::fromHex("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("Cyrillic counts as ?") << QStringLiteral("пароль")
                                          << QByteArray::fromHex("df64dc2eb4a0b85091dd31eb4923eaac");
    // The same key is written out in decryptConfigUsesConfigKey(), so a new passphrase means
    // changing both.
    QTest::newRow("configuration passphrase")
        << configFilePassphrase() << QByteArray::fromHex("c4d74843fdec16667972016ecbddccda");
}

void tst_QCryptoAnubis::setKeyText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, key);
    QCryptoAnubis byText;
    byText.setKey(text);
    QCryptoAnubis byBytes;
    QVERIFY(byBytes.setKey(key));
    const QByteArray plain = message(40);
    // The derived key is compared by its effect: each object must open what the other has
    // encrypted.
    QCOMPARE(byBytes.decrypt(byText.encrypt(plain)), plain);
    QCOMPARE(byText.decrypt(byBytes.encrypt(plain)), plain);
}

void tst_QCryptoAnubis::setKeyBytes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("15") << 15 << false;
    QTest::newRow("16") << 16 << true;
    QTest::newRow("17") << 17 << false;
    QTest::newRow("32") << 32 << false;
}

void tst_QCryptoAnubis::setKeyBytes()
{
    QFETCH(int, size);
    QFETCH(bool, accepted);
    QCryptoAnubis anubis;
    QVERIFY(anubis.setKey(TestKey));
    const QByteArray candidate(size, '\x77');
    QCOMPARE(anubis.setKey(candidate), accepted);

    QCryptoAnubis expected;
    // A refused key must leave the earlier one in force, so the reference object then gets
    // TestKey.
    QVERIFY(expected.setKey(accepted ? candidate : TestKey));
    const QByteArray plain = message(20);
    QCOMPARE(expected.decrypt(anubis.encrypt(plain)), plain);
}

void tst_QCryptoAnubis::freshObjectUsesZeroKey()
{
    const QByteArray zeroKey(16, '\0');
    QCryptoAnubis anubis;
    const QByteArray envelope = anubis.encrypt(QByteArray("plain"));
    // The 5 bytes of text need 11 bytes of padding to fill a block.
    QCOMPARE(envelope.toHex(),
             cbcEnvelope(zeroKey, envelope.left(16), QByteArray("plain") + QByteArray(11, '\x0b'))
                 .toHex());
}

void tst_QCryptoAnubis::decryptConfigUsesConfigKey()
{
    const QByteArray json("{\"hmi\":{\"-2\":{\"data\":[]}}}");
    const QByteArray key = QByteArray::fromHex("c4d74843fdec16667972016ecbddccda");
    const QByteArray iv = QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100");
    // The text is 26 bytes long and 26 % 16 is 10, so 6 bytes of padding bring it to 32.
    const int padding = 16 - json.size() % 16;
    const QByteArray file = cbcEnvelope(key, iv, json + QByteArray(padding, char(padding)));
    QCOMPARE(decryptConfig(file), json);

    QCryptoAnubis other;
    other.setKey(QStringLiteral("another passphrase"));
    // The other key garbles the blocks, length byte included, so the size of the result cannot be
    // predicted and the test can ask for inequality only.
    QVERIFY(decryptConfig(other.encrypt(json)) != json);
}

QTEST_GUILESS_MAIN(tst_QCryptoAnubis)
#include "tst_qcryptoanubis.moc"
