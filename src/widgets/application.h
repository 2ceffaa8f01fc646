#pragma once

#include "base/language_file.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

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
    // Loads Qt's translations for the texts in force now ("lang.dat" in the
    // current directory or not), in place of those loaded before. False when
    // Qt has none for that language (English, the C locale): Qt's own English.
    bool loadQtTexts();
    // The language file as read at start (or by the last loadQtTexts()),
    // which every window takes its texts from.
    const language::Texts &languageTexts() const { return m_languageTexts; }

private:
    language::Texts m_languageTexts;
    QTranslator m_qtTexts;
};
