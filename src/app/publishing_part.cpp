// The publishing piece: [Mqtt] and [Http] for a running monitor.

#include "app/parts.h"
#include "publish/publishing.h"

namespace
{

// Adapts Publishing to the parts::Publisher interface, so the program can run and finish it
// through virtual calls without linking to it.
class PublishingPart : public parts::Publisher
{
public:
    PublishingPart(Monitor &monitor, const RegionalFormat &format,
                   std::function<void(const QString &)> warn)
        : m_publishing(monitor, format, std::move(warn))
    {
    }
    void finish(QDeadlineTimer deadline) override { m_publishing.finish(deadline); }

private:
    Publishing m_publishing;
};

} // namespace

extern "C" Q_DECL_EXPORT parts::Publisher *
talvik90_start_publishing(Monitor &monitor, const RegionalFormat &format,
                          std::function<void(const QString &)> warn)
{
    // The caller owns the result: runHeadless keeps it in a unique_ptr and calls finish() after
    // the event loop ends.
    return new PublishingPart(monitor, format, std::move(warn));
}
