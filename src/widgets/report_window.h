#pragma once

#include "widgets/report_presenter.h"

#include <QWidget>
#include <functional>

class Clock;
class Monitor;
class QChartView;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

// The traffic report: a day, week or month of one location as a chart beside
// the same span earlier, its figures and the table of its bins, with exports.
// Not modal; while shown it follows the monitor's records. Shows what its
// ReportPresenter holds and forwards the person's choices to it.
class ReportWindow : public QWidget
{
    Q_OBJECT
public:
    // Asks where to save: the chosen path, empty when cancelled.
    using SaveChooser = std::function<QString(QWidget *parent, const QString &title,
                                              const QString &suggested, const QString &filter)>;

    ReportWindow(const Clock &clock, const RegionalFormat &format, QWidget *parent = nullptr);

    // The monitor whose folder and location it opens on and whose records it
    // follows.
    void attach(Monitor &monitor);
    // Shows the window on today's span of the configured location, the files
    // read again; a window already shown comes to the front.
    void open();

    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }
    // Where an export that failed is reported; the application's error box
    // unless set.
    void setErrorReport(std::function<void(const QString &)> report);

    ReportPresenter &presenter() { return m_presenter; }
    QChartView *chartView() const { return m_chartView; }

    // The export buttons' work, also for tests: the form chosen by the
    // extension, the file replaced whole or not at all; false after
    // reporting why.
    bool exportFile(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildControls();
    void showReport();
    void showSelection();
    void showHours(const report::Report &r);
    void exportWith(const QString &title, const QString &extension, const QString &filter);
    QString suggestedName(const QString &extension) const;

    ReportPresenter m_presenter;
    Monitor *m_monitor = nullptr;
    SaveChooser m_chooseSave;
    std::function<void(const QString &)> m_reportError;
    QString m_saveFolder; // where the last export went

    QComboBox *m_span = nullptr;
    QDateEdit *m_date = nullptr;
    QDateEdit *m_to = nullptr; // a range's last day
    QLabel *m_toDash = nullptr;
    QComboBox *m_location = nullptr;
    QPushButton *m_next = nullptr;
    QChartView *m_chartView = nullptr;
    QLabel *m_legend = nullptr;
    QFormLayout *m_form = nullptr;
    QLabel *m_today = nullptr;
    QLabel *m_todayName = nullptr;
    QLabel *m_busiestHourName = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_average = nullptr;
    QLabel *m_earlierTotal = nullptr;
    QLabel *m_change = nullptr;
    QLabel *m_busiestHour = nullptr;
    QLabel *m_busiestDay = nullptr;
    QLabel *m_notes = nullptr;
    QTableView *m_table = nullptr;
    QTableWidget *m_hours = nullptr;
    bool m_showing = false; // the controls are being set from the presenter
};
