#include "headless.h"

#include "app/shutdown_signals.h"
#include "core/clock.h"
#include "core/environment.h"
#include "core/monitor.h"
#include "core/regional_format.h"

#include <QCoreApplication>

#include <cstdio>

namespace
{
void printLine(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stream, "%s\n", bytes.constData());
    std::fflush(stream);
}
} // namespace

void HeadlessView::appendLogLine(const QString &line)
{
    ++m_lines;
    printLine(stdout, line);
}

bool HeadlessPrompts::question(const QString &caption, const QString &text)
{
    printLine(stderr, caption + QStringLiteral(": ") + text + QStringLiteral(" (no)"));
    return false;
}

void HeadlessPrompts::error(const QString &caption, const QString &text)
{
    printLine(stderr, caption + QStringLiteral(": ") + text);
}

void HeadlessPrompts::fileError(const QString &caption, const QString &text)
{
    printLine(stderr, caption + QStringLiteral(": ") + text);
}

int runHeadless(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ShutdownSignals shutdown; // before start-up, so no signal is missed
    SystemClock clock;
    HeadlessView view;
    HeadlessPrompts prompts;
    Monitor monitor(clock, view, prompts, Environment::fromSystem(), RegionalFormat::fromSystem());
    monitor.start();

    QObject::connect(&shutdown, &ShutdownSignals::requested, &app, [&] {
        monitor.close();
        QCoreApplication::quit();
    });
    return app.exec();
}
