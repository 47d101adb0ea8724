#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

class QModbusRtuSerialClient;

// What came on a serial line while a device was being identified: every byte the client
// read, in bursts split by the pauses between frames. Two devices at one address both
// answer one request; the client takes the first answer and drops the second, so only
// the line itself shows them.
class LineWatch : public QObject
{
    Q_OBJECT
public:
    LineWatch(QModbusRtuSerialClient *client, int pauseMs, QObject *parent = nullptr);

    // Bytes with no pause of pauseMs or more between them.
    QList<QByteArray> bursts() const { return m_bursts; }

    // What the bursts tell of the answers from `address` to the functions asked.
    struct Verdict
    {
        bool collision = false;  // one request got two different complete answers
        bool overlapped = false; // damaged bytes longer than any one answer: answers on top of each other
        bool damaged = false;    // bytes that are no frame at all (a wrong checksum)
    };
    // `longestAnswer` is the longest whole answer (address to CRC) of any function asked.
    static Verdict judge(const QList<QByteArray> &bursts, quint8 address, const QList<quint8> &functions,
                         int longestAnswer);
    Verdict judge(quint8 address, const QList<quint8> &functions, int longestAnswer) const
    {
        return judge(m_bursts, address, functions, longestAnswer);
    }

private:
    QList<QByteArray> m_bursts;
    QElapsedTimer m_lastByte;
    int m_pauseMs;
};
