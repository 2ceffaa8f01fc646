#include "report_table_model.h"

#include "base/regional_format.h"
#include "reportchart/chart_layout.h"

#include <QBrush>
#include <QColor>
#include <QFont>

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
    return parent.isValid() ? 0 : int(m_report.bins.size());
}

int ReportTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ReportTableModel::periodText(const report::Bin &bin) const
{
    if (m_report.span == report::Span::Day) {
        // The bin's label carries the UTC offset on a day with a clock change.
        const QString end = bin.end.date() > bin.start.date()
                                ? QStringLiteral("24:00")
                                : bin.end.toString(QStringLiteral("HH:mm"));
        return bin.label.size() > 5 ? bin.label : bin.label + QStringLiteral("–") + end;
    }
    const QDate day = bin.start.date();
    return m_format.date(day) + u' ' + reportchart::weekdayName(day.dayOfWeek());
}

QString ReportTableModel::notesText(const report::Bin &bin) const
{
    QStringList notes;
    if (bin.incomplete)
        notes.append(QStringLiteral("niepełne dane (brak połączenia)"));
    if (bin.photocell)
        notes.append(QStringLiteral("fotokomórka zasłonięta"));
    if (bin.wider) {
        const QString since = bin.periodStart.date() == bin.start.date()
                                  ? bin.periodStart.toString(QStringLiteral("HH:mm"))
                                  : m_format.date(bin.periodStart.date()) + u' ' +
                                        bin.periodStart.toString(QStringLiteral("HH:mm"));
        notes.append(QStringLiteral("okres dłuższy niż słupek (od %1)").arg(since));
    }
    if (bin.covered)
        notes.append(QStringLiteral("liczone w dłuższym okresie dalej"));
    else if (bin.rows == 0)
        notes.append(QStringLiteral("brak zapisów"));
    return notes.join(QStringLiteral("; "));
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_report.bins.size())
        return {};
    const report::Bin &bin = m_report.bins.at(index.row());
    const bool marked = bin.incomplete || bin.photocell;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Period:
            return periodText(bin);
        case Persons:
            // A bin inside a longer period has no persons of its own: no zero.
            return bin.covered ? QStringLiteral("–") : QString::number(bin.persons);
        case Earlier:
            return index.row() < m_report.earlier.size()
                       ? QString::number(m_report.earlier.at(index.row()).persons)
                       : QString();
        case Notes:
            return notesText(bin);
        }
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == Persons || index.column() == Earlier
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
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
    switch (section) {
    case Period:
        return m_report.span == report::Span::Day ? QStringLiteral("Godzina")
                                                  : QStringLiteral("Dzień");
    case Persons:
        return QStringLiteral("Osoby");
    case Earlier:
        return QStringLiteral("Poprzedni okres");
    case Notes:
        return QStringLiteral("Uwagi");
    }
    return {};
}
