#include "publish_texts.h"

#include "base/language_file.h"
#include "base/translations.h"

#include <QCoreApplication>

void installPublishTexts()
{
    // The program's one rule, unless the window's application (or a call
    // before) has applied it already.
    if (language::translationsInstalled() || !QCoreApplication::instance())
        return;
    language::installTranslations(language::Texts::load().fromFile(), QLocale::system(),
                                  language::Catalogues::Program);
}
