#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class RegionalFormat;

// The three files of a day in the destination folder: the event log, the
// daily CSV file and the monthly CSV file. Owns their names and writes the
// rows of a record.
class OutputFiles
{
public:
    explicit OutputFiles(const RegionalFormat &format) : m_format(format) {}

    // Names the files of `day` (the event log with the letter rule of a
    // further start) and creates the folder when missing.
    void prepare(const QString &folder, const QString &location, const QDate &day);

    QDate day() const { return m_day; }
    QString logFile() const { return m_log; }
    QString dayFile() const { return m_dayFile; }
    QString monthFile() const { return m_monthFile; }

    // What new CSV files begin with.
    struct FileStart {
        QString location;
        bool insertLocation = false;
        QString dayHeader;
        QString monthHeader;
    };
    struct Row {
        QDateTime time;
        qint32 total = 0;
        qint32 increment = 0;
        QString letters;
    };
    enum class Written { Both, DayOnly, None };
    // Appends the row to the daily file and applies it to the monthly file,
    // whose row for `today` grows or is added. Without the daily row the month
    // is not touched. A monthly update that fails is kept and applied before
    // the next update of any monthly file, to its own file and the row of its
    // own date, so the month never falls short of its daily rows; DayOnly
    // while any of them waits.
    Written writeRecord(const Row &row, const FileStart &start, const QDate &today);

    // Monthly updates not yet written (one per file and date).
    qsizetype missedMonthUpdates() const { return m_missedMonth.size(); }

private:
    struct MonthUpdate {
        QString file;
        QDate today;
        Row row;
    };
    bool writeMonth(const MonthUpdate &update, const FileStart &start);
    bool applyToMonthFile(const QString &file, const QList<MonthUpdate> &updates,
                          const FileStart &start) const;

    const RegionalFormat &m_format;
    QDate m_day;
    QString m_log;
    QString m_dayFile;
    QString m_monthFile;
    QList<MonthUpdate> m_missedMonth;
};

// Past this size a monthly file is taken as not one of ours: a month of rows
// is a few kilobytes.
inline constexpr qint64 kMaxMonthFileBytes = 4 * 1024 * 1024;
