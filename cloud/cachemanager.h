#pragma once

#include "cloud_global.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QString>

#include <functional>

namespace Orvix {

struct TReadResult;
struct TWriteResult;

// Local copies of cloud data: one file per cache key in the application-data
// folder, each with a meta record of a time stamp and the content's SHA-256, so
// that the cloud classes can tell without the network whether a copy is current.
class ORVIX_CLOUD_EXPORT CacheManager : public QObject
{
    Q_OBJECT
public:
    enum OperationResult {
        Fail = 0,
        Success = 1,
    };
    Q_ENUM(OperationResult)

    // Applied in place to the whole stored form on writing and on reading. It must
    // work byte by byte by position and be its own inverse, so that a prefix of a
    // file decodes on its own.
    using TTransform = std::function<QByteArray &(QByteArray &)>;

    explicit CacheManager(QObject *parent = nullptr);
    CacheManager(TTransform transform, QObject *parent);

    TReadResult read(int profileId, QString name, int groupId);
    TReadResult read(QString path);
    // The meta record only; the content is not read.
    TReadResult readMetaInfo(int profileId, QString name, int groupId);
    TReadResult readMetaInfo(QString path);
    TWriteResult write(int profileId, QString name, int groupId, const QByteArray &data,
                       qint64 timestamp);
    TWriteResult write(QString path, const QByteArray &data, qint64 timestamp);
    // Rewrites the file with the same content and a new time stamp.
    TWriteResult updateMetaInfoTimestamp(int profileId, QString name, int groupId,
                                         qint64 timestamp);
    TWriteResult updateMetaInfoTimestamp(QString path, qint64 timestamp);

    // The built-in transform: XOR with a fixed 64-byte mask, by position.
    static QByteArray &defaultTransform(QByteArray &data);

Q_SIGNALS:
    void error(QString path, QString message);

private:
    QString hash(const QByteArray &data) const;
    QString hashedCacheFilePath(int profileId, QString name, int groupId) const;

    TTransform m_transform;
    QString m_folder;
    QCryptographicHash::Algorithm m_algorithm = QCryptographicHash::Sha256;
};

struct TReadResult
{
    CacheManager::OperationResult status = CacheManager::Fail;
    QString hash;
    qint64 timestamp = -1;
    QByteArray data;
    QString errorString;
};

struct TWriteResult
{
    CacheManager::OperationResult status = CacheManager::Fail;
    QString hash;
    QString errorString;
};

} // namespace Orvix
