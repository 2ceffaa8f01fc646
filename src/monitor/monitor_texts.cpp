#include "monitor_texts.h"

#include "base/language_file.h"

namespace
{

language::LineTable<MonitorTexts> lineTable()
{
    using T = MonitorTexts;
    auto set = [](QString T::*member) {
        return [member](T &texts, const QString &text) { texts.*member = text; };
    };
    return {
        {10, set(&T::portError)},
        {11, set(&T::portOpen)},
        {14, set(&T::warning)},
        {16, set(&T::stopRecording)},
        {17, set(&T::error)},
        {18, set(&T::noPortSelected)},
        {19, set(&T::zeroNotConfirmed)},
        {20, set(&T::counterNotZeroed)},
        {21, set(&T::start)},
        {22, set(&T::zero)},
        {23, set(&T::dayHeader)},
        {24, set(&T::monthHeader)},
        {27, set(&T::linkRestored)},
        {28, set(&T::noLink)},
        {29, set(&T::photocellBlocked)},
        {31, set(&T::fileError)},
    };
}

} // namespace

MonitorTexts MonitorTexts::fromLines(const QStringList &languageLines)
{
    MonitorTexts texts;
    language::apply(languageLines, lineTable(), texts);
    return texts;
}

MonitorTexts MonitorTexts::load()
{
    const std::optional<QStringList> lines = language::readFile();
    return lines ? fromLines(*lines) : MonitorTexts();
}
