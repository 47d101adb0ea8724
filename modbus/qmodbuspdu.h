#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QDebug>
#include <QList>
#include <QMetaType>

#include <cstring>
#include <type_traits>

// A Modbus protocol data unit: a function code and the data bytes after it,
// independent of the serial or TCP framing around it.
class QModbusPdu
{
public:
    enum ExceptionCode {
        IllegalFunction = 0x01,
        IllegalDataAddress = 0x02,
        IllegalDataValue = 0x03,
        ServerDeviceFailure = 0x04,
        Acknowledge = 0x05,
        ServerDeviceBusy = 0x06,
        NegativeAcknowledge = 0x07,
        MemoryParityError = 0x08,
        GatewayPathUnavailable = 0x0A,
        GatewayTargetDeviceFailedToRespond = 0x0B,
        ExtendedException = 0xFF,
    };

    enum FunctionCode {
        Invalid = 0x00,
        ReadCoils = 0x01,
        ReadDiscreteInputs = 0x02,
        ReadHoldingRegisters = 0x03,
        ReadInputRegisters = 0x04,
        WriteSingleCoil = 0x05,
        WriteSingleRegister = 0x06,
        ReadExceptionStatus = 0x07,
        Diagnostics = 0x08,
        GetCommEventCounter = 0x0B,
        GetCommEventLog = 0x0C,
        WriteMultipleCoils = 0x0F,
        WriteMultipleRegisters = 0x10,
        ReportServerId = 0x11,
        ReadFileRecord = 0x14,
        WriteFileRecord = 0x15,
        MaskWriteRegister = 0x16,
        ReadWriteMultipleRegisters = 0x17,
        ReadFifoQueue = 0x18,
        EncapsulatedInterfaceTransport = 0x2B,
        // The devices' own functions.
        ReadBlock = 0x45,
        WriteBlock = 0x47,
        ModeSwitch = 0x4F,
        FileFunction = 0x64,
        // Above the code byte: a PDU that must never be sent (see isValid()).
        UndefinedFunctionCode = 0x100,
    };

    // Any other PDU is limited to this many data bytes; 0x15 and 0x64 are not.
    static constexpr int MaximumDataSize = 252;

    QModbusPdu() = default;
    QModbusPdu(FunctionCode code, const QByteArray &newData) : m_code(code), m_data(newData) { }
    template<typename... Args>
    explicit QModbusPdu(FunctionCode code, Args... fields) : m_code(code)
    {
        encodeData(fields...);
    }
    QModbusPdu(const QModbusPdu &) = default;
    QModbusPdu &operator=(const QModbusPdu &) = default;
    virtual ~QModbusPdu() = default;

    bool isValid() const;
    bool isException() const { return m_code & ExceptionByte; }
    // The exception code of an exception PDU, 0 for any other.
    ExceptionCode exceptionCode() const;

    FunctionCode functionCode() const { return FunctionCode(m_code & 0x7F); }
    virtual void setFunctionCode(FunctionCode code) { m_code = code; }

    QByteArray data() const { return m_data; }
    void setData(const QByteArray &newData) { m_data = newData; }
    int dataSize() const { return int(m_data.size()); }
    int size() const { return int(m_data.size()) + 1; }

    // Packs the fields into the data: quint8 as one byte, quint16 high byte first,
    // a byte array as its bytes, a list of quint16 as two bytes each.
    template<typename... Args>
    void encodeData(Args... fields)
    {
        // Sized once and written in place: a request is built for every exchange.
        const qsizetype size = (fieldSize(fields) + ... + 0);
        if (size == 0) {
            m_data.clear();
            return;
        }
        m_data.resize(size);
        char *out = m_data.data();
        (putField(out, fields), ...);
    }

    // Unpacks the data into the fields in the same way; a byte array or a list
    // takes the rest of the data.
    template<typename... Args>
    void decodeData(Args... fields) const
    {
        int pos = 0;
        (takeField(m_data, pos, fields), ...);
    }

    // The byte that goes on the wire: the code with the exception bit.
    quint8 codeByte() const { return quint8(m_code & 0xFF); }

    // A PDU read from a frame or a stream keeps a marker above its code byte when
    // the device flagged it as an exception, so it never counts as valid to send.
    void setReceivedCode(quint8 codeByte);

protected:
    int storedCode() const { return m_code; }

private:
    static constexpr int ExceptionByte = 0x80;

    template<typename T>
    static qsizetype fieldSize(const T &value)
    {
        if constexpr (std::is_same_v<T, quint8>) {
            return 1;
        } else if constexpr (std::is_same_v<T, quint16>) {
            return 2;
        } else if constexpr (std::is_same_v<T, QByteArray>) {
            return value.size();
        } else {
            static_assert(std::is_same_v<T, QList<quint16>>,
                          "fields are quint8, quint16, QByteArray or QList<quint16>");
            return 2 * value.size();
        }
    }

    template<typename T>
    static void putField(char *&out, const T &value)
    {
        if constexpr (std::is_same_v<T, quint8>) {
            *out++ = char(value);
        } else if constexpr (std::is_same_v<T, quint16>) {
            *out++ = char(value >> 8);
            *out++ = char(value & 0xFF);
        } else if constexpr (std::is_same_v<T, QByteArray>) {
            if (!value.isEmpty())
                memcpy(out, value.constData(), size_t(value.size()));
            out += value.size();
        } else {
            for (quint16 word : value)
                putField(out, word);
        }
    }

    template<typename T>
    static void takeField(const QByteArray &in, int &pos, T *out)
    {
        const auto byteAt = [&in](int i) { return quint8(in.at(i)); };
        if constexpr (std::is_same_v<T, quint8>) {
            *out = pos < in.size() ? byteAt(pos) : 0;
            ++pos;
        } else if constexpr (std::is_same_v<T, quint16>) {
            *out = pos + 1 < in.size() ? quint16(byteAt(pos) << 8 | byteAt(pos + 1)) : 0;
            pos += 2;
        } else if constexpr (std::is_same_v<T, QByteArray>) {
            *out = pos < in.size() ? in.mid(pos) : QByteArray();
            pos = int(in.size());
        } else {
            static_assert(std::is_same_v<T, QList<quint16>>,
                          "fields are quint8, quint16, QByteArray or QList<quint16>");
            out->clear();
            while (pos + 1 < in.size()) {
                out->append(quint16(byteAt(pos) << 8 | byteAt(pos + 1)));
                pos += 2;
            }
            pos = int(in.size());
        }
    }

    int m_code = Invalid;
    QByteArray m_data;

    friend QDataStream &operator<<(QDataStream &stream, const QModbusPdu &pdu);
};

// The code byte, with the exception bit, followed by the data.
QDataStream &operator<<(QDataStream &stream, const QModbusPdu &pdu);
// "0x", the code byte and the data in hexadecimal, without separators.
QDebug operator<<(QDebug debug, const QModbusPdu &pdu);

Q_DECLARE_METATYPE(QModbusPdu::FunctionCode)
Q_DECLARE_METATYPE(QModbusPdu::ExceptionCode)
