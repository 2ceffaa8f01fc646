#pragma once

#include <QDate>
#include <QDateTime>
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
    // is not touched.
    Written writeRecord(const Row &row, const FileStart &start, const QDate &today) const;

private:
    bool writeMonth(const Row &row, const FileStart &start, const QDate &today) const;

    const RegionalFormat &m_format;
    QDate m_day;
    QString m_log;
    QString m_dayFile;
    QString m_monthFile;
};
