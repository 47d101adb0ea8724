#pragma once

#include "filetransportbase.h"

#include <QByteArray>

// Saves and restores the values of a DUI project in a constructor configuration file (.cfg):
// the device's DUI description with the current values written into the "value" of its
// hmi["-2"].data entries, enciphered with the configuration-file key.
class ConstructorFileTransport : public FileTransportBase
{
    Q_OBJECT
    Q_PROPERTY(QByteArray duiFile READ duiFile WRITE setDuiFile NOTIFY duiFileChanged)

public:
    explicit ConstructorFileTransport(QObject *parent = nullptr) : FileTransportBase(parent) { }

    QByteArray duiFile() const { return m_duiFile; }
    void setDuiFile(const QByteArray &duiFile);

    void sync(const QStringList &names, bool toDevice) override;

Q_SIGNALS:
    void duiFileChanged();

private:
    void save(const QStringList &names);
    void restore();

    QByteArray m_duiFile;
};
