#include "application.h"

#include "core/app_info.h"

#include <QMessageBox>
#include <exception>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("talvik90"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
    return false;
}

void Application::reportError(const QString &text)
{
    QMessageBox::critical(activeWindow(), kApplicationTitle, text + u'.', QMessageBox::Ok);
}
