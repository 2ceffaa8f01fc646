/*
 * Remembers in m_set whether it set QT_NO_GLIB itself, so a caller's value stays and done() may
 * run twice.
 */
#include "base/event_loop.h"

#include <QByteArray>
#include <QtGlobal>

namespace eventloop
{

QtLoopWhileMade::QtLoopWhileMade()
{
    if (!qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        return;
    qputenv("QT_NO_GLIB", "1");
    m_set = true;
}

void QtLoopWhileMade::done()
{
    if (m_set)
        qunsetenv("QT_NO_GLIB");
    m_set = false;
}

} // namespace eventloop
