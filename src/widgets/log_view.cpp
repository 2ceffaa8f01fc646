#include "log_view.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextLayout>

namespace
{
// Lines kept shaped beyond those of the last paint: a few screens.
constexpr qsizetype kKeptLines = 256;

// A scroll bar that repaints when its slider's pixels or its arrows' states
// change, not for every change of its range or value: an appended line with
// the oldest taken off moves both and back within one event, and a slider
// over 201 lines moves by less than a pixel for most new lines. The look is
// compared once the event's changes are done.
class LogScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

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
