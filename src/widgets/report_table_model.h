#pragma once

#include "report/report.h"

#include <QAbstractTableModel>

class RegionalFormat;

// The report's bins as the window's table: the period, its persons, the
// persons of the same period earlier, each location's persons when all are
// added up (between Earlier and the notes), and notes. Rows whose data are
// incomplete (no connection, photocell obstructed) are marked.
class ReportTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Period, Persons, Earlier, Notes, ColumnCount };

    explicit ReportTableModel(const RegionalFormat &format, QObject *parent = nullptr);

    void setReport(const report::Report &report);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The period of a bin as the table shows it: "07:00–08:00", or the date
    // and weekday of a day.
    QString periodText(const report::Bin &bin) const;
    // The notes on a bin; empty when there is nothing to say.
    QString notesText(const report::Bin &bin) const;
    // The column of the notes: after the locations' columns.
    int notesColumn() const { return Notes + int(m_report.locationBins.size()); }

private:
    const RegionalFormat &m_format;
    report::Report m_report;
};
