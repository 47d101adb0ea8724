#pragma once

#include <QPointer>
#include <QQuickItem>

// The kit's effects for Qt Quick's software renderer, which runs no shader: `source` drawn
// through the alpha of `maskSource` (or through what it leaves clear, with `invert`), then
// blurred by `blur` pixels. Sources are texture providers (ShaderEffectSource); their contents
// are taken as images and painted together, again only when a source or the size changes.
class PaintedEffect : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QQuickItem *maskSource READ maskSource WRITE setMaskSource NOTIFY maskSourceChanged)
    Q_PROPERTY(bool invert READ invert WRITE setInvert NOTIFY invertChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY blurChanged)

public:
    explicit PaintedEffect(QQuickItem *parent = nullptr);

    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    QQuickItem *maskSource() const { return m_maskSource; }
    void setMaskSource(QQuickItem *mask);
    bool invert() const { return m_invert; }
    void setInvert(bool invert);
    qreal blur() const { return m_blur; }
    void setBlur(qreal radius);

Q_SIGNALS:
    void sourceChanged();
    void maskSourceChanged();
    void invertChanged();
    void blurChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QPointer<QQuickItem> m_source;
    QPointer<QQuickItem> m_maskSource;
    bool m_invert = false;
    qreal m_blur = 0;
};
