#include "core/app_info.h"
#include "core/clock.h"
#include "core/environment.h"
#include "core/headless.h"
#include "core/regional_format.h"
#include "core/shutdown_signals.h"
#include "settings/settings_dialog.h"
#include "ui/about_window.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/message_box_prompts.h"

int main(int argc, char **argv)
{
    // Unattended boxes run the same monitor without a display.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--headless") == 0)
            return runHeadless(argc, argv);
    }

    Application app(argc, argv);
    app.setApplicationName(kApplicationTitle);

    // Caught from the start: a signal that comes during start-up is handled
    // once the event loop runs.
    ShutdownSignals shutdownSignals;
    SystemClock clock;
    MessageBoxPrompts prompts;
    // The windows are created in this order: each creation relies on the one
    // before it.
    TForm1 form(clock, prompts, Environment::fromSystem(), RegionalFormat::fromSystem());
    prompts.setParent(&form);
    TFUstaw settings(form.monitor(), form.laCount, &form);
    TFInfo info(&form);
    form.setDialogs(&settings, &info);

    QObject::connect(&shutdownSignals, &ShutdownSignals::requested, &form,
                     &TForm1::closeWithoutAsking);

    form.show();
    return app.exec();
}
