/*
 * Serves a copy of the latest report to a table view, one row for each bin. The locations' columns
 * go in at index Notes and push the notes to the right, so data() and headerData() first test for
 * a location's column and then map the real notes column back to Notes. setReport() resets the
 * whole model, since both counts come from the report.
 */
#include "report_table_model.h"

#include "base/regional_format.h"
#include "report/report_table.h"

#include <QBrush>
#include <QColor>
#include <QFont>

// Only a reference to the format is kept: it must outlive the model.
ReportTableModel::ReportTableModel(const RegionalFormat &format, QObject *parent)
    : QAbstractTableModel(parent), m_format(format)
{
}

void ReportTableModel::setReport(const report::Report &report)
{
    beginResetModel();
    m_report = report;
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: cells have no children.
    return parent.isValid() ? 0 : int(m_report.bins.size());
}

int ReportTableModel::columnCount(const QModelIndex &parent) const
{
    // With two locations there are 6 columns: 0 to 2 as in Column, 3 and 4 the locations', 5 the
    // notes.
    return parent.isValid() ? 0 : ColumnCount + int(m_report.locationBins.size());
}

QString ReportTableModel::periodText(const report::Bin &bin) const
{
    return report::periodText(m_report, bin, m_format);
}

QString ReportTableModel::notesText(const report::Bin &bin) const
{
    return report::binNotes(bin, m_format);
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_report.bins.size())
        return {};
    const report::Bin &bin = m_report.bins.at(index.row());
    const bool marked = bin.incomplete || bin.photocell;
    // A location's own column (all locations added up).
    const int location = index.column() - Notes;
    if (location >= 0 && location < m_report.locationBins.size()) {
        if (role == Qt::DisplayRole)
            return bin.covered || bin.later
                       ? QStringLiteral("–")
                       : QString::number(m_report.locationBins.at(location).value(index.row()));
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // Column 3 of a report with locations was answered above, so Notes here means the real notes
    // column alone.
    const int column = index.column() == notesColumn() ? int(Notes) : index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Period:
            return periodText(bin);
        case Persons:
            // A bin inside a longer period has no persons of its own: no zero.
            // Nor does a bin after now.
            return bin.covered || bin.later ? QStringLiteral("–") : QString::number(bin.persons);
        case Earlier:
            // The earlier bins are matched by row and may be fewer; a row past their end stays
            // blank, while a dash marks a bin flagged as later.
            if (index.row() >= m_report.earlier.size())
                return QString();
            return m_report.earlier.at(index.row()).later
                       ? QStringLiteral("–")
                       : QString::number(m_report.earlier.at(index.row()).persons);
        case Notes:
            return notesText(bin);
        }
        return {};
    case Qt::TextAlignmentRole:
        return column == Persons || column == Earlier ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Tested first, so a marked bin that is also wider turns grey.
        if (marked)
            return QBrush(QColor(0xe4, 0xe4, 0xe4));
        if (bin.wider)
            return QBrush(QColor(0xe3, 0xee, 0xfa));
        return {};
    case Qt::FontRole:
        if (marked) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    case Qt::ToolTipRole:
        return notesText(bin);
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The exports' titles: date, hour, persons, earlier, notes.
    const QStringList titles = report::tableTitles(m_report, m_format);
    const int location = section - Notes;
    if (location >= 0 && location < m_report.locationBins.size()) {
        // The names and locationBins share one index, so both lists must keep the same order.
        const QString name = m_report.locations.value(location);
        return name.isEmpty() ? tr("(bez nazwy)") : name;
    }
    if (section == notesColumn())
        section = Notes;
    switch (section) {
    case Period:
        // Date and hour share the Period column, so the titles run one ahead of the enum from here
        // on: Persons, 1, takes title 2.
        return m_report.hourly() ? titles.at(1) : titles.at(0);
    case Persons:
        return titles.at(2);
    case Earlier:
        return titles.at(3);
    case Notes:
        return titles.at(4);
    }
    return {};
}
