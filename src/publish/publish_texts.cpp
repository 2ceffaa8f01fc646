#include "publish_texts.h"

#include "base/language_file.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

void installPublishTexts()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    if (!language::readFile())
        return; // the Polish source texts
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale::system(), QStringLiteral("talvik90_publish"), QStringLiteral("_"),
                         QStringLiteral(":/talvik90/i18n")))
        QCoreApplication::installTranslator(translator);
}
