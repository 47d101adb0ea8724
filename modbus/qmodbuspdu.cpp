/*
 * Judges whether a PDU may be sent, and writes its code byte and data to a stream or a debug line.
 */
#include "qmodbuspdu.h"

bool QModbusPdu::isValid() const
{
    // Program code (0x15) and file blocks (0x64) may exceed the standard limit.
    if (m_code == WriteFileRecord || m_code == FileFunction)
        return true;
    return m_code >= 1 && m_code <= 0xFF && m_data.size() <= MaximumDataSize;
}

QModbusPdu::ExceptionCode QModbusPdu::exceptionCode() const
{
    if (!isException() || m_data.isEmpty())
        return ExceptionCode(0);
    return ExceptionCode(quint8(m_data.at(0)));
}

void QModbusPdu::setReceivedCode(quint8 codeByte)
{
    // A received 0x83 is stored as 0x183: codeByte() still yields 0x83 and functionCode() 0x03,
    // but isValid() fails because the value exceeds 0xFF.
    m_code = (codeByte & ExceptionByte) ? (codeByte | UndefinedFunctionCode) : codeByte;
}

QDataStream &operator<<(QDataStream &stream, const QModbusPdu &pdu)
{
    stream << pdu.codeByte();
    // writeRawData() adds no length prefix, which streaming the QByteArray itself would put in
    // front of the data.
    if (!pdu.m_data.isEmpty())
        stream.writeRawData(pdu.m_data.constData(), int(pdu.m_data.size()));
    return stream;
}

QDebug operator<<(QDebug debug, const QModbusPdu &pdu)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "0x" << QByteArray(1, char(pdu.codeByte())).toHex()
                              << pdu.data().toHex();
    return debug;
}
