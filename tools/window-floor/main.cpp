// The floor of a Qt Widgets window's memory on this platform: the large
// digits, a read-only log that keeps its last 201 lines, two buttons, and a
// line and a new count every second, with nothing else: no serial line, no
// files, no settings, no translations. scripts/bench --compare reads its peak
// memory beside the monitor's window.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(352, 268);
    auto *count = new QLabel(QStringLiteral("0"), &window);
    QFont digits = count->font();
    digits.setPointSize(48);
    digits.setBold(true);
    count->setFont(digits);
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count->setGeometry(8, 4, 337, 93);
    auto *log = new QPlainTextEdit(&window);
    log->setReadOnly(true);
    log->setUndoRedoEnabled(false);
    log->setMaximumBlockCount(201);
    log->setGeometry(8, 103, 257, 158);
    (new QPushButton(QStringLiteral("Ustawienia"), &window))->setGeometry(270, 104, 75, 25);
    (new QPushButton(QStringLiteral("Info"), &window))->setGeometry(270, 144, 75, 25);
    window.show();

    int total = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++total;
        count->setText(QString::number(total));
        log->appendPlainText(QDateTime::currentDateTime().toString(Qt::ISODate) +
                             QStringLiteral(" - %1 - 1").arg(total));
    });
    tick.start(1000);
    return app.exec();
}
