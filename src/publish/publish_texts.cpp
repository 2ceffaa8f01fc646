#include "publish_texts.h"

#include "base/language_file.h"
#include "base/translations.h"

#include <QCoreApplication>

void installPublishTexts()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    // The program's one rule; the window's application has applied it
    // already, the headless monitor has not.
    language::installTranslations(language::Texts::load().fromFile());
}
