#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

class Clock;
class Monitor;
class QProcess;

// Last week's PDF report, written by the monitor itself every Monday: at the
// first record after Monday 00:05, into the folder of the settings' [Report]
// WeeklyPdfFolder (empty: none), once a week, never again when the file is
// there. The program writes it as `talvik90 --report week ... --output
// x.pdf` in a process of its own, so the monitor maps nothing of the report
// (Qt Gui, Charts) and its event loop never waits for the drawing. What came
// of it is a line of the event log.
class WeeklyReport : public QObject
{
    Q_OBJECT
public:
    // `program` is the talvik90 that writes the report (by default this
    // program itself).
    WeeklyReport(Monitor &monitor, const Clock &clock, QString program = QString(),
                 QObject *parent = nullptr);
    ~WeeklyReport() override;

    // The settings' section and key of the folder.
    static constexpr char kSection[] = "Report";
    static constexpr char kFolderKey[] = "WeeklyPdfFolder";

    // The Monday of the week whose report is due at `now`: the week before
    // the current one, once its Monday's 00:05 has passed.
    static std::optional<QDate> dueWeek(const QDateTime &now);
    // The report's file for the week of `monday` and `location`.
    static QString fileName(const QString &folder, const QString &location, const QDate &monday);

    // Looks at the clock: writes the due week's report unless it is there,
    // is being written or was tried within the hour.
    void recordWritten();
    bool isWriting() const { return m_running != nullptr; }

signals:
    // A writing ended: whether the file is there.
    void finished(bool written, const QString &path);

private:
    void write(const QDate &monday, const QString &path);

    Monitor &m_monitor;
    const Clock &m_clock;
    QString m_program;
    QProcess *m_running = nullptr;
    QDate m_done;        // the week whose file is there
    QDateTime m_nextTry; // after a failure, not before
    // The settings file's time when it last said 'off': read again only
    // once it changed, not at every record.
    QDateTime m_offAsOf;
};
