#include "publish_settings.h"

#include "publish/publishing.h"
#include "widgets/publish_page.h"
#include "widgets/settings_dialog.h"

PublishPage *attachPublishPage(SettingsDialog &dialog, Publishing &publishing, Prompts &prompts)
{
    auto *page = new PublishPage(publishing, prompts, &dialog);
    // After the main window took the settings: publishing follows a new
    // location at once.
    QObject::connect(&dialog, &SettingsDialog::settingsChosen, &publishing, [&publishing] {
        if (publishing.location() != publishing.publishedLocation())
            publishing.reload(QDeadlineTimer(1000));
    });
    return page;
}
