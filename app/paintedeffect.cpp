#include "paintedeffect.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTextureProvider>

#include <algorithm>
#include <cmath>
#include <vector>

// A layer's content as an image, where the build verified Qt Quick's private API
// (app/check/quicklayout.cpp); elsewhere the kit draws its effects plainly (QuickRenderer).
#if QUORVEL_QUICK_PRIVATE
#include <private/qsgadaptationlayer_p.h>
#endif

namespace {
// A large radius is blurred on a smaller copy: the result looks the same, at a fraction of the work.
constexpr qreal FullSizeBlur = 8;
// The shader blur of a radius spreads about as far as a Gaussian whose deviation is a sixth of it.
constexpr qreal FastBlurDeviation = 1.0 / 6;

// How a source's layer is turned: a ShaderEffectSource mirrors it vertically by default, the
// way GL reads textures; the painted image is the right way up.
struct Mirroring
{
    bool horizontal = false;
    bool vertical = false;

    bool operator==(const Mirroring &other) const
    {
        return horizontal == other.horizontal && vertical == other.vertical;
    }
};

Mirroring mirroringOf(const QQuickItem *source)
{
    const int mirroring = source ? source->property("textureMirroring").toInt() : 0;
    return { (mirroring & 1) != 0, (mirroring & 2) != 0 };
}

struct Settings
{
    Mirroring source;
    Mirroring mask;
    bool invert = false;
    qreal blur = 0;
    QSize size;
    QRectF rect;

    bool operator==(const Settings &other) const
    {
        return source == other.source && mask == other.mask && invert == other.invert && blur == other.blur
               && size == other.size && rect == other.rect;
    }
};

// What a source shows now; a layer with something new renders it first.
QImage contentOf(QSGTextureProvider *provider, bool *changed)
{
    QSGTexture *texture = provider ? provider->texture() : nullptr;
    if (auto *dynamic = qobject_cast<QSGDynamicTexture *>(texture))
        *changed = dynamic->updateTexture() || *changed;
#if QUORVEL_QUICK_PRIVATE
    auto *layer = qobject_cast<QSGLayer *>(texture);
    return layer ? layer->toImage() : QImage();
#else
    return QImage();
#endif
}

// One pass of a box `2 * half + 1` wide along each row (or, `columns`, each column) of a
// premultiplied image; the edges repeat.
void boxPass(QImage &image, int half, bool columns)
{
    const int length = columns ? image.height() : image.width();
    const int lines = columns ? image.width() : image.height();
    const int width = 2 * half + 1;
    std::vector<quint32> line = std::vector<quint32>(size_t(length));
    for (int at = 0; at < lines; ++at) {
        const auto pixel = [&](int i) -> quint32 & {
            return columns ? reinterpret_cast<quint32 *>(image.scanLine(i))[at]
                           : reinterpret_cast<quint32 *>(image.scanLine(at))[i];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = pixel(i);
        const auto value = [&](int i) { return line[size_t(std::clamp(i, 0, length - 1))]; };
        quint32 sum[4] = { 0, 0, 0, 0 };
        for (int i = -half; i <= half; ++i) {
            for (int c = 0; c < 4; ++c)
                sum[c] += (value(i) >> (8 * c)) & 0xff;
        }
        for (int i = 0; i < length; ++i) {
            quint32 out = 0;
            for (int c = 0; c < 4; ++c)
                out |= ((sum[c] + quint32(width) / 2) / quint32(width)) << (8 * c);
            pixel(i) = out;
            for (int c = 0; c < 4; ++c)
                sum[c] += ((value(i + half + 1) >> (8 * c)) & 0xff) - ((value(i - half) >> (8 * c)) & 0xff);
        }
    }
}

// Three box passes each way come close to a Gaussian blur.
QImage blurred(const QImage &image, qreal radius)
{
    const qreal scale = qMin<qreal>(1, FullSizeBlur / radius);
    QImage small = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal sigma = radius * scale * FastBlurDeviation;
    const int half = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(small, half, false);
        boxPass(small, half, true);
    }
    return small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage compose(const QImage &source, const QImage &mask, const Settings &settings)
{
    QImage out(settings.size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area(QPoint(), settings.size);
    painter.drawImage(area, source.mirrored(settings.source.horizontal, settings.source.vertical));
    if (!mask.isNull()) {
        painter.setCompositionMode(settings.invert ? QPainter::CompositionMode_DestinationOut
                                                   : QPainter::CompositionMode_DestinationIn);
        painter.drawImage(area, mask.mirrored(settings.mask.horizontal, settings.mask.vertical));
    }
    painter.end();
    return settings.blur > 0 ? blurred(out, settings.blur) : out;
}

// Layers render in the preprocess step of a frame, before it is drawn: the node takes their
// images there.
class EffectNode : public QSGNode
{
public:
    explicit EffectNode(QQuickWindow *window)
        : m_window(window)
        , m_image(window->createImageNode())
    {
        setFlag(UsePreprocess);
        m_image->setOwnsTexture(true);
        m_image->setFiltering(QSGTexture::Linear);
        // The software renderer draws no node added in the preprocess step: the image node is
        // there from the start, clear until the first image.
        QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        m_image->setTexture(window->createTextureFromImage(clear));
        appendChildNode(m_image);
    }

    ~EffectNode() override
    {
        QObject::disconnect(m_sourceChange);
        QObject::disconnect(m_maskChange);
    }

    void set(QSGTextureProvider *source, QSGTextureProvider *mask, const Settings &settings)
    {
        follow(m_source, source, m_sourceChange);
        follow(m_mask, mask, m_maskChange);
        if (!(settings == m_settings)) {
            m_settings = settings;
            m_dirty = true;
        }
    }

    void preprocess() override
    {
        bool changed = m_dirty;
        const QImage source = contentOf(m_source, &changed);
        const QImage mask = contentOf(m_mask, &changed);
        if (!changed)
            return;
        m_dirty = false;
        if (source.isNull() || m_settings.size.isEmpty())
            return;
        m_image->setTexture(m_window->createTextureFromImage(compose(source, mask, m_settings)));
        m_image->setRect(m_settings.rect);
    }

private:
    void follow(QPointer<QSGTextureProvider> &held, QSGTextureProvider *provider, QMetaObject::Connection &change)
    {
        if (held == provider)
            return;
        QObject::disconnect(change);
        held = provider;
        m_dirty = true;
        if (provider)
            change = QObject::connect(provider, &QSGTextureProvider::textureChanged, [this] { m_dirty = true; });
    }

    QQuickWindow *m_window;
    QSGImageNode *m_image;
    QPointer<QSGTextureProvider> m_source;
    QPointer<QSGTextureProvider> m_mask;
    QMetaObject::Connection m_sourceChange;
    QMetaObject::Connection m_maskChange;
    Settings m_settings;
    bool m_dirty = true;
};

QSGTextureProvider *providerOf(QQuickItem *item)
{
    return item && item->isTextureProvider() ? item->textureProvider() : nullptr;
}
} // namespace

PaintedEffect::PaintedEffect(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void PaintedEffect::setSource(QQuickItem *source)
{
    if (m_source == source)
        return;
    m_source = source;
    update();
    Q_EMIT sourceChanged();
}

void PaintedEffect::setMaskSource(QQuickItem *mask)
{
    if (m_maskSource == mask)
        return;
    m_maskSource = mask;
    update();
    Q_EMIT maskSourceChanged();
}

void PaintedEffect::setInvert(bool invert)
{
    if (m_invert == invert)
        return;
    m_invert = invert;
    update();
    Q_EMIT invertChanged();
}

void PaintedEffect::setBlur(qreal radius)
{
    if (qFuzzyCompare(m_blur, radius))
        return;
    m_blur = radius;
    update();
    Q_EMIT blurChanged();
}

QSGNode *PaintedEffect::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (!m_source || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<EffectNode *>(old);
    if (!node)
        node = new EffectNode(window());
    const qreal ratio = window()->effectiveDevicePixelRatio();
    Settings settings;
    settings.source = mirroringOf(m_source);
    settings.mask = mirroringOf(m_maskSource);
    settings.invert = m_invert;
    settings.blur = m_blur * ratio;
    settings.size = (size() * ratio).toSize();
    settings.rect = boundingRect();
    node->set(providerOf(m_source), providerOf(m_maskSource), settings);
    return node;
}
