#pragma once

#include "filetransportbase.h"

// Saves and restores the values of variables in a parameter values file (.vcfg): an indented
// JSON list of {"group", "name", "value"}, the value always as text.
class FileTransport : public FileTransportBase
{
    Q_OBJECT

public:
    explicit FileTransport(QObject *parent = nullptr) : FileTransportBase(parent) { }

    void sync(const QStringList &names, bool toDevice) override;

private:
    void save(const QStringList &names);
    void restore(const QStringList &names);
    // The "path" of a variable's source member "File", where the dialog starts.
    QString sourcePath(const QString &name) const;
};
