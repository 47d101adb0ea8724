#include "qcryptoanubis.h"
#include "qcryptoanubis_p.h"

#include <QCryptographicHash>
#include <QUuid>
#include <QtEndian>

#include <array>
#include <cstring>

namespace {

constexpr int KeyWords = AnubisBlockCipher::KeySize / 4;
constexpr int Rounds = AnubisBlockCipher::Rounds;

// GF(2^8) with the reduction polynomial x^8 + x^4 + x^3 + x^2 + 1.
quint8 gfMul(quint8 a, quint8 b)
{
    quint8 r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = quint8((a << 1) ^ ((a & 0x80) ? 0x1d : 0));
        b >>= 1;
    }
    return r;
}

quint32 word(quint8 b0, quint8 b1, quint8 b2, quint8 b3)
{
    return quint32(b0) << 24 | quint32(b1) << 16 | quint32(b2) << 8 | b3;
}

quint8 byteOf(quint32 w, int i)
{
    return quint8(w >> (24 - 8 * i));
}

struct Tables
{
    std::array<quint8, 256> sbox;
    // t[j][x]: S[x] times row j of the involutional matrix H = had(01, 02, 04, 06).
    std::array<std::array<quint32, 256>, 4> t;
    // S[x] in every byte, and x times the Vandermonde generators 01, 02, 06, 08.
    std::array<quint32, 256> sboxWord;
    std::array<quint32, 256> vdm;
    std::array<quint32, Rounds> roundConstant;

    Tables()
    {
        // The 8-bit S-box: three layers of the 4-bit involutions P and Q, with the two
        // middle bits of each nibble exchanged between layers. The result is an involution.
        static const quint8 p[16] = { 0x3, 0xF, 0xE, 0x0, 0x5, 0x4, 0xB, 0xC,
                                      0xD, 0xA, 0x9, 0x6, 0x7, 0x8, 0x2, 0x1 };
        static const quint8 q[16] = { 0x9, 0xE, 0x5, 0x6, 0xA, 0x2, 0x3, 0xC,
                                      0xF, 0x0, 0x4, 0xD, 0x7, 0xB, 0x1, 0x8 };
        auto layer = [](quint8 x, const quint8 *hi, const quint8 *lo) {
            return quint8(hi[x >> 4] << 4 | lo[x & 0xF]);
        };
        auto wire = [](quint8 x) {
            return quint8((x & 0xC3) | ((x >> 2) & 0x0C) | ((x << 2) & 0x30));
        };
        for (int x = 0; x < 256; ++x)
            sbox[x] = layer(wire(layer(wire(layer(quint8(x), p, q)), q, p)), p, q);

        static const quint8 h[4] = { 0x01, 0x02, 0x04, 0x06 };
        for (int x = 0; x < 256; ++x) {
            const quint8 s = sbox[x];
            for (int j = 0; j < 4; ++j)
                t[j][x] = word(gfMul(s, h[j ^ 0]), gfMul(s, h[j ^ 1]), gfMul(s, h[j ^ 2]),
                               gfMul(s, h[j ^ 3]));
            sboxWord[x] = word(s, s, s, s);
            vdm[x] = word(quint8(x), gfMul(quint8(x), 0x02), gfMul(quint8(x), 0x06),
                          gfMul(quint8(x), 0x08));
        }
        for (int r = 0; r < Rounds; ++r)
            roundConstant[r] = word(sbox[4 * r], sbox[4 * r + 1], sbox[4 * r + 2], sbox[4 * r + 3]);
    }
};

const Tables &tables()
{
    static const Tables instance;
    return instance;
}

// theta of one row: the row times H, via S(S(x)) = x.
quint32 thetaRow(const Tables &tb, quint32 v)
{
    return tb.t[0][tb.sbox[byteOf(v, 0)]] ^ tb.t[1][tb.sbox[byteOf(v, 1)]]
        ^ tb.t[2][tb.sbox[byteOf(v, 2)]] ^ tb.t[3][tb.sbox[byteOf(v, 3)]];
}

} // namespace

AnubisBlockCipher::AnubisBlockCipher(const uchar key[KeySize], Direction direction)
{
    const Tables &tb = tables();
    quint32 kappa[KeyWords];
    for (int i = 0; i < KeyWords; ++i)
        kappa[i] = qFromBigEndian<quint32>(key + 4 * i);

    quint32 enc[Rounds + 1][4];
    for (int r = 0; r <= Rounds; ++r) {
        // Round key: S-box on kappa, then the Vandermonde matrix by Horner's rule.
        for (int c = 0; c < 4; ++c) {
            quint32 k = tb.sboxWord[byteOf(kappa[KeyWords - 1], c)];
            for (int i = KeyWords - 2; i >= 0; --i) {
                k = tb.sboxWord[byteOf(kappa[i], c)] ^ (tb.vdm[byteOf(k, 0)] & 0xff000000U)
                    ^ (tb.vdm[byteOf(k, 1)] & 0x00ff0000U) ^ (tb.vdm[byteOf(k, 2)] & 0x0000ff00U)
                    ^ (tb.vdm[byteOf(k, 3)] & 0x000000ffU);
            }
            enc[r][c] = k;
        }
        if (r == Rounds)
            break;
        // Key evolution: S-box, column j shifted down by j rows, theta, round constant.
        quint32 next[KeyWords];
        for (int i = 0; i < KeyWords; ++i) {
            next[i] = 0;
            for (int j = 0; j < 4; ++j)
                next[i] ^= tb.t[j][byteOf(kappa[(i - j + KeyWords) % KeyWords], j)];
        }
        next[0] ^= tb.roundConstant[r];
        std::memcpy(kappa, next, sizeof kappa);
    }

    if (direction == Encrypt) {
        std::memcpy(m_roundKeys, enc, sizeof m_roundKeys);
        return;
    }
    // The cipher is an involution up to the keys: reversed order, inner keys through theta.
    for (int i = 0; i < 4; ++i) {
        m_roundKeys[0][i] = enc[Rounds][i];
        m_roundKeys[Rounds][i] = enc[0][i];
    }
    for (int r = 1; r < Rounds; ++r)
        for (int i = 0; i < 4; ++i)
            m_roundKeys[r][i] = thetaRow(tb, enc[Rounds - r][i]);
}

void AnubisBlockCipher::processBlock(const uchar in[BlockSize], uchar out[BlockSize]) const
{
    const Tables &tb = tables();
    quint32 state[4];
    for (int i = 0; i < 4; ++i)
        state[i] = qFromBigEndian<quint32>(in + 4 * i) ^ m_roundKeys[0][i];

    // Each round: S-box, transposition and theta in one table look-up per byte.
    quint32 inter[4];
    for (int r = 1; r < Rounds; ++r) {
        for (int i = 0; i < 4; ++i)
            inter[i] = tb.t[0][byteOf(state[0], i)] ^ tb.t[1][byteOf(state[1], i)]
                ^ tb.t[2][byteOf(state[2], i)] ^ tb.t[3][byteOf(state[3], i)] ^ m_roundKeys[r][i];
        std::memcpy(state, inter, sizeof state);
    }
    // The last round has no theta.
    for (int i = 0; i < 4; ++i) {
        const quint32 w = word(tb.sbox[byteOf(state[0], i)], tb.sbox[byteOf(state[1], i)],
                               tb.sbox[byteOf(state[2], i)], tb.sbox[byteOf(state[3], i)]);
        qToBigEndian<quint32>(w ^ m_roundKeys[Rounds][i], out + 4 * i);
    }
}

QCryptoAnubis::QCryptoAnubis(QObject *parent)
    : QObject(parent), m_key(AnubisBlockCipher::KeySize, '\0')
{
}

void QCryptoAnubis::setKey(const QString &text)
{
    // toLatin1 turns every character beyond U+00FF into '?'.
    m_key = QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5);
}

bool QCryptoAnubis::setKey(const QByteArray &key)
{
    if (key.size() != AnubisBlockCipher::KeySize)
        return false;
    m_key = key;
    return true;
}

QByteArray QCryptoAnubis::encrypt(const QByteArray &plain) const
{
    constexpr int B = AnubisBlockCipher::BlockSize;
    const AnubisBlockCipher cipher(reinterpret_cast<const uchar *>(m_key.constData()),
                                   AnubisBlockCipher::Encrypt);

    // Filler and length byte alike hold the padding length.
    const int padding = B - int(plain.size() % B);
    QByteArray data = plain;
    data.append(padding, char(padding));

    const QByteArray iv = QUuid::createUuid().toRfc4122();
    QByteArray result(B + data.size(), Qt::Uninitialized);
    std::memcpy(result.data(), iv.constData(), B);

    auto *out = reinterpret_cast<uchar *>(result.data());
    const auto *in = reinterpret_cast<const uchar *>(data.constData());
    for (qsizetype offset = 0; offset < data.size(); offset += B) {
        const uchar *previous = out + offset;
        uchar *block = out + offset + B;
        for (int i = 0; i < B; ++i)
            block[i] = in[offset + i] ^ previous[i];
        cipher.processBlock(block, block);
    }
    return result;
}

QByteArray QCryptoAnubis::decrypt(const QByteArray &envelope) const
{
    constexpr int B = AnubisBlockCipher::BlockSize;
    if (envelope.size() < 2 * B || envelope.size() % B != 0)
        return QByteArray();
    const AnubisBlockCipher cipher(reinterpret_cast<const uchar *>(m_key.constData()),
                                   AnubisBlockCipher::Decrypt);

    QByteArray result(envelope.size() - B, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const uchar *>(envelope.constData());
    auto *out = reinterpret_cast<uchar *>(result.data());
    for (qsizetype offset = 0; offset < result.size(); offset += B) {
        cipher.processBlock(in + offset + B, out + offset);
        for (int i = 0; i < B; ++i)
            out[offset + i] ^= in[offset + i];
    }

    // Only the length byte is read; a wrong key just yields bytes the caller cannot parse.
    const int padding = uchar(result.back());
    result.chop(qMin<qsizetype>(padding, result.size()));
    return result;
}
