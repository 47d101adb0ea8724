/*
 * Builds the block requests for one device file and joins the answers in m_data, whose size is
 * also the offset asked for next. With the digest wanted, a first round reads the ".hmd5" file,
 * hands it to hashMd5Ready and then either stops or starts over for the content. m_finished steers
 * the chain: once set, request() returns an invalid request and the base class ends the operation.
 */
#include "mbfileread.h"

#include <QCoreApplication>
#include <QtEndian>

namespace {
// Empty blocks in a row, without the end mark, at which the read gives up.
const int emptyBlockLimit = 3;
}

MBFileRead::MBFileRead(QObject *parent, QModbusClient *client, const QString &fileName)
    : MBFileFunction(parent, client), m_fileName(fileName)
{
}

// Dropping the data keeps a partly read file from being taken for a whole one.
void MBFileRead::setErrorString(const QString &text)
{
    MBFileFunction::setErrorString(text);
    m_finished = true;
    m_data.clear();
}

int MBFileRead::longestAnswerSize() const
{
    // Code, length word and handle, then a whole block.
    return 1 + 2 + 2 + BlockLength;
}

QModbusRequest MBFileRead::request()
{
    if (m_finished)
        return QModbusRequest();
    // Nine fixed bytes, then the name: code, offset, block length and handle, big-endian. After
    // one full block the offset 4096 goes out as 00 00 10 00.
    QByteArray data(9, Qt::Uninitialized);
    data[0] = char(0x11);
    qToBigEndian(quint32(m_data.size()), data.data() + 1);
    qToBigEndian(quint16(BlockLength), data.data() + 5);
    qToBigEndian(m_handle, data.data() + 7);
    QByteArray name = m_fileName.toUtf8();
    if (m_digestFirst)
        name += ".hmd5";
    data += name;
    if (!data.endsWith('\0'))
        data.append('\0');
    return QModbusRequest(QModbusPdu::FunctionCode(0x64), data);
}

bool MBFileRead::processReply(const QByteArray &data)
{
    if (data.size() < 5 || quint8(data.at(0)) != 0x11) {
        setErrorString(QCoreApplication::translate("MBFileRead", "Ошибочный ответ при чтении файла %1").arg(m_fileName));
        return false;
    }
    const quint16 word = qFromBigEndian<quint16>(data.constData() + 1);
    // The top bit marks the last block and the other fifteen give the length: 0x8010 is a final
    // block of 16 bytes.
    m_finished = word & 0x8000;
    const int n = word & 0x7FFF;
    if (data.size() < n + 5) {
        setErrorString(QCoreApplication::translate("MBFileRead", "Ошибочная длина ответа"));
        return false;
    }
    if (n > 0) {
        m_emptyBlocks = 0;
        const quint16 handle = qFromBigEndian<quint16>(data.constData() + 3);
        // The first block with data sets the handle. As m_data is emptied after the digest, the
        // content can bring a handle of its own.
        if (m_data.isEmpty()) {
            m_handle = handle;
        } else if (handle != m_handle) {
            setErrorString(QCoreApplication::translate("MBFileRead", "В ответе ошибочный handle"));
            return false;
        }
        if (m_sizeLimit >= 0 && m_data.size() + n > m_sizeLimit) {
            // Every answer can carry about 32 KB: a device that never says "last block"
            // would otherwise grow the program without end.
            setStoppedByLimit();
            setErrorString(QCoreApplication::translate("MBFileRead", "Файл %1 слишком большой").arg(m_fileName));
            return false;
        }
        m_data.append(data.mid(5, n));
    } else if (!m_finished && ++m_emptyBlocks >= emptyBlockLimit) {
        setErrorString(QCoreApplication::translate("MBFileRead", "Ошибочная длина ответа"));
        return false;
    }
    if (!m_digestFirst)
        return true;

    // The digest must arrive whole, in one final block.
    if (m_data.size() != 16 || !m_finished) {
        setErrorString(QCoreApplication::translate("MBFileRead", "Ошибочная длина хеша"));
        return false;
    }
    const QByteArray digest = m_data;
    m_data.clear();
    bool mustReadContent = true;
    Q_EMIT hashMd5Ready(digest, &mustReadContent);
    // The digest's final block left m_finished set; unless it is cleared here, the content would
    // not be requested.
    m_finished = !mustReadContent;
    m_digestFirst = false;
    return true;
}
