// Built at configure time only, never into the program (cmake/QtPrivateChecks.cmake): the
// facts of Qt Quick's private API that the software renderer's frame workaround and the painted
// effects rely on, as they were verified (Qt 6.4.2, 64-bit): the window's renderer, which is
// marked dirty all over before each frame, and the image of a layer's content. Where one
// differs this fails to compile or link, and the program is built without them.

// Made to fail as on a Qt of another private layout, before the headers: it fails at once.
#ifdef QUORVEL_PRIVATE_QT_CHECK_FAILS
#error "made to fail, as on a Qt of another private layout"
#else

#include <private/qquickwindow_p.h>
#include <private/qsgabstractsoftwarerenderer_p.h>
#include <private/qsgadaptationlayer_p.h>

#include <cstddef>
#include <type_traits>

#if defined(__clang__)
#pragma clang diagnostic ignored "-Winvalid-offsetof"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif

// The window's renderer.
static_assert(std::is_same_v<decltype(QQuickWindowPrivate::get(static_cast<QQuickWindow *>(nullptr))),
                             QQuickWindowPrivate *>);
static_assert(std::is_same_v<decltype(QQuickWindowPrivate::renderer), QSGRenderer *>);
static_assert(sizeof(QQuickWindowPrivate) == 888);
static_assert(offsetof(QQuickWindowPrivate, renderer) == 528);
static_assert(std::is_base_of_v<QSGRenderer, QSGAbstractSoftwareRenderer>);
static_assert(std::is_same_v<decltype(&QSGAbstractSoftwareRenderer::markDirty), void (QSGAbstractSoftwareRenderer::*)()>);

// A layer's content as an image.
static_assert(std::is_base_of_v<QSGDynamicTexture, QSGLayer>);
static_assert(std::is_same_v<decltype(&QSGLayer::toImage), QImage (QSGLayer::*)() const>);

int main()
{
    QQuickWindow *window = nullptr;
    QSGLayer *layer = nullptr;
    if (!window || !layer)
        return 0;
    static_cast<QSGAbstractSoftwareRenderer *>(QQuickWindowPrivate::get(window)->renderer)->markDirty();
    return layer->toImage().isNull() ? 1 : 0;
}

#endif
