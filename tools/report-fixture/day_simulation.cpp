#include "day_simulation.h"

#include "base/regional_format.h"
#include "base/text_file.h"
#include "monitor/monitor_texts.h"
#include "recording/error_letters.h"
#include "recording/file_names.h"
#include "recording/output_files.h"

#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <numeric>

namespace
{

// Persons per hour at a wall time: closed at night, a morning and a larger
// afternoon peak.
double rateAt(int secondOfDay, int peak)
{
    const double h = secondOfDay / 3600.0;
    if (h < 7 || h >= 21)
        return 0.02 * peak;
    const double morning = std::exp(-std::pow((h - 10.5) / 1.5, 2));
    const double afternoon = std::exp(-std::pow((h - 16.5) / 2.0, 2));
    return peak * (0.15 + 0.55 * morning + 0.85 * afternoon);
}

} // namespace

qint64 simulate(const DaySimulation &s)
{
    const RegionalFormat format = RegionalFormat::fromSystem();
    const MonitorTexts texts;
    const OutputFiles::FileStart start{s.location, s.insertLocation,
                                       s.dayHeader.isEmpty() ? texts.dayHeader : s.dayHeader,
                                       texts.monthHeader};
    QRandomGenerator random(s.seed);
    OutputFiles files(format);

    // Wall-clock slots at multiples of the period from local midnight, each
    // wall time as often as the clock shows it (twice in the repeated hour).
    const qint64 step = std::gcd(qint64(s.periodSeconds), qint64(3600));
    const qint64 from = s.first.startOfDay().toSecsSinceEpoch();
    const qint64 to = s.first.addDays(s.days).startOfDay().toSecsSinceEpoch();

    qint32 total = 0;
    qint32 carried = 0; // persons the counter held while it did not answer
    qint64 previous = from;
    qint64 rows = 0;
    QDate fileDay;
    QStringList lines;
    const auto flush = [&]() -> bool {
        if (lines.isEmpty())
            return true;
        const bool ok =
            textfile::appendLines(filenames::make(s.folder, s.location, fileDay).day, lines);
        lines.clear();
        return ok;
    };
    textfile::ensureFolder(s.folder);
    for (qint64 e = from; e <= to; e += step) {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(e);
        const int second = t.time().msecsSinceStartOfDay() / 1000;
        if (second % s.periodSeconds != 0)
            continue;
        // The persons of the period: the rate at its middle, rounded at random.
        const double expected = rateAt(second, s.peakPerHour) * double(e - previous) / 3600.0;
        qint32 persons = qint32(expected);
        if (random.generateDouble() < expected - persons)
            ++persons;
        previous = e;
        // No answer from 14:20 to 14:40: the persons come with the next row.
        QString letters;
        if (second > 14 * 3600 + 20 * 60 && second <= 14 * 3600 + 40 * 60) {
            letters = QStringLiteral("C");
            carried += persons;
            persons = 0;
        } else {
            persons += carried;
            carried = 0;
        }
        if (random.bounded(1000) == 0)
            letters = letters::withPhotocell(letters);
        total = (total + persons) % 1000000;
        const OutputFiles::Row row{t, total, persons, letters};
        ++rows;
        if (s.throughOutputFiles) {
            files.prepare(s.folder, s.location, t.date());
            if (files.writeRecord(row, start, t.date()) == OutputFiles::Written::None)
                return -1;
            continue;
        }
        if (t.date() != fileDay) {
            if (!flush())
                return -1;
            fileDay = t.date();
            if (!QFile::exists(filenames::make(s.folder, s.location, fileDay).day)) {
                if (start.insertLocation && !filenames::trimmedLocation(s.location).isEmpty())
                    lines.append(filenames::trimmedLocation(s.location));
                lines.append(start.dayHeader);
            }
        }
        // The line as OutputFiles writes it (a test holds the two alike).
        lines.append(format.date(t.date()) + u',' + format.time(t.time()) + u',' +
                     QString::number(total) + u',' + QString::number(persons) + u',' + letters);
        if (lines.size() >= 20000) {
            if (!flush())
                return -1;
        }
    }
    return flush() ? rows : -1;
}
