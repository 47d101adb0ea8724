// The login of paired network controllers and the personalization answer: the steps the
// step machine runs before it touches the program.
#include "loadprojectctrl.h"

#include "authorizationhash.h"
#include "loadproject.h"
#include "personalization.h"
#include "personalizationhandshake.h"
#include "qmodbusreply.h"
#include "qmodbusrequest.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QtEndian>

namespace {

// Gives the eight bytes low byte first whatever the byte order of the host, so 0x0102 becomes 02
// 01 and six zero bytes. The digest and the key write both rely on this fixed layout.
QByteArray littleEndian64(quint64 value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

// Logs in with two chained requests: the first fetches a challenge, the second sends the hash of
// password and challenge. The step machine moves on from the second reply alone, once it is free
// of errors; the other paths end in reportError() or fail().
void LoadProjectCtrl::requestAuthorization()
{
    // The password is kept in 64 bits so that -1 can mean "no entry" while the whole unsigned
    // 32-bit range stays usable: 4294967295 is still positive here and is narrowed to quint32 for
    // the hash.
    const qint64 password =
            QSettings().value(QStringLiteral("Authorization/") + m_uid + QLatin1Char('t'), -1).toLongLong();
    if (password < 0) {
        reportError({ { QStringLiteral("errorDetail"), tr("Требуется сопряжение контроллера.") } });
        return;
    }
    reportMessage(tr("Запрос авторизации..."));
    send(QModbusRequest(QModbusPdu::FunctionCode(0x45), QByteArray::fromHex("00380002")),
         [this, password](QModbusReply *reply) {
             const QByteArray data = reply->rawResult().data();
             if (reply->error() != QModbusDevice::NoError || data.size() != 5) {
                 fail(reply, { { QStringLiteral("error"), int(reply->error()) },
                               { QStringLiteral("errorDetail"),
                                 tr("Ошибка запроса авторизации. %1").arg(reply->errorString()) } });
                 return;
             }
             // The size check above guarantees one leading byte and four challenge bytes. Bytes 78
             // 56 34 12 after the first read as 0x12345678.
             const quint32 challenge = qFromLittleEndian<quint32>(data.constData() + 1);
             const QByteArray answer = QByteArray(1, char(0x40))
                     + authorizationHash(quint32(password), challenge, QStringLiteral("admin"));
             send(QModbusRequest(QModbusPdu::FunctionCode(0x64), answer), [this](QModbusReply *reply) {
                 if (reply->error() != QModbusDevice::NoError) {
                     fail(reply, { { QStringLiteral("error"), int(reply->error()) },
                                   { QStringLiteral("errorDetail"),
                                     tr("Ошибка запроса авторизации. %1").arg(reply->errorString()) } });
                     return;
                 }
                 m_loggedIn = true;
                 nextStep();
             });
         });
}

// Three ways lead on from the reply: a failed read or key number 0 goes straight to lock(), a key
// number found in the container goes through unlock() first, and an unknown one ends the run with
// an error.
void LoadProjectCtrl::checkPersonalization()
{
    reportMessage(tr("Проверка персонализации..."));
    send(QModbusRequest(QModbusPdu::FunctionCode(0x45), QByteArray::fromHex("00800006")), [this](QModbusReply *reply) {
        const QByteArray data = reply->rawResult().data();
        // A controller that cannot answer the read needs no answer either.
        if (reply->error() != QModbusDevice::NoError || data.size() != 13) {
            lock();
            return;
        }
        // The 13 bytes split into one leading byte, the nonce at 1 to 4 and the key number at 5 to
        // 12.
        const QByteArray nonce = data.mid(1, 4);
        const QByteArray keyIdBytes = data.mid(5, 8);
        const quint64 keyId = qFromLittleEndian<quint64>(keyIdBytes.constData());
        if (keyId == 0) {
            lock();
            return;
        }
        // Without a service or its personalization the map stays empty, so a controller that names
        // a key is refused below just as when the key is not installed.
        Personalization *person = service() ? service()->personalization() : nullptr;
        const QMap<quint64, quint64> keys = person ? person->getLockKeys() : QMap<quint64, quint64>();
        if (!keys.contains(keyId)) {
            reportError({ { QStringLiteral("error"), 8 },
                          { QStringLiteral("errorDetail"),
                            tr("Загрузка проекта невозможна, отсутствует ключ персонализации.") } });
            return;
        }
        // The order of the four parts is part of the answer: key number as received, nonce,
        // handshake constant, key. Hashing them in another order gives a different digest.
        QCryptographicHash hash(QCryptographicHash::Md5);
        hash.addData(keyIdBytes);
        hash.addData(nonce);
        hash.addData(QByteArray(PersonalizationHandshake, sizeof(PersonalizationHandshake)));
        hash.addData(littleEndian64(keys.value(keyId)));
        unlock(hash.result());
    });
}

// Sends the 16-byte MD5 digest behind a five-byte header, 21 data bytes in all. Success leads to
// lock(), so the keys are written after the device has taken the answer.
void LoadProjectCtrl::unlock(const QByteArray &digest)
{
    reportMessage(tr("Персонализация..."));
    send(QModbusRequest(QModbusPdu::FunctionCode(0x47), QByteArray::fromHex("008a000810") + digest),
         [this](QModbusReply *reply) {
             if (reply->error() != QModbusDevice::NoError) {
                 fail(reply, { { QStringLiteral("error"), 8 },
                               { QStringLiteral("errorDetail"), tr("Ошибка разблокировки устройства") } });
                 return;
             }
             lock();
         });
}

// Writes the key flagged for locking into the device, then goes on to checkDevice(). With no
// service, or with locking switched off there, the write is skipped and the check follows
// directly.
void LoadProjectCtrl::lock()
{
    if (!service() || !service()->lock()) {
        checkDevice();
        return;
    }
    QString name;
    Personalization *person = service()->personalization();
    // Passing a name selects the overload that returns the single flagged key; the one without
    // arguments returns the whole map. With no flagged key the pair is 0, 0, and sixteen zero
    // bytes are still sent.
    const QPair<quint64, quint64> key = person ? person->getLockKeys(name) : QPair<quint64, quint64>(0, 0);
    const QByteArray data = QByteArray::fromHex("0082000810") + littleEndian64(key.first) + littleEndian64(key.second);
    send(QModbusRequest(QModbusPdu::FunctionCode(0x47), data), [this](QModbusReply *reply) {
        if (reply->error() != QModbusDevice::NoError) {
            fail(reply, { { QStringLiteral("error"), 8 },
                          { QStringLiteral("errorDetail"), tr("Ошибка блокировки устройства") } });
            return;
        }
        checkDevice();
    });
}
