#pragma once

#include "completionfuture.h"

#include <QByteArray>
#include <QVariant>

// Completion of one file load; on success it carries the loaded bytes.
class LoadFileFuture : public CompletionFuture
{
    Q_OBJECT

public:
    enum DataType { Bin = 0, Text = 1 };
    Q_ENUM(DataType)

    explicit LoadFileFuture(QObject *parent = nullptr) : CompletionFuture(parent) { }

    QByteArray data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }

    // The bytes as they are, or for Text a qCompress block uncompressed and decoded as
    // UTF-8 (empty when it does not uncompress).
    Q_INVOKABLE QVariant data(LoadFileFuture::DataType type) const;

    // Filled by the device file reader with the digest it names its local copy after.
    QString digest() const { return m_digest; }
    void setDigest(const QString &digest) { m_digest = digest; }

private:
    QByteArray m_data;
    QString m_digest;
};
