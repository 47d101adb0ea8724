/*
 * Turns the failure of a serial port into a sentence for the user in three steps. The state of the
 * port is gathered first, then combined with the kind of error into one trouble, and last the
 * trouble is put into words that end with what to do next. Nothing is kept between the calls, so
 * the facts describe the moment they were asked for and are best taken right after the failure.
 */
#include "portfailure.h"

#include "heldports.h"

#include <QCoreApplication>
#include <QFile>
#include <QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PortFailure {

QString location(const QString &port)
{
#ifdef Q_OS_UNIX
    return port.startsWith(QLatin1Char('/')) ? port : QStringLiteral("/dev/") + port;
#else
    return port;
#endif
}

// A stat that fails for whatever reason counts as a missing port, and the early return leaves the
// group empty. Elsewhere than on Unix the system's port list decides, compared without case, and
// accessible keeps its default of true, so a missing right is not seen here.
Facts facts(const QString &port)
{
    Facts found;
    found.heldHere = HeldPorts::heldHere(port);
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(location(port));
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        found.exists = false;
        found.accessible = false;
        return found;
    }
    found.accessible = ::access(path.constData(), R_OK | W_OK) == 0;
    // A group id without an entry gives null. The group then stays empty, and text() falls back to
    // the advice that names no group.
    if (const struct group *owner = ::getgrgid(st.st_gid))
        found.group = QString::fromLocal8Bit(owner->gr_name);
#else
    found.exists = false;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (info.portName().compare(port, Qt::CaseInsensitive) == 0)
            found.exists = true;
    }
#endif
    return found;
}

// The order decides: absence is checked before rights, and rights before the lock. A
// PermissionError on a port that exists and is accessible can then only mean a holder, and
// heldHere tells which one.
Trouble ofOpen(QSerialPort::SerialPortError kind, const Facts &facts)
{
    if (!facts.exists || kind == QSerialPort::DeviceNotFoundError)
        return Trouble::Gone;
    if (!facts.accessible)
        return Trouble::Denied;
    // Allowed, and still refused: a lock or an exclusive open of another program (on
    // Windows, a port another program holds is "access denied").
    if (kind == QSerialPort::PermissionError)
        return facts.heldHere ? Trouble::InUseHere : Trouble::InUse;
    return Trouble::Other;
}

Trouble ofUse(const Facts &facts)
{
    return facts.exists ? Trouble::Broken : Trouble::Gone;
}

QString text(Trouble trouble, const QString &port, const QString &group, Retry retry)
{
    // Free functions have no tr() of their own, so the translation context is named here.
    const auto tr = [](const char *source) { return QCoreApplication::translate("PortFailure", source); };
    const bool search = retry == Retry::Search;
    switch (trouble) {
    case Trouble::InUse:
        return (search ? tr("Порт %1 занят другой программой или другой копией конфигуратора: закройте её и повторите "
                            "поиск.")
                       : tr("Порт %1 занят другой программой или другой копией конфигуратора: закройте её и запустите "
                            "загрузку снова."))
                .arg(port);
    case Trouble::InUseHere:
        return (search ? tr("Порт %1 занят этой копией конфигуратора: его ещё держит её собственный обмен с "
                            "устройством. Повторите поиск через несколько секунд; если порт так и не освободится, "
                            "перезапустите конфигуратор.")
                       : tr("Порт %1 занят этой копией конфигуратора: его ещё держит её собственный обмен с "
                            "устройством. Запустите загрузку снова через несколько секунд; если порт так и не "
                            "освободится, перезапустите конфигуратор."))
                .arg(port);
    case Trouble::Gone:
        return (search ? tr("Порта %1 нет в системе: адаптер отключён или порт удалён. Подключите адаптер и повторите "
                            "поиск.")
                       : tr("Порта %1 нет в системе: адаптер отключён или порт удалён. Подключите адаптер и запустите "
                            "загрузку снова."))
                .arg(port);
    case Trouble::Denied:
        // Both values go into one arg() call, which fills %1 and both places of %2 in a single
        // pass.
        if (!group.isEmpty())
            return tr("Нет прав на порт %1: добавьте пользователя в группу %2 (sudo usermod -aG %2 $USER) и войдите "
                      "в систему заново.")
                    .arg(port, group);
        return (search ? tr("Нет прав на порт %1: откройте его права пользователю и повторите поиск.")
                       : tr("Нет прав на порт %1: откройте его права пользователю и запустите загрузку снова."))
                .arg(port);
    case Trouble::Broken:
        return tr("Порт %1 перестал работать: адаптер неисправен или был отключён на время.").arg(port);
    case Trouble::Other:
        break;
    }
    return (search ? tr("Порт %1 не открывается: проверьте адаптер и повторите поиск.")
                   : tr("Порт %1 не открывается: проверьте адаптер и запустите загрузку снова."))
            .arg(port);
}

} // namespace PortFailure
