/*
 * Builds file contents in layers: document() makes the JSON object, json() its bytes, and
 * withTrailer() appends a digest. projectBytes() leaves the JSON readable, while updateBytes()
 * enciphers it first, so there the digest covers the enciphered bytes. write() puts a result on
 * disk.
 */
#pragma once

#include "qcryptoanubis.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Makes project and update files for the tests: the real ones do not exist here.
namespace ProjectGen {

// Both digests are 16 bytes long, so a file's size does not tell which one it ends with.
enum class Digest { Md5, Md4 };

inline QByteArray withTrailer(const QByteArray &body, Digest digest = Digest::Md5)
{
    return body + QCryptographicHash::hash(body, digest == Digest::Md5 ? QCryptographicHash::Md5
                                                                      : QCryptographicHash::Md4);
}

inline QByteArray enciphered(const QByteArray &plain,
                             const QString &passphrase = QStringLiteral("5b1bd166d0c24cdedb8db4d3a45034aa"))
{
    QCryptoAnubis cipher;
    cipher.setKey(passphrase);
    return cipher.encrypt(plain);
}

// The data is held as hex text, two digits a byte: the bytes 01 ff become "01ff".
inline QJsonObject file(const QString &name, const QByteArray &data)
{
    return { { QStringLiteral("fileName"), name }, { QStringLiteral("data"), QString::fromLatin1(data.toHex()) } };
}

// A document as the built-in files have it; `extra` adds or replaces keys.
inline QJsonObject document(int hwType, const QByteArray &code, const QJsonObject &extra = {})
{
    QJsonObject doc { { QStringLiteral("HWType"), hwType },
                      { QStringLiteral("SWUid"), QStringLiteral("0123456789abcdef0123456789abcdef") },
                      { QStringLiteral("SWVersion"), 3 },
                      { QStringLiteral("SWBuild"), 14 },
                      { QStringLiteral("SWHash"), 305419896 },
                      { QStringLiteral("SWAuthor"), QString() },
                      { QStringLiteral("code"), QString::fromLatin1(code.toHex()) },
                      { QStringLiteral("version"), 2 } };
    // insert() replaces the value of a key that is already there, so an extra "version" of 3 takes
    // the place of the 2 above. A key can be changed this way but not left out.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        doc.insert(it.key(), it.value());
    return doc;
}

inline QByteArray json(const QJsonObject &doc)
{
    // QJsonObject keeps its keys sorted, so equal documents give equal bytes whatever order the
    // keys were added in.
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

inline QByteArray projectBytes(const QJsonObject &doc, Digest digest = Digest::Md5)
{
    return withTrailer(json(doc), digest);
}

inline QByteArray updateBytes(const QJsonObject &doc, Digest digest = Digest::Md5)
{
    return withTrailer(enciphered(json(doc)), digest);
}

inline QString write(const QString &dir, const QString &name, const QByteArray &content)
{
    // Returns the path, or an empty string when the file cannot be opened or takes fewer bytes
    // than given. A file of that name is overwritten.
    const QString path = QDir(dir).filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size())
        return QString();
    return path;
}

} // namespace ProjectGen
