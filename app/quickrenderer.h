#pragma once

#include <QObject>

class QByteArray;

// Which renderer Qt Quick draws the windows with. Under a graphics API every change redraws
// the whole window, and where that API is served by a software rasterizer (a PC without a
// graphics driver) each step of a busy ring or a blink costs a full HD frame of a rasterizer
// written for shaders. Qt Quick's software renderer paints the same frame with a fraction of
// the work, but runs no shader: the kit's effects take their painted form where `painted` is
// true.
class QuickRenderer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool painted READ painted CONSTANT)
    Q_PROPERTY(bool effectsPainted READ effectsPainted CONSTANT)

public:
    using QObject::QObject;

    // Before the first window: the software renderer where the machine's OpenGL is a software
    // rasterizer. QT_QUICK_BACKEND or QSG_RHI_BACKEND in the environment is a choice already
    // made. Then keepFramesWhole().
    static void choose();
    // Whether an OpenGL renderer string names a software rasterizer.
    static bool isSoftwareRasterizer(const QByteArray &glRenderer);
    // Every window the software renderer draws is drawn whole at each frame, not only where
    // something changed: Qt 6.4's renderer leaves behind, on the screen, an item that moved in
    // one frame under an opaque one (rows scrolled under a list's header). It marks the
    // renderer through Qt's private API: not where that is not in use.
    static void keepFramesWhole();

    // Whether windows are drawn by the software renderer, whoever chose it (start-up, the
    // environment, or Qt itself on a platform without a graphics API).
    static bool painted();
    // Whether the kit's effects are painted there (PaintedEffect): they read the layers'
    // images through Qt's private API. Elsewhere under the software renderer they are drawn
    // plainly, without their mask or blur.
    static bool effectsPainted();
    // Whether Qt Quick's private API is in use: the build verified it and the Qt in use is the
    // one built against; else why not.
    static bool privateApiInUse();
    static QString whyNoPrivateApi();
};
