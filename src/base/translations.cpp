/*
 * Chooses the language from whether a language file was read and from the user's locale, then
 * swaps the application's translators to match. The list of installed translators and the flag
 * that a choice was made are static, so a repeated call replaces the earlier set instead of adding
 * to it.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace language
{

namespace
{

// Those installed by the last call, owned by the application.
QList<QPointer<QTranslator>> &installed()
{
    // The application may delete its children first; QPointer then turns null instead of dangling.
    static QList<QPointer<QTranslator>> translators;
    return translators;
}

bool &decided()
{
    static bool once = false;
    return once;
}

void install(const QLocale &locale, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    // load() tries the locale's languages after the name and "_"; a translator that finds no file
    // or cannot be installed is deleted at once.
    if (translator->load(locale, name, QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator))
        installed().append(translator);
    else
        delete translator;
}

} // namespace

QLocale qtTextsLocale(bool languageFile, const QLocale &userLocale)
{
    return languageFile ? userLocale : QLocale(QLocale::Polish, QLocale::Poland);
}

QLocale::Language programLanguage(bool languageFile, const QLocale &userLocale)
{
    // With a language file, a German locale gives English here, though qtTextsLocale() still
    // returns German.
    return !languageFile || userLocale.language() == QLocale::Polish ? QLocale::Polish
                                                                     : QLocale::English;
}

QLocale::Language installTranslations(bool languageFile, const QLocale &userLocale,
                                      Catalogues catalogues)
{
    // Set before the early return below, so a call without an application counts as well.
    decided() = true;
    for (const QPointer<QTranslator> &translator : std::as_const(installed())) {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    // The entries are null after the deletes and would otherwise pile up with each call.
    installed().clear();
    const QLocale::Language language = programLanguage(languageFile, userLocale);
    if (!QCoreApplication::instance())
        return language;
    // Qt asks the translator installed last first, so the program's catalogues come before Qt's.
    if (catalogues == Catalogues::ProgramAndQt)
        install(qtTextsLocale(languageFile, userLocale), QStringLiteral("qtbase"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // The source texts are Polish: only another language needs a catalogue.
    if (language != QLocale::Polish) {
        const QString folder = QStringLiteral(":/talvik90/i18n");
        const QLocale locale(language);
        for (const QString &file : QDir(folder).entryList({QStringLiteral("talvik90_*.qm")})) {
            // "talvik90_report_en.qm": loaded by its name without the language.
            const QString name = file.section(u'_', 0, -2);
            install(locale, name, folder);
        }
    }
    return language;
}

bool translationsInstalled()
{
    return decided();
}

} // namespace language
