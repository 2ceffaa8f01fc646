#include "count_display.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace
{

constexpr int kDigits = 6;

int widestDigits(QFont font, int pixels)
{
    // Qt's pixel size is the em height, which is the character height.
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QString(kDigits, QChar(digit))));
    return widest;
}

} // namespace

int countPixelSize(const QFont &font, const QSize &room)
{
    const int height = std::max(1, room.height());
    const int wide = widestDigits(font, height);
    if (wide <= room.width())
        return height;
    // Widths grow about in proportion to the size; hinting and rounding
    // leave a pixel or two to find by measuring.
    int pixels = std::clamp(height * std::max(0, room.width()) / wide, 1, height);
    while (pixels > 1 && widestDigits(font, pixels) > room.width())
        --pixels;
    while (pixels < height && widestDigits(font, pixels + 1) <= room.width())
        ++pixels;
    return pixels;
}

void fitCountFont(QLabel *display)
{
    QFont font = display->font();
    font.setPixelSize(countPixelSize(font, display->contentsRect().size()));
    display->setFont(font);
}

void CountLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::EnabledChange || event->type() == QEvent::StyleChange) {
        m_glyphs.clear();
        m_placedValid = false;
    }
    QLabel::changeEvent(event);
}

const CountLabel::Glyph &CountLabel::glyph(QChar c)
{
    const auto found = m_glyphs.constFind(c.unicode());
    if (found != m_glyphs.constEnd())
        return *found;
    const QFontMetrics metrics(font());
    const QString text(c);
    // A glyph may reach past its advance and its bounding box by a pixel
    // of antialiasing: a margin keeps all of it.
    constexpr int kMargin = 2;
    const QRect bounds = metrics.boundingRect(text).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    QImage image(bounds.size() * m_glyphRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_glyphRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(-bounds.topLeft(), text);
    painter.end();
    return *m_glyphs.insert(c.unicode(),
                            Glyph{image, bounds.topLeft(), metrics.horizontalAdvance(c)});
}

QList<CountLabel::Placed> CountLabel::placement(const QString &shown)
{
    if (m_glyphRatio != devicePixelRatioF()) {
        m_glyphs.clear();
        m_glyphRatio = devicePixelRatioF();
        m_placedValid = false;
    }
    if (m_placedValid && shown == m_placedText && alignment() == m_placedAlignment)
        return m_placed;
    QList<Placed> placed;
    if (!shown.isEmpty()) {
        const QFontMetrics metrics(font());
        const QRect room = contentsRect();
        // As the label places plain text: the line's advance against the
        // aligned edge, the line's height centred. The advances are the
        // characters' own, kept with their images: the count's faces do not
        // kern digits, and shaping the text again at every new total would
        // cost more than its paint.
        int width = 0;
        for (const QChar c : shown)
            width += glyph(c).advance;
        int left = room.left();
        if (alignment() & Qt::AlignRight)
            left = room.right() + 1 - width;
        else if (alignment() & Qt::AlignHCenter)
            left = room.left() + (room.width() - width) / 2;
        const int baseline = room.top() + (room.height() - metrics.height()) / 2 + metrics.ascent();
        int x = left;
        for (const QChar c : shown) {
            const Glyph &g = glyph(c);
            const QSize size = (QSizeF(g.image.size()) / m_glyphRatio).toSize();
            placed.append({c, QRect(QPoint(x, baseline) + g.offset, size)});
            x += g.advance;
        }
    }
    if (shown == text()) {
        m_placedText = shown;
        m_placedAlignment = alignment();
        m_placed = placed;
        m_placedValid = true;
    }
    return placed;
}

void CountLabel::showCount(const QString &shown)
{
    const QString before = text();
    if (shown == before)
        return;
    if (!isVisible() || !updatesEnabled()) {
        setText(shown);
        return;
    }
    const QList<Placed> old = placement(before);
    // QLabel repaints all of itself for a new text: held back, and only the
    // characters that are not where they were asked for.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(shown);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    const QList<Placed> now = placement(shown);
    QRegion changed;
    for (const Placed &p : old)
        if (!now.contains(p))
            changed += p.rect;
    for (const Placed &p : now)
        if (!old.contains(p))
            changed += p.rect;
    update(changed);
}

void CountLabel::resizeEvent(QResizeEvent *event)
{
    m_placedValid = false;
    QLabel::resizeEvent(event);
}

void CountLabel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    for (const Placed &p : placement(text())) {
        if (event->rect().intersects(p.rect))
            painter.drawImage(p.rect.topLeft(), glyph(p.character).image);
    }
}
