#pragma once

#include <QtGlobal>

// The bare block cipher under the envelope: Anubis in its tweaked form (S-box built
// from the mini-boxes P and Q), 128-bit key, 12 rounds, 128-bit blocks. Key and block
// words are big-endian.
class AnubisBlockCipher
{
public:
    enum Direction { Encrypt, Decrypt };
    static constexpr int BlockSize = 16;
    static constexpr int KeySize = 16;

    AnubisBlockCipher(const uchar key[KeySize], Direction direction);

    // in and out may be the same buffer.
    void processBlock(const uchar in[BlockSize], uchar out[BlockSize]) const;

    static constexpr int Rounds = 12;

private:
    quint32 m_roundKeys[Rounds + 1][4];
};
