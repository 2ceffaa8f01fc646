#include "application.h"

#include "base/app_info.h"
#include "base/language_file.h"
#include "base/translations.h"

#include <QMessageBox>
#include <exception>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("talvik90"));
    loadQtTexts();
}

QLocale Application::qtTextsLocale(bool languageFile, const QLocale &userLocale)
{
    return language::qtTextsLocale(languageFile, userLocale);
}

void Application::loadQtTexts()
{
    // The file is taken as the windows take it: one they cannot read leaves
    // the built-in texts.
    m_languageTexts = language::Texts::load();
    language::installTranslations(m_languageTexts.fromFile());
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
    // The text names files and says what the system said: never markup.
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text + u'.', QMessageBox::Ok,
                    activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
