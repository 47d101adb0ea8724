#pragma once

#include "mbfilefunction.h"

// Reads one device file in blocks (0x64, sub-function 0x11), its ".hmd5" digest first.
class MBFileRead : public MBFileFunction
{
    Q_OBJECT
public:
    MBFileRead(QObject *parent, QModbusClient *client, const QString &fileName);

    QModbusRequest request() override;
    bool processReply(const QByteArray &data) override;
    void setErrorString(const QString &text) override;
    int longestAnswerSize() const override;

    // Bytes asked for in every block.
    static constexpr int BlockLength = 0x1000;

    QByteArray data() const { return m_data; }
    QString fileName() const { return m_fileName; }
    bool digestFirst() const { return m_digestFirst; }
    void setDigestFirst(bool digestFirst) { m_digestFirst = digestFirst; }
    // A file that grows past this many bytes ends the read with an error; -1: no limit.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }

Q_SIGNALS:
    // A receiver connected directly may clear *mustReadContent to skip the content.
    void hashMd5Ready(const QByteArray &hash, bool *mustReadContent);

private:
    QString m_fileName;
    QByteArray m_data;
    quint16 m_handle = 0;
    bool m_finished = false;
    bool m_digestFirst = true;
    qint64 m_sizeLimit = -1;
    // Empty blocks without the end mark would ask for the same offset for ever.
    int m_emptyBlocks = 0;
};
