// The renderer start-up chooses for the windows, and the kit's effects drawn by each one.
#include "programhome.h"
#include "quickrenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

namespace {
// The window's GraphicsInfo.api, as the test page prints it.
constexpr int Software = 1;
constexpr int OpenGL = 3;
} // namespace

class tst_Renderer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void softwareRasterizer_data();
    void softwareRasterizer();
    void chosenAtStart_data();
    void chosenAtStart();
};

// Each row gives the program only the choice it names.
void tst_Renderer::initTestCase()
{
    qunsetenv("QSG_RHI_BACKEND");
    qunsetenv("QT_QUICK_BACKEND");
}

void tst_Renderer::softwareRasterizer_data()
{
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<bool>("software");

    QTest::newRow("Mesa llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
    QTest::newRow("Mesa softpipe") << QByteArray("softpipe") << true;
    QTest::newRow("Mesa classic swrast") << QByteArray("Software Rasterizer") << true;
    QTest::newRow("Windows without a driver") << QByteArray("GDI Generic") << true;
    QTest::newRow("SwiftShader") << QByteArray("Google SwiftShader") << true;
    QTest::newRow("WSL over WARP") << QByteArray("D3D12 (Microsoft Basic Render Driver)") << true;
    QTest::newRow("zink over lavapipe") << QByteArray("zink (llvmpipe (LLVM 15.0.6, 256 bits))") << true;
    QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
    QTest::newRow("AMD") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)") << false;
    QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1650/PCIe/SSE2") << false;
    QTest::newRow("virtual machine's GPU") << QByteArray("virgl (Intel(R) UHD Graphics 630)") << false;
    QTest::newRow("none") << QByteArray() << false;
}

void tst_Renderer::softwareRasterizer()
{
    QFETCH(QByteArray, renderer);
    QFETCH(bool, software);
    QCOMPARE(QuickRenderer::isSoftwareRasterizer(renderer), software);
}

// Run under Xvfb, whose OpenGL is Mesa's llvmpipe.
void tst_Renderer::chosenAtStart_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("api");
    QTest::addColumn<bool>("effects");

    QTest::newRow("software GL: the software renderer") << QStringList{ "QT_QPA_PLATFORM=xcb" } << Software << true;
    QTest::newRow("GL asked for") << QStringList{ "QT_QPA_PLATFORM=xcb", "QSG_RHI_BACKEND=opengl" } << OpenGL << true;
    QTest::newRow("software asked for") << QStringList{ "QT_QPA_PLATFORM=xcb", "QT_QUICK_BACKEND=software" }
                                        << Software << true;
    QTest::newRow("offscreen platform") << QStringList{ "QT_QPA_PLATFORM=offscreen" } << Software << true;
    // Where the Qt in use is not the one built against, Qt Quick's private API is not used: the
    // software renderer draws the icon plainly, in its own colour, and says so once.
    QTest::newRow("software GL, another Qt in use")
            << QStringList{ "QT_QPA_PLATFORM=xcb", "QUORVEL_QT_IN_USE=6.9.0" } << Software << false;
    QTest::newRow("GL, another Qt in use")
            << QStringList{ "QT_QPA_PLATFORM=xcb", "QSG_RHI_BACKEND=opengl", "QUORVEL_QT_IN_USE=6.9.0" } << OpenGL << true;
}

void tst_Renderer::chosenAtStart()
{
    QFETCH(QStringList, environment);
    QFETCH(int, api);
    QFETCH(bool, effects);

    ProgramHome home;
    QVERIFY(home.isValid());
    QProcessEnvironment extra;
    for (const QString &entry : std::as_const(environment))
        extra.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    const QString shot = QDir(QDir::tempPath()).filePath(QStringLiteral("renderer-%1.png").arg(QTest::currentDataTag()));
    QFile::remove(shot);
    // Drawn plainly, the icon has its own colour, black: on a white ground.
    const QColor ground(effects ? Qt::black : Qt::white);
    QProcess *p = home.start(QStringLiteral("renderercheck.qml"), QProcess::MergedChannels,
                             { QStringLiteral("--shot"), shot, QStringLiteral("--ground"), ground.name() }, extra);
    QVERIFY(p->waitForFinished(30000));
    const QString output = QString::fromUtf8(p->readAll());
    QCOMPARE(p->exitCode(), 0);
    const bool painted = api == Software;
    QVERIFY2(output.contains(QStringLiteral("renderer %1 painted %2 effects %3")
                                     .arg(api)
                                     .arg(painted ? "true" : "false")
                                     .arg(painted && effects ? "true" : "false")),
             qPrintable(output));
    // What falls back says so, once.
    const bool another = environment.contains(QStringLiteral("QUORVEL_QT_IN_USE=6.9.0"));
    const QString told = QStringLiteral("runs on Qt 6.9.0, and was built against Qt %1").arg(QLatin1String(QT_VERSION_STR));
    QCOMPARE(output.count(QStringLiteral("Addresses handed to the desktop: it ") + told), another ? 1 : 0);
    QCOMPARE(output.count(QStringLiteral("The kit's effects under the software renderer: it ") + told),
             another && painted ? 1 : 0);
    QCOMPARE(output.count(QStringLiteral("The software renderer's frames: it ") + told), another && painted ? 1 : 0);

    // The icon's colour through its shape, whichever renderer drew it; drawn plainly, its shape.
    const QImage picture(shot);
    QVERIFY2(!picture.isNull(), qPrintable(output));
    QCOMPARE(picture.pixelColor(30, 30), painted && !effects ? QColor(Qt::black) : QColor(QStringLiteral("#FF4256")));
    QCOMPARE(picture.pixelColor(12, 12), ground);
}

QTEST_GUILESS_MAIN(tst_Renderer)

#include "tst_renderer.moc"
