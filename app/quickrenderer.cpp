#include "quickrenderer.h"

#include "privateqt.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQuickWindow>

// The software renderer's own renderer, where the build verified it (app/check/quicklayout.cpp).
#if QUORVEL_QUICK_PRIVATE
#include <private/qquickwindow_p.h>
#include <private/qsgabstractsoftwarerenderer_p.h>
#endif

Q_LOGGING_CATEGORY(lcRenderer, "quorvel.app.renderer")

namespace {
// How the common software rasterizers name themselves in GL_RENDERER: Mesa's three, the one
// Windows offers without a driver, Windows' own through Mesa (WSL), and SwiftShader.
constexpr const char *SoftwareRasterizers[] = { "llvmpipe", "softpipe", "software rasterizer", "gdi generic",
                                                "microsoft basic render", "swiftshader" };

QByteArray openGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return QByteArray();
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return QByteArray();
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

bool drawnBySoftware(QQuickWindow *window)
{
    return window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

// Marks each frame of a window drawn by the software renderer dirty all over, from the
// window's first exposure on.
class WholeFrames : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Expose)
            return false;
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (!window || window->property(Followed).toBool() || !drawnBySoftware(window))
            return false;
        window->setProperty(Followed, true);
        if (!QuickRenderer::privateApiInUse()) {
            PrivateQt::tellFallback(QStringLiteral("The software renderer's frames"),
                                    QuickRenderer::whyNoPrivateApi()
                                            + QStringLiteral("; each is drawn only where it changed"));
            return false;
        }
        connect(
                window, &QQuickWindow::beforeRendering, window,
                [window] {
                    // On the thread that renders, just before the frame is drawn.
#if QUORVEL_QUICK_PRIVATE
                    if (auto *renderer = static_cast<QSGAbstractSoftwareRenderer *>(
                                QQuickWindowPrivate::get(window)->renderer))
                        renderer->markDirty();
#else
                    Q_UNUSED(window);
#endif
                },
                Qt::DirectConnection);
        return false;
    }

private:
    static constexpr const char *Followed = "quorvelWholeFrames";
};
} // namespace

bool QuickRenderer::isSoftwareRasterizer(const QByteArray &glRenderer)
{
    const QByteArray name = glRenderer.toLower();
    for (const char *rasterizer : SoftwareRasterizers) {
        if (name.contains(rasterizer))
            return true;
    }
    return false;
}

void QuickRenderer::choose()
{
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") && !qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
        const QByteArray renderer = openGLRenderer();
        if (isSoftwareRasterizer(renderer)) {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            qCInfo(lcRenderer).noquote() << "OpenGL is" << renderer << "- windows are drawn by the software renderer";
        }
    }
    keepFramesWhole();
}

void QuickRenderer::keepFramesWhole()
{
    static QPointer<WholeFrames> filter;
    if (filter || !qApp)
        return;

    filter = new WholeFrames(qApp);
    qApp->installEventFilter(filter);
}

QString QuickRenderer::whyNoPrivateApi()
{
#if QUORVEL_QUICK_PRIVATE
    return PrivateQt::whyNotInUse();
#else
    return QStringLiteral("it was built where Qt Quick's private API was not verified");
#endif
}

bool QuickRenderer::privateApiInUse()
{
    return whyNoPrivateApi().isEmpty();
}

bool QuickRenderer::effectsPainted()
{
    if (!painted())
        return false;
    if (privateApiInUse())
        return true;
    PrivateQt::tellFallback(QStringLiteral("The kit's effects under the software renderer"),
                            whyNoPrivateApi() + QStringLiteral("; they are drawn plainly: no mask, no blur"));
    return false;
}

bool QuickRenderer::painted()
{
    // Every window of the process is drawn by the same renderer; before the first one, the
    // renderer asked for is the one there will be.
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow *window : windows) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            return drawnBySoftware(quick);
    }
    return QQuickWindow::sceneGraphBackend() == QLatin1String("software");
}
