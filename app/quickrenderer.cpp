#include "quickrenderer.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQuickWindow>

#include <private/qquickwindow_p.h>
#include <private/qsgabstractsoftwarerenderer_p.h>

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
        connect(
                window, &QQuickWindow::beforeRendering, window,
                [window] {
                    // On the thread that renders, just before the frame is drawn.
                    if (auto *renderer = static_cast<QSGAbstractSoftwareRenderer *>(
                                QQuickWindowPrivate::get(window)->renderer))
                        renderer->markDirty();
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
