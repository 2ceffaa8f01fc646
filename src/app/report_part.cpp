// The report piece: the report command and the report window.

#include "app/report_command.h"
#include "base/language_file.h"
#include "base/translations.h"
#include "widgets/monitor_windows.h"
#include "widgets/report_window.h"

extern "C" Q_DECL_EXPORT int talvik90_report_main(int argc, char **argv)
{
    return runReportCommand(argc, argv);
}

extern "C" Q_DECL_EXPORT void talvik90_open_report(MonitorWindows &windows)
{
    // The report's texts came with this piece, after the window's start
    // installed the program's texts: the same rule once more, before its
    // window is made. (The piece has its own copy of the rule's state, so the
    // window's translators stay; the same texts twice do no harm.)
    static const bool translated =
        (language::installTranslations(language::Texts::load().fromFile(), QLocale::system(),
                                       language::Catalogues::Program),
         true);
    Q_UNUSED(translated);
    windows.reportWindow().open();
}
