#include "log_view.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextLayout>

namespace
{
// Lines kept shaped beyond those of the last paint: a few screens.
constexpr qsizetype kKeptLines = 256;

// The scroll bar's groove, drawn once and copied from then on, in bands. Fusion
// fills it with a gradient of one span a pixel row, and Qt's raster engine
// (6.4) hands a fill of 96 spans or more to its thread pool: a hand-over and
// a pool thread woken at every repaint, which is every line while the log
// fills. The groove looks the same until the bar's size, state or palette
// changes, and a copy of fewer rows stays on the painting thread.
class GrooveCacheStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarGroove)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatioF();
        const Key key{bar->rect.size(), bar->state.toInt(), bar->activeSubControls.toInt(),
                      bar->palette.cacheKey(), ratio};
        if (m_groove.isNull() || !(key == m_key)) {
            QStyleOptionSlider groove = *bar;
            groove.rect = QRect(QPoint(), bar->rect.size());
            groove.subControls = SC_ScrollBarGroove;
            QPixmap pixmap(bar->rect.size() * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter pixmapPainter(&pixmap);
            QProxyStyle::drawComplexControl(control, &groove, &pixmapPainter, widget);
            m_groove = pixmap;
            m_key = key;
        }
        // The slider and the arrows over it, band by band too: while the log
        // holds its first dozen lines the slider is as long as the groove.
        QStyleOptionSlider rest = *bar;
        rest.subControls &= ~SC_ScrollBarGroove;
        constexpr int kBandRows = 64;
        const int width = bar->rect.width();
        const int height = bar->rect.height();
        for (int y = 0; y < height; y += kBandRows) {
            const int rows = qMin(kBandRows, height - y);
            const QRect band(bar->rect.left(), bar->rect.top() + y, width, rows);
            painter->drawPixmap(band.topLeft(), m_groove,
                                QRectF(0, y * ratio, width * ratio, rows * ratio));
            painter->save();
            painter->setClipRect(band, Qt::IntersectClip);
            QProxyStyle::drawComplexControl(control, &rest, painter, widget);
            painter->restore();
        }
    }

private:
    struct Key {
        QSize size;
        uint state = 0;
        uint active = 0;
        qint64 palette = 0;
        qreal ratio = 0;
        bool operator==(const Key &) const = default;
    };
    mutable Key m_key;
    mutable QPixmap m_groove;
};

// A scroll bar that repaints when its slider's pixels or its arrows' states
// change, not for every change of its range or value: an appended line with
// the oldest taken off moves both and back within one event, and a slider
// over 201 lines moves by less than a pixel for most new lines. The look is
// compared once the event's changes are done.
class LogScrollBar : public QScrollBar
{
public:
    LogScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
    {
        // Fusion's groove is the same wherever the slider is, so a copy of it
        // stays right; with another style the bar draws as that style does.
        const QString name = QApplication::style()->name();
        if (name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            return;
        if (QStyle *same = QStyleFactory::create(name)) {
            auto *cached = new GrooveCacheStyle(same);
            cached->setParent(this);
            setStyle(cached);
        }
    }

protected:
    void sliderChange(SliderChange change) override
    {
        if (change != SliderValueChange && change != SliderRangeChange) {
            m_shown = look();
            QScrollBar::sliderChange(change);
            return;
        }
        if (m_checkQueued)
            return;
        m_checkQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_checkQueued = false;
                const Look now = look();
                if (now != m_shown) {
                    m_shown = now;
                    update();
                }
            },
            Qt::QueuedConnection);
    }

private:
    struct Look {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &) const = default;
    };
    Look look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        this),
                value() == minimum(), value() == maximum()};
    }

    Look m_shown;
    bool m_checkQueued = false;
};
} // namespace

LogView::LogView(QWidget *parent) : QPlainTextEdit(parent)
{
    auto *bar = new LogScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(bar);
    // The editor pages by its own lines when the bar's trough is clicked.
    connect(bar, SIGNAL(actionTriggered(int)), this,
            SLOT(_q_verticalScrollbarActionTriggered(int)));
}

const QStaticText &LogView::shaped(const QString &line)
{
    auto found = m_shaped.find(line);
    if (found == m_shaped.end()) {
        QStaticText text(line);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font());
        found = m_shaped.insert(line, text);
    }
    return *found;
}

void LogView::paintEvent(QPaintEvent *event)
{
    if (textCursor().hasSelection()) {
        QPlainTextEdit::paintEvent(event);
        return;
    }
    // Where the editor would draw each line of the blocks in view.
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().text().color());
    const QRect exposed = event->rect();
    const int bottom = viewport()->rect().height();
    QSet<QString> drawn;
    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && offset.y() <= bottom;
         block = block.next()) {
        const QRectF box = blockBoundingRect(block).translated(offset);
        if (block.isVisible() && box.bottom() >= exposed.top() && box.top() <= exposed.bottom()) {
            const QTextLayout *layout = block.layout();
            const QString text = block.text();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const QString part = text.mid(line.textStart(), line.textLength());
                painter.drawStaticText(offset + layout->position() + line.position(), shaped(part));
                drawn.insert(part);
            }
        }
        offset.ry() += box.height();
    }
    if (m_shaped.size() > kKeptLines + drawn.size()) {
        for (auto it = m_shaped.begin(); it != m_shaped.end();)
            it = drawn.contains(it.key()) ? std::next(it) : m_shaped.erase(it);
    }
}

void LogView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        m_shaped.clear();
    QPlainTextEdit::changeEvent(event);
}
