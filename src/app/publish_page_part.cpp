// The window's publishing piece: publishing with its settings page.

#include "app/parts.h"
#include "publish/publishing.h"
#include "widgets/monitor_windows.h"
#include "widgets/publish_page.h"
#include "widgets/publish_settings.h"

namespace
{

class PublishPagePart : public parts::Publisher
{
public:
    // attachPublishPage takes m_publishing, which therefore has to be built first.
    PublishPagePart(MonitorWindows &windows, Prompts &prompts, const RegionalFormat &format,
                    std::function<void(const QString &)> warn)
        : m_publishing(windows.monitor(), format, std::move(warn)),
          m_page(attachPublishPage(windows.settingsDialog(), m_publishing, prompts))
    {
    }
    void finish(QDeadlineTimer deadline) override { m_publishing.finish(deadline); }
    void openPage() override { m_page->exec(); }

private:
    // Members are built in the order they are declared here, whatever the initialiser list says:
    // keep this one above m_page.
    Publishing m_publishing;
    PublishPage *m_page; // a child of the settings dialog
};

} // namespace

// C linkage keeps the name unmangled, so a lookup of parts::kAttachPublishing with dlsym finds it.
// The signature has to match parts::AttachPublishing, because the cast there is unchecked.
extern "C" Q_DECL_EXPORT parts::Publisher *
talvik90_attach_publishing(MonitorWindows &windows, Prompts &prompts, const RegionalFormat &format,
                           std::function<void(const QString &)> warn)
{
    return new PublishPagePart(windows, prompts, format, std::move(warn));
}
