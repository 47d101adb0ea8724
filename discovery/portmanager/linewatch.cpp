#include "linewatch.h"

#include "qmodbuscrc.h"
#include "qmodbusresponse.h"
#include "qmodbusrtuserialclient.h"

#include <QHash>
#include <QSet>

LineWatch::LineWatch(QModbusRtuSerialClient *client, int pauseMs, QObject *parent)
    : QObject(parent), m_pauseMs(qMax(1, pauseMs))
{
    connect(client, &QModbusRtuSerialClient::bytesReceived, this, [this](const QByteArray &bytes) {
        if (m_bursts.isEmpty() || !m_lastByte.isValid() || m_lastByte.elapsed() >= m_pauseMs)
            m_bursts.append(QByteArray());
        m_bursts.last() += bytes;
        m_lastByte.start();
    });
}

namespace {
// The length of a whole frame at the start of `bytes` by the answer's size rules, or -1
// while it cannot be told.
int frameLength(const QByteArray &bytes)
{
    if (bytes.size() < 3)
        return -1;
    QModbusResponse tentative;
    tentative.setReceivedCode(quint8(bytes.at(1)));
    tentative.setData(bytes.mid(2, bytes.size() - 4));
    const int size = QModbusResponse::calculateDataSize(tentative);
    return size < 0 ? -1 : size + 4;
}

bool crcHolds(const QByteArray &frame)
{
    const quint16 received = quint16(quint8(frame.at(frame.size() - 2)) | quint8(frame.at(frame.size() - 1)) << 8);
    return qModbusCrc16(frame.constData(), frame.size() - 2) == received;
}
} // namespace

LineWatch::Verdict LineWatch::judge(const QList<QByteArray> &bursts, quint8 address, const QList<quint8> &functions,
                                    int longestAnswer)
{
    Verdict verdict;
    QHash<quint8, QSet<QByteArray>> answers;
    for (const QByteArray &burst : bursts) {
        int damagedRun = 0;
        auto endDamage = [&] {
            if (damagedRun > 0) {
                verdict.damaged = true;
                if (damagedRun > longestAnswer)
                    verdict.overlapped = true;
            }
            damagedRun = 0;
        };
        int at = 0;
        while (at < burst.size()) {
            const QByteArray rest = burst.mid(at);
            const int length = frameLength(rest);
            if (length > 0 && length <= rest.size() && crcHolds(rest.left(length))) {
                endDamage();
                const quint8 code = quint8(rest.at(1)) & 0x7F;
                if (quint8(rest.at(0)) == address && functions.contains(code))
                    answers[code].insert(rest.left(length));
                at += length;
                continue;
            }
            // An answer of its own, whole but for its checksum, that ends the burst or is
            // followed by another frame's head: one damaged answer. A machine that reads late
            // takes the answers to two sends in one read.
            if (length > 0 && length <= rest.size() && quint8(rest.at(0)) == address
                && functions.contains(quint8(rest.at(1)) & 0x7F)
                && (length == rest.size() || (quint8(rest.at(length)) == address && frameLength(rest.mid(length)) > 0))) {
                endDamage();
                verdict.damaged = true;
                at += length;
                continue;
            }
            ++damagedRun;
            ++at;
        }
        endDamage();
    }
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        if (it.value().size() > 1)
            verdict.collision = true;
    }
    return verdict;
}
