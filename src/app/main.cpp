#include "core/app_info.h"
#include "core/clock.h"
#include "core/environment.h"
#include "core/regional_format.h"
#include "core/shutdown_signals.h"
#include "settings/settings_dialog.h"
#include "ui/about_window.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/message_box_prompts.h"

int main(int argc, char **argv)
{
    Application app(argc, argv);
    app.setApplicationName(kApplicationTitle);

    SystemClock clock;
    MessageBoxPrompts prompts;
    // The windows are created in this order: each creation relies on the one
    // before it.
    TForm1 form(clock, prompts, Environment::fromSystem(), RegionalFormat::fromSystem());
    prompts.setParent(&form);
    TFUstaw settings(form.monitor(), form.laCount, &form);
    TFInfo info(&form);
    form.setDialogs(&settings, &info);

    ShutdownSignals shutdownSignals;
    QObject::connect(&shutdownSignals, &ShutdownSignals::requested, &form, &TForm1::closeWithoutAsking);

    form.show();
    return app.exec();
}
