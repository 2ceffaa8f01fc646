#include "window_placement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QRect centredGeometry(const QRect &available, const QSize &size, const QMargins &frame)
{
    const QRect outer(QPoint(), size.grownBy(frame));
    const QPoint frameTopLeft = available.center() - outer.center();
    return QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size);
}

namespace
{

// Watches the window for its show and its platform window for the moment the
// frame becomes known.
class CentredPlacement : public QObject
{
public:
    explicit CentredPlacement(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            watchHandle();
            m_settled = false;
            place(knownFrame());
        } else if (watched == m_handle &&
                   (event->type() == QEvent::Move ||
                    (event->type() == QEvent::Expose && m_handle->isExposed()))) {
            // Until the first expose after a show the window manager may still
            // have moved the window; after it only a new frame places it again.
            const QMargins now = m_handle->frameMargins();
            if (!m_settled || (!now.isNull() && now != m_placedWith))
                place(knownFrame());
            if (event->type() == QEvent::Expose)
                m_settled = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watchHandle()
    {
        QWindow *handle = m_window->windowHandle();
        if (handle == m_handle)
            return;
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        if (m_handle)
            m_handle->installEventFilter(this);
    }

    // The frame as the window system reports it now; while it reports none
    // (a window not framed yet), the frame seen last.
    QMargins knownFrame()
    {
        const QMargins now = m_handle ? m_handle->frameMargins() : QMargins();
        if (!now.isNull())
            m_lastFrame = now;
        return m_lastFrame;
    }

    void place(const QMargins &frame)
    {
        m_placedWith = frame;
        const QScreen *screen = m_window->screen();
        if (!screen)
            return;
        const QRect target = centredGeometry(screen->availableGeometry(), m_window->size(), frame);
        if (m_window->geometry() != target)
            m_window->setGeometry(target);
    }

    QWidget *m_window;
    QPointer<QWindow> m_handle;
    QMargins m_lastFrame;
    QMargins m_placedWith;
    bool m_settled = false;
};

} // namespace

void keepCentredOnScreen(QWidget *window)
{
    new CentredPlacement(window);
}
