#pragma once

#include "base/language_file.h"

#include <QApplication>
#include <QLocale>

// The application object. An error that no handler caught (a settings file
// that cannot be written) ends in the default error report: a box with the
// error icon, the application title as caption, the error's text and a full
// stop. The program goes on.
//
// Qt's own texts (the Yes and No of the boxes, the folder chooser) speak the
// language of the program's texts: Polish beside the built-in Polish texts,
// the language of the user's locale beside a "lang.dat".
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    static void reportError(const QString &text);

    // The language of Qt's own texts: Polish without a language file, the
    // user's locale with one.
    static QLocale qtTextsLocale(bool languageFile, const QLocale &userLocale);
    // Reads "lang.dat" in the current directory again and installs Qt's and
    // the program's translations for the texts in force, in place of those
    // loaded before (language::installTranslations, the one rule).
    void loadQtTexts();
    // The language file as read at start (or by the last loadQtTexts()),
    // which every window takes its texts from.
    const language::Texts &languageTexts() const { return m_languageTexts; }

private:
    language::Texts m_languageTexts;
};
