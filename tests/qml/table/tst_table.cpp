#include "devicesuitesetup.h"

#include "httppeer.h"
#include "processstatus.h"
#include "scriptguard.h"
#include "scriptnetwork.h"

#include "customization.h"
#include "datasource.h"
#include "device.h"
#include "ip4validator.h"
#include "loadproject.h"
#include "modbuslink.h"
#include "personalization.h"
#include "qmlfileio.h"
#include "registerrecorder.h"
#include "serialportmng.h"
#include "simdevice.h"
#include "tcpportmng.h"
#include "urlrecorder.h"
#include "wifiservice.h"

#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>
#include <QtQuickTest/quicktest.h>

#include <zlib.h>

namespace {

// The bounds of a description's script and loads, as the misbehaving descriptions need them
// (context property GUARD), and the program's peak memory.
class ScriptGuardProbe : public QObject
{
    Q_OBJECT
    // Milliseconds a script may run; -1 restores the program's own.
    Q_PROPERTY(int limit READ limit WRITE setLimit)
    // MiB the memory may grow while script runs; -1 restores the program's own.
    Q_PROPERTY(int memoryLimit READ memoryLimit WRITE setMemoryLimit)
    // Milliseconds a page's load may take; -1 restores the program's own.
    Q_PROPERTY(int loadTimeLimit READ loadTimeLimit WRITE setLoadTimeLimit)
public:
    explicit ScriptGuardProbe(QQmlEngine *engine) : QObject(engine), m_engine(engine) { }

    int limit() const { return ScriptGuard::limit(); }
    void setLimit(int ms) { ScriptGuard::setLimit(ms); }
    int memoryLimit() const { return int(ScriptGuard::memoryLimit() >> 20); }
    void setMemoryLimit(int mib) { ScriptGuard::setMemoryLimit(mib < 0 ? -1 : qint64(mib) << 20); }
    int loadTimeLimit() const { return ScriptNetworkFactory::timeLimit(); }
    void setLoadTimeLimit(int ms) { ScriptNetworkFactory::setTimeLimit(ms); }

    // The runs of descriptions the engine's guard stopped.
    Q_INVOKABLE int stops() const { return ScriptGuard::of(m_engine)->stops(); }
    // The runs of descriptions that wait now, held back.
    Q_INVOKABLE int waiting() const { return ScriptGuard::of(m_engine)->waiting(); }
    // Runs the events for `ms` as the program's own loop does, sleeping while there are none
    // (the test's wait() naps between its looks at the events, outside the loop).
    Q_INVOKABLE void idle(int ms) const
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The same, with a timer of 5 ms standing for the user's presses: the most processor time
    // the thread spent between two of its turns, in milliseconds.
    Q_INVOKABLE double idleLongestTurn(int ms) const
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        QTimer presses;
        presses.setInterval(5);
        double last = threadCpuMs();
        double longest = 0;
        QObject::connect(&presses, &QTimer::timeout, &loop, [&] {
            const double now = threadCpuMs();
            longest = std::max(longest, now - last);
            last = now;
        });
        presses.start();
        loop.exec();
        return longest;
    }

    // The GUI thread's processor time in milliseconds, for a description's honest work.
    Q_INVOKABLE double cpuMs() const { return threadCpuMs(); }
    // A steady clock in milliseconds, for honest work that waits on the clock.
    Q_INVOKABLE double clockMs() const { return steadyMs(); }
    // What a description's callbacks tell the test.
    Q_INVOKABLE void note(const QString &text) { m_notes.append(text); }
    Q_INVOKABLE QStringList notes() const { return m_notes; }
    Q_INVOKABLE void clearNotes() { m_notes.clear(); }
    // The elements of the big plain screen: 2000, or QUORVEL_GUARD_SCREEN's.
    Q_INVOKABLE int screenElements() const
    {
        const int wanted = qEnvironmentVariableIntValue("QUORVEL_GUARD_SCREEN");
        return wanted > 0 ? wanted : 2000;
    }

    // From now on peakGrowth() tells how far the resident memory went above what it is now.
    Q_INVOKABLE void resetPeak()
    {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
        m_base = processStatusKiB("VmRSS:");
    }
    // In MiB.
    Q_INVOKABLE double peakGrowth() const { return double(processStatusKiB("VmHWM:") - m_base) / 1024.0; }

    // An SVG picture of mib MiB, mostly one comment, packed with gzip, in Base64.
    Q_INVOKABLE QString svgzBase64(int mib)
    {
        QString &text = m_svgz[mib];
        if (text.isEmpty())
            text = packSvg(mib);
        return text;
    }

private:
    static QString packSvg(int mib)
    {
        z_stream stream = {};
        if (deflateInit2(&stream, 9, Z_DEFLATED, MAX_WBITS + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return QString();
        QByteArray packed;
        QByteArray out(1 << 16, Qt::Uninitialized);
        const auto pack = [&](const QByteArray &in, int flush) {
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
            stream.avail_in = uInt(in.size());
            do {
                stream.next_out = reinterpret_cast<Bytef *>(out.data());
                stream.avail_out = uInt(out.size());
                deflate(&stream, flush);
                packed.append(out.constData(), out.size() - int(stream.avail_out));
            } while (stream.avail_out == 0);
        };
        pack(QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'><!--"), Z_NO_FLUSH);
        const QByteArray filler(1 << 20, 'A');
        for (int i = 0; i < mib; ++i)
            pack(filler, Z_NO_FLUSH);
        pack(QByteArrayLiteral("--><rect width='40' height='40' fill='red'/></svg>"), Z_FINISH);
        deflateEnd(&stream);
        return QString::fromLatin1(packed.toBase64());
    }


    QQmlEngine *m_engine;
    QStringList m_notes;
    qint64 m_base = 0;
    QHash<int, QString> m_svgz;
};

// Every service start-up publishes, so that the main window can host the pages too.
class TableSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        useOwnSettings(QStringLiteral("tst_table"));

        auto *data = new DataSource(engine);
        auto *recorder = new RegisterRecorder(engine);
        auto *link = new ModbusLink(data, recorder, engine);
        link->useRecorder();
        publishInfo(engine);
        auto *person = new Personalization(engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("SPMNG"), new SerialPortMng(engine));
        context->setContextProperty(QStringLiteral("TCPMNG"), new TCPPortMng(engine));
        context->setContextProperty(QStringLiteral("PERSON"), person);
        context->setContextProperty(QStringLiteral("LOADER"), new LoadProject(person, engine));
        context->setContextProperty(QStringLiteral("DATA"), data);
        context->setContextProperty(QStringLiteral("FILEIO"), new QMLFileIo(engine));
        context->setContextProperty(QStringLiteral("IPValidator"), new IP4Validator(engine));
        auto *device = new Device(QString(), engine);
        // A failed write's read back is asked again soon: the cases do not wait out the pause.
        device->hmiWrites()->setRetryInterval(250);
        context->setContextProperty(QStringLiteral("DEVICE"), device);
        context->setContextProperty(QStringLiteral("CUSTOMIZATION"), new Customization(engine));
        context->setContextProperty(QStringLiteral("RECORDER"), recorder);
        context->setContextProperty(QStringLiteral("LINK"), link);
        context->setContextProperty(QStringLiteral("TOOLS"), new DeviceSuiteTools(engine, engine));
        context->setContextProperty(QStringLiteral("WF"), new WiFiService(engine));
        // What reaches the desktop, and the descriptions a device could send.
        context->setContextProperty(QStringLiteral("URLS"), new UrlRecorder(engine));
        context->setContextProperty(QStringLiteral("duiFixtures"), QStringLiteral(DUI_FIXTURES_DIR));
        // Misbehaving descriptions: their bounds, and a server of endless and packed bodies.
        context->setContextProperty(QStringLiteral("GUARD"), new ScriptGuardProbe(engine));
        context->setContextProperty(QStringLiteral("HTTPPEER"), new HttpPeer(engine));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(table, TableSetup)

#include "tst_table.moc"
