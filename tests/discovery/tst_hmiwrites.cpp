#include "datasource.h"
#include "device.h"
#include "hmiwrites.h"
#include "modbustransport.h"
#include "qmodbusresponse.h"
#include "simdevice.h"
#include "variable.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// The writes of the HMI's elements over the real Modbus link to the simulated device on a
// pty: what the variable shows after a write the device refused, lost or never answered,
// and what a stop does to a write on its way.
class tst_HmiWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void writtenWrite();
    void valueTheVariableCannotHoldIsNotSent_data();
    void valueTheVariableCannotHoldIsNotSent();
    void failedWriteShowsTheDevicesValue_data();
    void failedWriteShowsTheDevicesValue();
    void silentDeviceIsReadBackOnceItAnswers();
    void laterWriteDecides();
    void cutWriteGoesOutAgain();
    void cutWriteWithItsVariableGoneIsTold();
    void unsendableWritesEndAtOnce_data();
    void unsendableWritesEndAtOnce();
    void othersWritesAreLeftToTheirWriter();
    void sourceClearedAfterTheWrites_data();
    void sourceClearedAfterTheWrites();
    void writesThatTakeTooLongAreGivenUp();
    void patienceIsTheLinksOwnLimit();
    void sourceTakenMeanwhileIsLeftAlone();

private:
    QJsonObject variable(const QString &name, int registerAddress, int period = 0,
                         const QString &type = QStringLiteral("ushort")) const;
    // The variables given, m1 at register 20 read from the device (42), over a link that
    // gives an answer up after `timeoutMs`.
    void open(const QJsonArray &variables, int timeoutMs = 150);
    bool setUnits(const QJsonArray &units);
    // Lets an answer the device still holds back go by, so that it reaches no later case.
    void drain() { QTest::qWait(400); }
    QStringList frames();

    SimDevice m_device;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<Device> m_hmi;
    std::unique_ptr<QSignalSpy> m_failures;
};

void tst_HmiWrites::initTestCase()
{
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
    QVERIFY2(m_device.startPty(), qPrintable(m_device.errorString()));
}

void tst_HmiWrites::init()
{
    QVERIFY(m_device.clear());
    QVERIFY(setUnits({ 1 }));
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 20, { 42, 7 }));
    m_source = std::make_unique<DataSource>();
    m_hmi = std::make_unique<Device>();
    m_hmi->setDataSource(m_source.get());
    m_hmi->hmiWrites()->setRetryInterval(100);
    m_failures = std::make_unique<QSignalSpy>(m_hmi.get(), &Device::hmiWriteFailed);
}

void tst_HmiWrites::cleanup()
{
    m_failures.reset();
    m_hmi.reset();
    m_source.reset();
}

QJsonObject tst_HmiWrites::variable(const QString &name, int registerAddress, int period, const QString &type) const
{
    QJsonObject modbus { { QStringLiteral("register"), registerAddress }, { QStringLiteral("address"), 1 } };
    if (period > 0)
        modbus.insert(QStringLiteral("period"), period);
    return { { QStringLiteral("name"), name },
             { QStringLiteral("type"), type },
             { QStringLiteral("source"), QJsonObject { { QStringLiteral("modbus"), modbus } } } };
}

void tst_HmiWrites::open(const QJsonArray &variables, int timeoutMs)
{
    QVERIFY(m_source->loadFromObj({ { QStringLiteral("data"), variables.toVariantList() } }));
    auto *link = qobject_cast<ModbusTransport *>(m_source->transport(QStringLiteral("modbus")));
    QVERIFY(link);
    link->setPort(m_device.ptyPath());
    link->setLinkTiming(timeoutMs, 300, 0);
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    m_source->syncFrom(QStringLiteral("modbus"), QStringLiteral("m1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_source->variable(QStringLiteral("m1"))->value().toInt(), 42, 5000);
    QVERIFY(m_device.clear());
}

bool tst_HmiWrites::setUnits(const QJsonArray &units)
{
    return m_device.command({ { QStringLiteral("cmd"), QStringLiteral("units") }, { QStringLiteral("units"), units } })
            .value(QStringLiteral("ok"))
            .toBool();
}

QStringList tst_HmiWrites::frames()
{
    QStringList list;
    for (const QByteArray &adu : m_device.requests())
        list.append(QString::fromLatin1(adu.chopped(2).toHex()));
    return list;
}

void tst_HmiWrites::writtenWrite()
{
    open({ variable(QStringLiteral("m1"), 20) });
    QSignalSpy counts(m_hmi.get(), &Device::hmiWritesInFlightChanged);
    QVERIFY(m_hmi->writeHmiVariable(QStringLiteral("m1"), 60, QStringLiteral("Уставка")));
    QCOMPARE(m_hmi->hmiWritesInFlight(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_hmi->hmiWritesInFlight(), 0, 5000);
    QCOMPARE(m_device.table(QStringLiteral("holding"), 20, 1), QList<int> { 60 });
    QCOMPARE(m_source->variable(QStringLiteral("m1"))->value().toInt(), 60);
    QCOMPARE(frames(), QStringList { QStringLiteral("01060014003c") });
    QCOMPARE(m_failures->count(), 0);
    QVERIFY(!m_hmi->writeHmiVariable(QStringLiteral("missing"), 1));
    QCOMPARE(m_hmi->hmiWritesInFlight(), 0);
}

// A value the variable cannot hold would go out as its old value (the device holding 50
// while the program knew 42 would get 42): refused, with the reason, and nothing sent.
void tst_HmiWrites::valueTheVariableCannotHoldIsNotSent_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("period");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("ushort 70000") << "ushort" << 0 << QVariant(70000.0)
                                  << "70000 не помещается в тип ushort: допустимо от 0 до 65535";
    QTest::newRow("ushort 1e9, polled") << "ushort" << 100 << QVariant(1e9)
                                        << "1000000000 не помещается в тип ushort: допустимо от 0 до 65535";
    QTest::newRow("ushort -1") << "ushort" << 0 << QVariant(-1)
                               << "-1 не помещается в тип ushort: допустимо от 0 до 65535";
    QTest::newRow("uchar 300") << "uchar" << 0 << QVariant(300)
                               << "300 не помещается в тип uchar: допустимо от 0 до 255";
    QTest::newRow("short 40000") << "short" << 0 << QVariant(40000)
                                 << "40000 не помещается в тип short: допустимо от -32768 до 32767";
    QTest::newRow("ushort text") << "ushort" << 0 << QVariant(QStringLiteral("abc"))
                                 << "«abc» не переводится в тип ushort";
}

void tst_HmiWrites::valueTheVariableCannotHoldIsNotSent()
{
    QFETCH(QString, type);
    QFETCH(int, period);
    QFETCH(QVariant, value);
    QFETCH(QString, reason);
    open({ variable(QStringLiteral("m1"), 20, period, type) });
    QVERIFY(!m_hmi->writeHmiVariable(QStringLiteral("m1"), value, QStringLiteral("Уставка")));
    QCOMPARE(m_hmi->hmiWritesInFlight(), 0);
    QCOMPARE(m_failures->count(), 1);
    QCOMPARE(m_failures->at(0), (QVariantList { QStringLiteral("m1"), QStringLiteral("Уставка"), reason, false }));
    QCOMPARE(m_source->variable(QStringLiteral("m1"))->value().toInt(), 42);
    // Nothing written, not even the old value: a polled variable is only read.
    QTest::qWait(300);
    for (const QString &frame : frames())
        QVERIFY2(frame.mid(2, 2) == QLatin1String("03"), qPrintable(frame));
}

// A write the device refuses, or whose answer is lost: the user is told, and the variable
// shows what the device holds, read back (by the link itself while it polls).
void tst_HmiWrites::failedWriteShowsTheDevicesValue_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("holds");
    // Told as sent with no word of the device, not as not written.
    QTest::addColumn<bool>("unconfirmed");

    const QJsonObject refusal { { "kind", "exception" }, { "code", 3 }, { "function", 6 } };
    // The device takes the value; its answer is lost.
    const QJsonObject silence { { "kind", "silence" }, { "function", 6 } };
    QTest::newRow("refused, read once") << 0 << refusal << QStringLiteral("Modbus Exception Response.3") << 42 << false;
    QTest::newRow("refused, polled") << 100 << refusal << QStringLiteral("Modbus Exception Response.3") << 42 << false;
    QTest::newRow("answer lost, read once") << 0 << silence << QStringLiteral("Request timeout.") << 60 << true;
    QTest::newRow("answer lost, polled") << 100 << silence << QStringLiteral("Request timeout.") << 60 << true;
}

void tst_HmiWrites::failedWriteShowsTheDevicesValue()
{
    QFETCH(int, period);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, error);
    QFETCH(int, holds);
    QFETCH(bool, unconfirmed);

    open({ variable(QStringLiteral("m1"), 20, period) });
    Variable *m1 = m_source->variable(QStringLiteral("m1"));
    QVERIFY(m_device.fault(fault));
    QVERIFY(m_hmi->writeHmiVariable(QStringLiteral("m1"), 60, QStringLiteral("Уставка")));
    QCOMPARE(m1->value().toInt(), 60);

    QTRY_COMPARE_WITH_TIMEOUT(m_failures->count(), 1, 5000);
    QCOMPARE(m_failures->at(0).at(0).toString(), QStringLiteral("m1"));
    QCOMPARE(m_failures->at(0).at(1).toString(), QStringLiteral("Уставка"));
    QCOMPARE(m_failures->at(0).at(2).toString(), error);
    QCOMPARE(m_failures->at(0).at(3).toBool(), unconfirmed);
    QCOMPARE(m_hmi->hmiWritesInFlight(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m1->valid(), 5000);
    QCOMPARE(m1->value().toInt(), holds);
    QCOMPARE(m1->error(), 0);
    QCOMPARE(m_device.table(QStringLiteral("holding"), 20, 1), QList<int> { holds });
    const QStringList sent = frames();
    QVERIFY2(sent.indexOf(QStringLiteral("010300140001")) > sent.indexOf(QStringLiteral("01060014003c")),
             qPrintable(sent.join(QLatin1Char(' '))));
    QCOMPARE(m_failures->count(), 1);
}

// The device stops answering: a write fails, the variable shows the value last read, and
// the read back is asked again until the device answers; then the variable shows what the
// device holds by then.
void tst_HmiWrites::silentDeviceIsReadBackOnceItAnswers()
{
    open({ variable(QStringLiteral("m1"), 20) });
    Variable *m1 = m_source->variable(QStringLiteral("m1"));
    QVERIFY(setUnits({}));
    QVERIFY(m_hmi->writeHmiVariable(QStringLiteral("m1"), 55, QStringLiteral("Уставка")));
    QTRY_COMPARE_WITH_TIMEOUT(m_failures->count(), 1, 5000);
    QCOMPARE(m1->value().toInt(), 42);
    QVERIFY(!m1->valid());
    // Asked again and again while it is silent, one read at a time.
    QTRY_VERIFY_WITH_TIMEOUT(frames().count(QStringLiteral("010300140001")) >= 3, 5000);
    QCOMPARE(m1->value().toInt(), 42);

    // Meanwhile someone at the device set another value.
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 20, { 47 }));
    QVERIFY(setUnits({ 1 }));
    QTRY_COMPARE_WITH_TIMEOUT(m1->value().toInt(), 47, 5000);
    QVERIFY(m1->valid());
    // And no more reads once it is read.
    QTest::qWait(300);
    const int reads = int(frames().count(QStringLiteral("010300140001")));
    QTest::qWait(300);
    QCOMPARE(frames().count(QStringLiteral("010300140001")), reads);
    QCOMPARE(m_failures->count(), 1);
    QCOMPARE(m_hmi->hmiWritesInFlight(), 0);
}

// Two writes of one variable on their way: the first refused, the second taken. The
// variable keeps the second value; nothing is read back over it.
void tst_HmiWrites::laterWriteDecides()
{
    open({ variable(QStringLiteral("m1"), 20) });
    Variable *m1 = m_source->variable(QStringLiteral("m1"));
    QVERIFY(m_device.fault({ { "kind", "exception" }, { "code", 3 }, { "function", 6 } }));
    QVERIFY(m_hmi->writeHmiVariable(QStringLiteral("m1"), 60, QStringLiteral("Уставка")));
    QVERIFY(m_hmi->writeHmiVariable(QStringLiteral("m1"), 70, QStringLiteral("Уставка")));
    QCOMPARE(m_hmi->hmiWritesInFlight(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_hmi->hmiWritesInFlight(), 0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_failures->count(), 1, 5000);
    QCOMPARE(m_device.table(QStringLiteral("holding"), 20, 1), QList<int> { 70 });
    QTest::qWait(200);
    QCOMPARE(m1->value().toInt(), 70);
    QVERIFY(m1->valid());
}

// A stop (a holder of the polling, the host's own exchange) cuts a write on its way: it is
// not lost. It goes out again, or the device's answer to it, coming after the stop, answers
// the same write asked anew; it ends as any write.
void tst_HmiWrites::cutWriteGoesOutAgain()
{
    open({ variable(QStringLiteral("m1"), 20) }, 1000);
    QVERIFY(m_device.fault({ { "kind", "delay" }, { "delay_ms", 300 }, { "function", 6 } }));
    QVERIFY(m_hmi->writeHmiVariable(QStringLiteral("m1"), 60, QStringLiteral("Уставка")));
    QTRY_VERIFY_WITH_TIMEOUT(!frames().isEmpty(), 5000);
    m_source->suspend();
    m_source->resume();
    QCOMPARE(m_hmi->hmiWritesInFlight(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_hmi->hmiWritesInFlight(), 0, 5000);
    const qsizetype sent = frames().count(QStringLiteral("01060014003c"));
    QVERIFY2(sent >= 1 && sent <= 2, qPrintable(QString::number(sent)));
    QCOMPARE(m_device.table(QStringLiteral("holding"), 20, 1), QList<int> { 60 });
    QCOMPARE(m_failures->count(), 0);
    drain();
}

// A data source emptied under a write on its way (the page set left): the write cannot go
// out again, and the user is told it was not confirmed.
void tst_HmiWrites::cutWriteWithItsVariableGoneIsTold()
{
    open({ variable(QStringLiteral("m1"), 20) });
    QVERIFY(m_device.fault({ { "kind", "delay" }, { "delay_ms", 300 }, { "function", 6 } }));
    QVERIFY(m_hmi->writeHmiVariable(QStringLiteral("m1"), 60, QStringLiteral("Уставка")));
    m_source->clear();
    QTRY_COMPARE_WITH_TIMEOUT(m_failures->count(), 1, 5000);
    QCOMPARE(m_failures->at(0).at(1).toString(), QStringLiteral("Уставка"));
    QCOMPARE(m_failures->at(0).at(2).toString(), QStringLiteral("запись прервана до ответа устройства"));
    QCOMPARE(m_failures->at(0).at(3).toBool(), true);
    QCOMPARE(m_hmi->hmiWritesInFlight(), 0);
    drain();
}

// A write the link cannot send (a variable of a type nobody knows, one without a Modbus
// source) ends at once, told with the reason, whether the link polls or not: nothing goes
// out, nothing stays on its way, and the variable shows what it showed before.
void tst_HmiWrites::unsendableWritesEndAtOnce_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QJsonObject>("odd");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("field");

    QJsonObject unknown = variable(QStringLiteral("odd"), 21, 0, QStringLiteral("nosuchtype"));
    QJsonObject unlinked { { "name", "odd" }, { "type", "ushort" }, { "value", 9 },
                           { "source", QJsonObject { { "File", QJsonObject() } } } };
    const QString unknownType = QStringLiteral("тип значения неизвестен");
    const QString noRegister = QStringLiteral("значение не связано с регистром устройства");
    QTest::newRow("unknown type, read once, sent as it is") << 0 << unknown << unknownType << false;
    QTest::newRow("unknown type, polled, sent as it is") << 100 << unknown << unknownType << false;
    QTest::newRow("no Modbus source, read once, set in a field") << 0 << unlinked << noRegister << true;
    QTest::newRow("no Modbus source, polled, set in a field") << 100 << unlinked << noRegister << true;
    QTest::newRow("no Modbus source, polled, sent as it is") << 100 << unlinked << noRegister << false;
}

void tst_HmiWrites::unsendableWritesEndAtOnce()
{
    QFETCH(int, period);
    QFETCH(QJsonObject, odd);
    QFETCH(QString, reason);
    QFETCH(bool, field);

    open({ variable(QStringLiteral("m1"), 20, period), odd });
    Variable *variable = m_source->variable(QStringLiteral("odd"));
    const QVariant before = variable->value();
    const bool validBefore = variable->valid();
    QSignalSpy counts(m_hmi.get(), &Device::hmiWritesInFlightChanged);
    if (field)
        m_hmi->writeHmiVariable(QStringLiteral("odd"), 5, QStringLiteral("Странное"));
    else
        m_hmi->sendHmiVariables(QStringList { QStringLiteral("odd") }, QStringLiteral("Странное"));
    QCOMPARE(m_failures->count(), 1);
    QCOMPARE(m_failures->at(0), (QVariantList { "odd", "Странное", reason, false }));
    QCOMPARE(m_hmi->hmiWritesInFlight(), 0);
    QCOMPARE(variable->value(), before);
    QCOMPARE(variable->valid(), validBefore);
    // Nothing goes out for it, now or later, and nothing more is told.
    QTest::qWait(300);
    QVERIFY2(!frames().join(QLatin1Char(' ')).contains(QLatin1String("0106")), qPrintable(frames().join(QLatin1Char(' '))));
    QCOMPARE(m_failures->count(), 1);
    QCOMPARE(m_hmi->hmiWritesInFlight(), 0);
    QCOMPARE(counts.count(), 0);
}

// A write no element made (a description's script, the host): left to its writer, who
// hears of its end itself.
void tst_HmiWrites::othersWritesAreLeftToTheirWriter()
{
    open({ variable(QStringLiteral("m1"), 20) });
    Variable *m1 = m_source->variable(QStringLiteral("m1"));
    QVERIFY(m_device.fault({ { "kind", "exception" }, { "code", 3 }, { "function", 6 } }));
    QSignalSpy refusals(m_source.get(), &DataSource::writeFailed);
    m1->setValue(60);
    m_source->syncTo(QStringLiteral("modbus"), QStringLiteral("m1"));
    QTRY_COMPARE_WITH_TIMEOUT(refusals.count(), 1, 5000);
    QTest::qWait(200);
    QCOMPARE(m_failures->count(), 0);
    QCOMPARE(m1->value().toInt(), 60);
    QCOMPARE(frames(), QStringList { QStringLiteral("01060014003c") });
}

// A host that closes empties the data source after the writes on their way have ended,
// and a failure among them is told first.
void tst_HmiWrites::sourceClearedAfterTheWrites_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<int>("holds");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing on its way") << QJsonObject() << 42 << QString();
    QTest::newRow("taken late") << QJsonObject { { "kind", "delay" }, { "delay_ms", 300 }, { "function", 6 } } << 60
                                << QString();
    QTest::newRow("refused late") << QJsonObject { { "kind", "exception" }, { "code", 3 }, { "function", 6 },
                                                   { "delay_ms", 300 } }
                                  << 42 << QStringLiteral("Modbus Exception Response.3");
}

void tst_HmiWrites::sourceClearedAfterTheWrites()
{
    QFETCH(QJsonObject, fault);
    QFETCH(int, holds);
    QFETCH(QString, error);

    open({ variable(QStringLiteral("m1"), 20), variable(QStringLiteral("live"), 21, 100) }, 1000);
    m_source->syncFrom(QStringLiteral("modbus"), QStringLiteral("live"));
    if (!fault.isEmpty()) {
        QVERIFY(m_device.fault(fault));
        QVERIFY(m_hmi->writeHmiVariable(QStringLiteral("m1"), 60, QStringLiteral("Уставка")));
    }
    // Told before the data source is emptied: the variable is still there.
    int toldWith = -1;
    connect(m_hmi.get(), &Device::hmiWriteFailed, this,
            [this, &toldWith] { toldWith = int(m_source->variables().size()); });
    m_hmi->clearDataSourceAfterWrites();
    if (fault.isEmpty()) {
        QVERIFY(m_source->variables().isEmpty());
        return;
    }
    QCOMPARE(m_source->variables().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(m_source->variables().isEmpty(), 5000);
    QCOMPARE(m_hmi->hmiWritesInFlight(), 0);
    QCOMPARE(m_device.table(QStringLiteral("holding"), 20, 1), QList<int> { holds });
    if (error.isEmpty()) {
        QCOMPARE(m_failures->count(), 0);
    } else {
        QCOMPARE(m_failures->count(), 1);
        QCOMPARE(m_failures->at(0).at(2).toString(), error);
        QCOMPARE(toldWith, 2);
    }
    // Nothing polls any more.
    QVERIFY(m_device.clear());
    QTest::qWait(300);
    QCOMPARE(frames(), QStringList());
}

// A write that has no end within the patience is told as not confirmed, and the data
// source is emptied all the same.
void tst_HmiWrites::writesThatTakeTooLongAreGivenUp()
{
    open({ variable(QStringLiteral("m1"), 20) }, 5000);
    m_hmi->hmiWrites()->setPatience(300);
    QVERIFY(setUnits({}));
    QVERIFY(m_hmi->writeHmiVariable(QStringLiteral("m1"), 60, QStringLiteral("Уставка")));
    QElapsedTimer clock;
    clock.start();
    m_hmi->clearDataSourceAfterWrites();
    QTRY_VERIFY_WITH_TIMEOUT(m_source->variables().isEmpty(), 3000);
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(m_failures->count(), 1);
    QCOMPARE(m_failures->at(0).at(2).toString(), QStringLiteral("ответа нет 1 с"));
    QCOMPARE(m_failures->at(0).at(3).toBool(), true);
    QCOMPARE(m_hmi->hmiWritesInFlight(), 0);
}

// A closed host waits for its writes as long as the link itself may take to end them, on a
// slow line too; not a fixed time that a long honest write would outlast.
void tst_HmiWrites::patienceIsTheLinksOwnLimit()
{
    open({ variable(QStringLiteral("m1"), 20) }, 5000);
    auto *link = qobject_cast<ModbusTransport *>(m_source->transport(QStringLiteral("modbus")));
    link->setLinkTiming(5000, 300, 3);
    link->setBaudrate(600);
    QVERIFY(setUnits({}));
    QVERIFY(m_hmi->writeHmiVariable(QStringLiteral("m1"), 60, QStringLiteral("Уставка")));
    const int patience = m_hmi->hmiWrites()->patience();
    QCOMPARE(patience, m_source->endLimit(QStringLiteral("modbus")));
    QVERIFY2(patience > 60000, qPrintable(QString::number(patience)));
    m_hmi->clearDataSourceAfterWrites();
    QTest::qWait(300);
    QCOMPARE(m_hmi->hmiWritesInFlight(), 1);
    QVERIFY(m_source->variable(QStringLiteral("m1")));
    QVERIFY(setUnits({ 1 }));
    drain();
}

// A page opened before the writes ended made the data source its own: its variables stay.
void tst_HmiWrites::sourceTakenMeanwhileIsLeftAlone()
{
    open({ variable(QStringLiteral("m1"), 20) });
    QVERIFY(m_device.fault({ { "kind", "delay" }, { "delay_ms", 300 }, { "function", 6 } }));
    QVERIFY(m_hmi->writeHmiVariable(QStringLiteral("m1"), 60, QStringLiteral("Уставка")));
    m_hmi->clearDataSourceAfterWrites();
    QVERIFY(m_source->loadFromObj({ { QStringLiteral("data"), QJsonArray { variable(QStringLiteral("other"), 30) }.toVariantList() } }));
    QTRY_COMPARE_WITH_TIMEOUT(m_hmi->hmiWritesInFlight(), 0, 5000);
    QTest::qWait(100);
    QVERIFY(m_source->variable(QStringLiteral("other")));
    // The write went with the old variables, and the user hears it was not confirmed.
    QCOMPARE(m_failures->count(), 1);
    QCOMPARE(m_failures->at(0).at(2).toString(), QStringLiteral("запись прервана до ответа устройства"));
    drain();
}

QTEST_GUILESS_MAIN(tst_HmiWrites)
#include "tst_hmiwrites.moc"
