#include "picturecheck.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMetaObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>
#include <QtQuickTest/quicktest.h>

#include <memory>

namespace {

// Rounding of positions and of text metrics.
constexpr qreal Slack = 1.0;
// PNG quality 80 is deflate level 1 in Qt's writer.
constexpr int PngQuality = 80;

QString sizeText(const QSizeF &size)
{
    return QStringLiteral("%1x%2").arg(qRound(size.width())).arg(qRound(size.height()));
}

// The window reads the size it was last asked for at once; its content item is resized only
// when the display has answered, and the picture is cut to it.
bool contentTookSize(const QQuickWindow *window)
{
    return window->contentItem()->size() == QSizeF(window->size());
}

// A frame whose scene was synchronised after this call: one the render thread had begun
// before may still be of the old size.
bool waitForFrame(QQuickWindow *window, int timeout)
{
    struct Count
    {
        QAtomicInt synced;
        QAtomicInt frames;
    };
    // Shared with the handlers, which may still run on the render thread after the disconnect.
    const auto count = std::make_shared<Count>();
    const QMetaObject::Connection synced = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window, [count] { count->synced.storeRelease(1); },
        Qt::DirectConnection);
    const QMetaObject::Connection swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [count] {
            if (count->synced.loadAcquire())
                count->frames.fetchAndAddOrdered(1);
        },
        Qt::DirectConnection);
    window->update();
    const bool drawn = QTest::qWaitFor([&count] { return count->frames.loadAcquire() > 0; }, timeout);
    QObject::disconnect(synced);
    QObject::disconnect(swapped);
    return drawn;
}

// Where every visible item of the window stands, in scene coordinates.
void layoutOf(const QQuickItem *item, QList<QRectF> &rects)
{
    if (!item->isVisible())
        return;
    rects << item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const auto children = item->childItems();
    for (const QQuickItem *child : children)
        layoutOf(child, rects);
}

// A layout settles over several frames: a row that takes a new height when a value arrives
// moves the rows after it only at the view's next polish, and values arrive on timers of
// their own. At rest: no item awaits a polish, and the frames drawn over a few of those
// timers' turns show every item where the first of them did.
bool waitForLayout(QQuickWindow *window, int timeout)
{
    constexpr int QuietMs = 100;
    const QDeadlineTimer deadline(timeout);
    QList<QRectF> before;
    QElapsedTimer quiet;
    while (!deadline.hasExpired()) {
        if (!waitForFrame(window, int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        QList<QRectF> now;
        layoutOf(window->contentItem(), now);
        if (QQuickTest::qIsPolishScheduled(window) || !quiet.isValid() || now != before) {
            before = now;
            quiet.start();
        } else if (quiet.elapsed() >= QuietMs) {
            return true;
        }
    }
    return false;
}

// The room the reasons of refused entries take under their fields in a row (EntryReason's
// `room`, kept while refused, in sight or not): the one thing that makes a table's row taller.
qreal reasonRoom(const QQuickItem *item)
{
    qreal room = 0;
    const auto children = item->childItems();
    for (const QQuickItem *child : children) {
        const QVariant own = child->property("room");
        if (own.isValid() && child->property("standing").isValid())
            room = qMax(room, own.toReal());
        room = qMax(room, reasonRoom(child));
    }
    return room;
}

bool within(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - Slack && inner.top() >= outer.top() - Slack
        && inner.right() <= outer.right() + Slack && inner.bottom() <= outer.bottom() + Slack;
}

QString where(const QRectF &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(qRound(rect.x())).arg(qRound(rect.y()))
        .arg(qRound(rect.width())).arg(qRound(rect.height()));
}

bool isStyleUrl(const QUrl &url)
{
    const QString text = url.toString();
    return text.isEmpty() || text.contains(QLatin1String("qt-project.org"))
        || text.startsWith(QLatin1String("file:///usr/"));
}

// The QML file that declared the item, or that of the nearest ancestor a page declared.
QString pageOf(const QQuickItem *item)
{
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        const QQmlContext *context = qmlContext(it);
        if (context && !isStyleUrl(context->baseUrl()))
            return context->baseUrl().toString();
    }
    return QStringLiteral("?");
}

QString kindOf(const QObject *object)
{
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        QString name = QString::fromLatin1(meta->className());
        if (name.contains(QLatin1String("_QML")))
            continue;
        if (name.startsWith(QLatin1String("QQuick")))
            name.remove(0, 6);
        return name;
    }
    return QStringLiteral("Item");
}

QString describe(const QQuickItem *item, const QString &text)
{
    QString shown = text.simplified();
    if (shown.size() > 80)
        shown = shown.left(79) + QChar(0x2026);
    QString name = kindOf(item);
    if (!item->objectName().isEmpty())
        name += QLatin1Char('#') + item->objectName();
    if (!shown.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(shown);
    return QStringLiteral("%1 in %2").arg(name, pageOf(item));
}

bool mayElide(const QQuickItem *item)
{
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        if (it->property("mayElide").toBool())
            return true;
        if (it != item && it->inherits("QQuickControl"))
            return false;
    }
    return false;
}

bool isTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit");
}

QString textOf(const QQuickItem *item)
{
    // Rich text keeps its tags in "text"; what shows is enough to name the item.
    QString text = item->property("text").toString();
    if (text.contains(QLatin1Char('<')))
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text;
}

struct CatalogueText
{
    QByteArray context;
    QByteArray source;
    QString english;
};

// The English catalogue's finished lines that change their text, by source text.
QHash<QString, QList<CatalogueText>> readCatalogue()
{
    QHash<QString, QList<CatalogueText>> texts;
    QFile file(QStringLiteral(QUORVEL_CATALOGUE));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "picture check: no catalogue at" << file.fileName();
        return texts;
    }
    QXmlStreamReader xml(&file);
    QByteArray context;
    CatalogueText line;
    bool finished = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            if (finished && !line.english.isEmpty() && line.english != QString::fromUtf8(line.source)) {
                line.context = context;
                texts[QString::fromUtf8(line.source).trimmed()].append(line);
            }
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText().toUtf8();
        } else if (name == QLatin1String("message")) {
            line = CatalogueText();
            finished = false;
        } else if (name == QLatin1String("source")) {
            line.source = xml.readElementText().toUtf8();
        } else if (name == QLatin1String("translation")) {
            finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            line.english = xml.readElementText();
        }
    }
    return texts;
}

const QHash<QString, QList<CatalogueText>> &catalogue()
{
    static const QHash<QString, QList<CatalogueText>> texts = readCatalogue();
    return texts;
}

// The DUI renderer and its host page show a device's own texts, Russian in both languages.
bool keepsRussian(const QQuickItem *item)
{
    const QString page = pageOf(item);
    return page.startsWith(QLatin1String("qrc:/vcontrol/")) || page == QLatin1String("qrc:/Constructor.qml");
}

} // namespace

struct PictureCheck::Walk
{
    QRectF window;
    QRectF area;
    QStringList keptRussian;
    QStringList problems;
};

PictureCheck::PictureCheck(QQmlEngine *engine, const QString &folder, QObject *parent)
    : QObject(parent), m_engine(engine), m_folder(folder)
{
}

bool PictureCheck::isBlank(const QImage &image)
{
    if (image.isNull())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    return true;
}

bool PictureCheck::framesOnGuiThread(QQuickItem *item) const
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return false;
    struct Count
    {
        QAtomicInt frames;
        QAtomicInt elsewhere;
    };
    // Shared with the handler, which may still run on another thread after the disconnect.
    const auto count = std::make_shared<Count>();
    QThread *gui = QCoreApplication::instance()->thread();
    const QMetaObject::Connection connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [count, gui] {
            count->frames.fetchAndAddOrdered(1);
            if (QThread::currentThread() != gui)
                count->elsewhere.fetchAndAddOrdered(1);
        },
        Qt::DirectConnection);
    const QDeadlineTimer deadline(5000);
    while (count->frames.loadAcquire() < 2 && !deadline.hasExpired()) {
        window->update();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QObject::disconnect(connection);
    return count->frames.loadAcquire() >= 2 && count->elsewhere.loadAcquire() == 0;
}

bool PictureCheck::waitForSize(QObject *target, int width, int height, int timeout)
{
    QQuickWindow *window = qobject_cast<QQuickWindow *>(target);
    if (const auto *item = qobject_cast<QQuickItem *>(target))
        window = item->window();
    const QSize wanted(width, height);
    if (!window) {
        m_engine->throwError(QStringLiteral("waiting for a window of %1: there is no window").arg(sizeText(wanted)));
        return false;
    }
    const QDeadlineTimer deadline(timeout);
    const auto taken = [window, wanted] { return window->size() == wanted && contentTookSize(window); };
    if (!QTest::qWaitFor(taken, timeout)) {
        m_engine->throwError(QStringLiteral("the window was asked for %1 and is %2, its content %3, after %4 ms")
                                 .arg(sizeText(wanted), sizeText(window->size()), sizeText(window->contentItem()->size()))
                                 .arg(timeout));
        return false;
    }
    if (!waitForFrame(window, int(qMax<qint64>(1, deadline.remainingTime())))) {
        m_engine->throwError(QStringLiteral("the window took %1 but drew no frame at it within %2 ms")
                                 .arg(sizeText(wanted)).arg(timeout));
        return false;
    }
    return true;
}

void PictureCheck::take(QQuickItem *item, const QString &name, const QStringList &keptRussian)
{
    if (!item || !item->window()) {
        m_engine->throwError(QStringLiteral("picture %1: the item shows in no window").arg(name));
        return;
    }
    QQuickWindow *window = item->window();
    // A resize still on its way to the display would picture the old size under the new name.
    if (window->isVisible() && !QTest::qWaitFor([window] { return contentTookSize(window); }, SizeWaitMs)) {
        m_engine->throwError(QStringLiteral("picture %1: the window was asked for %2, its content is still %3 after %4 ms")
                                 .arg(name, sizeText(window->size()), sizeText(window->contentItem()->size()))
                                 .arg(SizeWaitMs));
        return;
    }
    // A picture of a layout on its way would show rows no user sees.
    if (window->isVisible() && !waitForLayout(window, SizeWaitMs)) {
        m_engine->throwError(QStringLiteral("picture %1: the layout did not come to rest within %2 ms").arg(name).arg(SizeWaitMs));
        return;
    }
    const QImage whole = window->grabWindow();
    const qreal ratio = whole.devicePixelRatio();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect()
                             .intersected(QRect(QPoint(0, 0), whole.size()));
    const QImage picture = whole.copy(pixels);
    if (!m_folder.isEmpty())
        // The fastest deflate: the pictures are for a person to look at, not to keep.
        picture.save(QDir(m_folder).filePath(name + QStringLiteral(".png")), "PNG", PngQuality);

    QStringList found = problems(item, keptRussian);
    if (isBlank(picture))
        found.prepend(QStringLiteral("the picture is blank"));
    // A picture named for a window size ("..._800", "..._1920") is of a window at that size:
    // one taken before the window took it would pass for it.
    static const QRegularExpression sized(QStringLiteral("_(800|1920)(_|$)"));
    const QRegularExpressionMatch size = sized.match(name);
    const int width = qRound(picture.width() / ratio);
    if (size.hasMatch() && (size.captured(1) == QLatin1String("1920") ? width < 1900 : width > 800))
        found.prepend(QStringLiteral("named for a window %1 wide, taken %2 wide").arg(size.captured(1)).arg(width));
    if (found.isEmpty())
        return;
    for (const QString &problem : found)
        qWarning().noquote() << "picture" << name << "-" << problem;
    m_engine->throwError(QStringLiteral("picture %1: %2").arg(name, found.join(QStringLiteral("; "))));
}

QStringList PictureCheck::problems(QQuickItem *item, const QStringList &keptRussian) const
{
    if (!item || !item->window())
        return { QStringLiteral("the item shows in no window") };
    QQuickWindow *window = item->window();
    Walk walk;
    for (const QString &text : keptRussian)
        walk.keptRussian << text.trimmed();
    walk.window = QRectF(0, 0, window->width(), window->height());
    walk.area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (catalogue().isEmpty())
        walk.problems << QStringLiteral("the English catalogue could not be read from " QUORVEL_CATALOGUE);
    visit(window->contentItem(), { walk.window, walk.window, walk.window, walk.window }, 1.0, walk);
    walk.problems.removeDuplicates();
    return walk.problems;
}

// visible: what the window and the clipping ancestors let show. uncut and inWindow: the
// bounds a text or control must keep to, within its containers and within the window;
// a list or scroll view lifts them in the directions it scrolls, since what lies past
// its edge there is reached by scrolling.
void PictureCheck::visit(QQuickItem *item, Bounds bounds, qreal opacity, Walk &walk) const
{
    if (!item->isVisible())
        return;
    opacity *= item->opacity();
    if (opacity < 0.01)
        return;

    if (isTextItem(item))
        checkText(item, bounds, walk);
    if (item->inherits("QQuickControl"))
        checkControl(item, bounds, walk);
    if (item->inherits("QQuickListView"))
        checkRows(item, bounds, walk);

    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    bool across = false;
    bool down = false;
    if (item->inherits("QQuickFlickable")) {
        across = item->property("contentWidth").toReal() > item->width() + Slack;
        down = item->property("contentHeight").toReal() > item->height() + Slack;
    }
    // A swiped row slides its content aside to show its actions.
    if (item->inherits("QQuickSwipeDelegate"))
        across = true;
    if (item->clip()) {
        bounds.visible &= box;
        const QRectF cut = bounds.uncut & box;
        if (!across) {
            bounds.uncut.setLeft(cut.left());
            bounds.uncut.setRight(cut.right());
        }
        if (!down) {
            bounds.uncut.setTop(cut.top());
            bounds.uncut.setBottom(cut.bottom());
        }
    }
    // What a control shows in its content item stays within the control; what a page
    // adds beside it (a caption at its left, say) may lie outside.
    const QRectF outerControl = bounds.control;
    const QQuickItem *content = nullptr;
    if (item->inherits("QQuickControl")) {
        content = item->property("contentItem").value<QQuickItem *>();
        bounds.control = box;
    }
    constexpr qreal Far = 1e9;
    for (QRectF *rect : { &bounds.uncut, &bounds.inWindow, &bounds.control }) {
        if (across) {
            rect->setLeft(-Far);
            rect->setRight(Far);
        }
        if (down) {
            rect->setTop(-Far);
            rect->setBottom(Far);
        }
    }
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        Bounds inner = bounds;
        if (content && child != content)
            inner.control = outerControl;
        visit(child, inner, opacity, walk);
    }
}

void PictureCheck::checkText(QQuickItem *item, const Bounds &bounds, Walk &walk) const
{
    const QString text = textOf(item);
    if (text.trimmed().isEmpty())
        return;
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    QRectF painted = box;
    if (item->inherits("QQuickText"))
        painted = item->mapRectToScene(item->boundingRect());
    if ((painted.united(box) & bounds.visible & walk.area).isEmpty())
        return;
    const QString who = describe(item, text);
    checkLanguage(item, text, who, walk);
    if (mayElide(item))
        return;

    if (item->inherits("QQuickText")) {
        if (item->property("truncated").toBool())
            walk.problems << who + QStringLiteral(": elided");
        else if (item->property("paintedWidth").toReal() > item->width() + Slack)
            walk.problems << who + QStringLiteral(": wider than its box");
    } else if (item->property("contentWidth").toReal() > item->width() + Slack) {
        walk.problems << who + QStringLiteral(": does not fit its field");
    }
    if (!within(painted, bounds.inWindow))
        walk.problems << who + QStringLiteral(": outside the window, at ") + where(painted);
    else if (!within(painted, bounds.uncut))
        walk.problems << who + QStringLiteral(": cut by its container");
    else if (!within(painted, bounds.control))
        walk.problems << who + QStringLiteral(": overflows the control it is part of");
}

void PictureCheck::checkControl(QQuickItem *item, const Bounds &bounds, Walk &walk) const
{
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (box.isEmpty() || (box & bounds.visible & walk.area).isEmpty())
        return;
    if (!within(box, bounds.inWindow))
        walk.problems << describe(item, item->property("text").toString())
                             + QStringLiteral(": partly outside the window, at ") + where(box);
}

// The rows of a list follow each other at its spacing: a gap or an overlap between two
// rows in sight is a layout caught half-way, a row whose height changed and whose
// neighbours have not yet moved.
void PictureCheck::checkRows(QQuickItem *view, const Bounds &bounds, Walk &walk) const
{
    // Sections put their headers between rows; a list laid out from its end runs backwards.
    const QObject *section = view->property("section").value<QObject *>();
    if (section && !section->property("property").toString().isEmpty())
        return;
    const bool vertical = view->property("orientation").toInt() == Qt::Vertical;
    // ListView.TopToBottom is 2, after Qt.LeftToRight and Qt.RightToLeft.
    if (vertical ? view->property("verticalLayoutDirection").toInt() != 2
                 : view->property("effectiveLayoutDirection").toInt() != Qt::LeftToRight)
        return;
    const qreal spacing = view->property("spacing").toReal();
    const int count = view->property("count").toInt();
    const QRectF shown = bounds.visible & walk.area & view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    // A table's rows are one height, but for the room a refused entry's reason takes under it.
    const bool even = vertical && view->property("evenRows").toBool();
    QList<QPair<int, QQuickItem *>> inSightRows;
    QQuickItem *previous = nullptr;
    for (int i = 0; i < count; ++i) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
        if (row && !row->isVisible())
            row = nullptr;
        if (even && row && !(row->mapRectToScene(QRectF(0, 0, row->width(), row->height())) & shown).isEmpty())
            inSightRows << qMakePair(i, row);
        if (previous && row) {
            const QRectF before = previous->mapRectToScene(QRectF(0, 0, previous->width(), previous->height()));
            const QRectF after = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            const qreal gap = vertical ? after.top() - before.bottom() : after.left() - before.right();
            const bool inSight = !(before.united(after) & shown).isEmpty();
            if (inSight && qAbs(gap - spacing) > Slack) {
                walk.problems << describe(view, QString())
                                     + QStringLiteral(": rows %1 and %2 %3 by %4 (at %5 and %6)")
                                           .arg(i - 1).arg(i)
                                           .arg(gap > spacing ? QStringLiteral("apart") : QStringLiteral("overlap"))
                                           .arg(qAbs(gap - spacing))
                                           .arg(where(before), where(after));
            }
        }
        previous = row;
    }
    // The height of a row with no reason under a field is the table's; a reason may add its
    // room to a row, nothing else may.
    int evenIndex = -1;
    qreal evenHeight = 0;
    for (const auto &[i, row] : std::as_const(inSightRows)) {
        if (reasonRoom(row) == 0) {
            evenIndex = i;
            evenHeight = row->height();
            break;
        }
    }
    if (evenIndex < 0)
        return;
    for (const auto &[i, row] : std::as_const(inSightRows)) {
        const qreal room = reasonRoom(row);
        if (row->height() < evenHeight - Slack || row->height() > evenHeight + room + Slack) {
            walk.problems << describe(view, QString())
                                 + QStringLiteral(": row %1 is %2 high, row %3 %4; a table's rows are even")
                                       .arg(i).arg(row->height()).arg(evenIndex).arg(evenHeight);
        }
    }
}

// A catalogue text that shows in its Russian source while the English catalogue is in
// use was looked up where the catalogue does not hold it, or never passed through it.
void PictureCheck::checkLanguage(QQuickItem *item, const QString &text, const QString &who, Walk &walk) const
{
    const auto found = catalogue().constFind(text.trimmed());
    if (found == catalogue().constEnd() || keepsRussian(item) || walk.keptRussian.contains(text.trimmed()))
        return;
    for (const CatalogueText &line : *found) {
        if (QCoreApplication::translate(line.context.constData(), line.source.constData()) == line.english) {
            walk.problems << who + QStringLiteral(": Russian, while the catalogue in use has \"%1\"").arg(line.english);
            return;
        }
    }
}
