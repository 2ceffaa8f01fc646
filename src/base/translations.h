#pragma once

#include <QLocale>

// The one rule for the language of every text that is not a line of the
// language file (the report window, its chart and exports, publishing, Qt's
// own buttons): Polish with the built-in texts; with a "lang.dat" the
// person's locale decides, as Qt's own texts follow it. The program's
// catalogues are Polish in the source with English beside them, so any locale
// other than Polish gets English.
namespace language
{

// The language of Qt's own texts (the Yes and No of boxes, the folder
// chooser): Polish without a language file, the user's locale with one.
QLocale qtTextsLocale(bool languageFile, const QLocale &userLocale);
// The language of the program's own translated texts: Polish or English.
QLocale::Language programLanguage(bool languageFile, const QLocale &userLocale);

// What to install: Qt's own texts only where a person sees Qt's buttons and
// choosers (the window); the command line and the headless monitor keep
// Qt's English messages inside their English lines.
enum class Catalogues { ProgramAndQt, Program };

// Installs into the application, for the texts in force, every catalogue of
// the program it holds (talvik90_*.qm under :/talvik90/i18n) and, when asked,
// Qt's own translations, in place of those this installed before; the
// program's language.
QLocale::Language installTranslations(bool languageFile,
                                      const QLocale &userLocale = QLocale::system(),
                                      Catalogues catalogues = Catalogues::ProgramAndQt);
// Whether installTranslations() has run (in this part of the program).
bool translationsInstalled();

} // namespace language
