#include "cachemanager.h"

#include "binaryjson.h"
#include "cloudlogging.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtCore5Compat/QBinaryJson>
#include <QtEndian>

namespace Orvix {

namespace {
constexpr qsizetype LengthSize = 4;
constexpr int MaskSize = 64;

QString shortFileText()
{
    return QStringLiteral("Cache file too short: its length prefix is incomplete");
}

qint32 metaLength(const QByteArray &decoded)
{
    return qFromLittleEndian<qint32>(decoded.constData());
}

// The meta record's members; an unparsable or damaged record gives no hash and time 0.
void readMeta(const QByteArray &meta, TReadResult &result)
{
    const QJsonObject object = binaryJsonDocument(meta).object();
    result.hash = object.value(QStringLiteral("hs")).toString();
    result.timestamp = object.value(QStringLiteral("tm")).toInteger(0);
}

TReadResult failedRead(const QString &errorString)
{
    TReadResult result;
    result.errorString = errorString;
    return result;
}
} // namespace

QByteArray &CacheManager::defaultTransform(QByteArray &data)
{
    // The mask is generated on each run rather than kept as one block of bytes.
    // Its value is fixed: cache files of every build depend on it.
    quint8 mask[MaskSize];
    quint32 state = 0x5167a3c9u;
    for (quint8 &byte : mask) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = quint8(state >> 24);
    }
    char *bytes = data.data();
    for (qsizetype i = 0; i < data.size(); ++i)
        bytes[i] = char(quint8(bytes[i]) ^ mask[i % MaskSize]);
    return data;
}

CacheManager::CacheManager(QObject *parent)
    : CacheManager(TTransform(&CacheManager::defaultTransform), parent)
{
}

CacheManager::CacheManager(TTransform transform, QObject *parent)
    : QObject(parent),
      m_transform(std::move(transform)),
      m_folder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
{
    if (!m_transform) {
        qCWarning(lcCloud) << "CacheManager: no transform given, the built-in one applies";
        m_transform = &CacheManager::defaultTransform;
    }
}

QString CacheManager::hash(const QByteArray &data) const
{
    return QString::fromLatin1(QCryptographicHash::hash(data, m_algorithm).toHex());
}

QString CacheManager::hashedCacheFilePath(int profileId, QString name, int groupId) const
{
    const QString key = groupId == -1
            ? QString::number(profileId) + QStringLiteral(".-1.") + name
            : QString::number(groupId) + QLatin1Char('.') + name;
    const QString path = m_folder + QLatin1Char('/') + hash(key.toUtf8());
    // Files of earlier versions are named by the key itself. Only a plain file
    // name is moved: a name with a separator could reach outside the folder.
    if (!key.contains(QLatin1Char('/')) && !key.contains(QLatin1Char('\\'))) {
        const QString unhashed = m_folder + QLatin1Char('/') + key;
        if (QFile::exists(unhashed))
            QFile::rename(unhashed, path);
    }
    return path;
}

TReadResult CacheManager::read(int profileId, QString name, int groupId)
{
    return read(hashedCacheFilePath(profileId, name, groupId));
}

TReadResult CacheManager::read(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Q_EMIT error(path, file.errorString());
        return failedRead(file.errorString());
    }
    QByteArray buffer = file.readAll();
    file.close();
    if (buffer.size() < LengthSize)
        return failedRead(shortFileText());
    m_transform(buffer);

    // A damaged prefix may claim anything: keep the record within the file.
    const qsizetype rest = buffer.size() - LengthSize;
    const qsizetype length = qBound<qsizetype>(0, qsizetype(metaLength(buffer)), rest);
    TReadResult result;
    result.status = Success;
    readMeta(buffer.mid(LengthSize, length), result);
    result.data = buffer.mid(LengthSize + length);
    return result;
}

TReadResult CacheManager::readMetaInfo(int profileId, QString name, int groupId)
{
    return readMetaInfo(hashedCacheFilePath(profileId, name, groupId));
}

TReadResult CacheManager::readMetaInfo(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failedRead(file.errorString());
    QByteArray buffer = file.read(LengthSize);
    if (buffer.size() < LengthSize)
        return failedRead(shortFileText());
    QByteArray prefix = buffer;
    m_transform(prefix);
    const qint64 rest = qMax<qint64>(0, file.size() - LengthSize);
    const qint64 length = qBound<qint64>(0, qint64(metaLength(prefix)), rest);
    buffer.append(file.read(length));
    file.close();
    // The transform works by position, so the prefix and the record decode together.
    m_transform(buffer);

    TReadResult result;
    result.status = Success;
    readMeta(buffer.mid(LengthSize), result);
    return result;
}

TWriteResult CacheManager::write(int profileId, QString name, int groupId, const QByteArray &data,
                                 qint64 timestamp)
{
    return write(hashedCacheFilePath(profileId, name, groupId), data, timestamp);
}

TWriteResult CacheManager::write(QString path, const QByteArray &data, qint64 timestamp)
{
    if (!QDir(m_folder).exists())
        QDir().mkpath(m_folder);

    // Written aside and renamed over the old file on success, so that a failed
    // write leaves the previous copy (it may hold content not yet uploaded).
    QSaveFile file(path);
    TWriteResult result;
    if (!file.open(QIODevice::WriteOnly)) {
        result.errorString = file.errorString();
        Q_EMIT error(path, result.errorString);
        return result;
    }
    result.hash = hash(data);
    const QByteArray meta = QBinaryJson::toBinaryData(QJsonDocument(QJsonObject{
            { QStringLiteral("tm"), timestamp }, { QStringLiteral("hs"), result.hash } }));

    QByteArray buffer(LengthSize, Qt::Uninitialized);
    qToLittleEndian<qint32>(qint32(meta.size()), buffer.data());
    buffer += meta;
    buffer += data;
    m_transform(buffer);

    // commit() does not see a failed flush of buffered bytes: flush here first.
    const bool written = file.write(buffer) == buffer.size() && file.flush() && file.commit();
    result.status = written ? Success : Fail;
    result.errorString = file.errorString();
    if (!written) {
        file.cancelWriting();
        Q_EMIT error(path, result.errorString);
    }
    return result;
}

TWriteResult CacheManager::updateMetaInfoTimestamp(int profileId, QString name, int groupId,
                                                   qint64 timestamp)
{
    return updateMetaInfoTimestamp(hashedCacheFilePath(profileId, name, groupId), timestamp);
}

TWriteResult CacheManager::updateMetaInfoTimestamp(QString path, qint64 timestamp)
{
    const TReadResult current = read(path);
    if (current.status != Success) {
        TWriteResult result;
        result.errorString = current.errorString;
        return result;
    }
    return write(path, current.data, timestamp);
}

} // namespace Orvix
