#!/usr/bin/python3
# Anubis (tweaked, 128-bit key) written in matrix form straight from the algorithm's
# description: gamma, tau, theta, sigma on 4x4 byte matrices, with no tables shared with
# the C++ code. It derived the extra block vectors of tst_qcryptoanubis.
#   anubis_matrix.py KEY_HEX PLAIN_HEX   prints the ciphertext and checks the round trip
import sys

P = [0x3, 0xF, 0xE, 0x0, 0x5, 0x4, 0xB, 0xC, 0xD, 0xA, 0x9, 0x6, 0x7, 0x8, 0x2, 0x1]
Q = [0x9, 0xE, 0x5, 0x6, 0xA, 0x2, 0x3, 0xC, 0xF, 0x0, 0x4, 0xD, 0x7, 0xB, 0x1, 0x8]


def layer(x, hi, lo):
    return (hi[x >> 4] << 4) | lo[x & 15]


def wire(x):
    return (x & 0xC3) | ((x >> 2) & 0x0C) | ((x << 2) & 0x30)


S = [layer(wire(layer(wire(layer(x, P, Q)), Q, P)), P, Q) for x in range(256)]
H = [1, 2, 4, 6]


def mul(a, b):
    r = 0
    while b:
        if b & 1:
            r ^= a
        a <<= 1
        if a & 0x100:
            a ^= 0x11D
        b >>= 1
    return r


def theta(m):
    return [[mul(m[i][0], H[k]) ^ mul(m[i][1], H[1 ^ k]) ^ mul(m[i][2], H[2 ^ k])
             ^ mul(m[i][3], H[3 ^ k]) for k in range(4)] for i in range(len(m))]


def gamma(m):
    return [[S[v] for v in row] for row in m]


def tau(m):
    return [[m[j][i] for j in range(4)] for i in range(4)]


def sigma(a, k):
    return [[a[i][j] ^ k[i][j] for j in range(4)] for i in range(4)]


def to_matrix(b, rows):
    return [list(b[4 * i:4 * i + 4]) for i in range(rows)]


def from_matrix(m):
    return bytes(v for row in m for v in row)


def round_keys(key):
    n = len(key) // 4
    rounds = 8 + n
    kappa = to_matrix(key, n)
    vdm = [1, 2, 6, 8]
    keys = []
    for r in range(rounds + 1):
        g = gamma(kappa)
        # omega: K[i][k] = sum over t of g[t][i] * vdm[k]^t
        k = [[0] * 4 for _ in range(4)]
        for i in range(4):
            for c in range(4):
                acc, power = 0, 1
                for t in range(n):
                    acc ^= mul(g[t][i], power)
                    power = mul(power, vdm[c])
                k[i][c] = acc
        keys.append(k)
        if r == rounds:
            break
        shifted = [[g[(i - j) % n][j] for j in range(4)] for i in range(n)]
        kappa = theta(shifted)
        for j in range(4):
            kappa[0][j] ^= S[4 * r + j]
    return keys


def run(keys, block):
    state = sigma(to_matrix(block, 4), keys[0])
    for k in keys[1:-1]:
        state = sigma(theta(tau(gamma(state))), k)
    return from_matrix(sigma(tau(gamma(state)), keys[-1]))


def encrypt(key, block):
    return run(round_keys(key), block)


def decrypt(key, block):
    ks = round_keys(key)
    r = len(ks) - 1
    return run([ks[r]] + [theta(ks[r - i]) for i in range(1, r)] + [ks[0]], block)


if __name__ == "__main__":
    key, plain = bytes.fromhex(sys.argv[1]), bytes.fromhex(sys.argv[2])
    cipher = encrypt(key, plain)
    assert decrypt(key, cipher) == plain
    print(cipher.hex())
