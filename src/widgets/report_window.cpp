/*
 * Builds the report window and keeps it in step with its ReportPresenter. The controls pass
 * choices to the presenter, which makes the report and emits reportChanged(); showReport() then
 * rewrites the controls, chart, figures and hour table from what the presenter holds, with
 * m_showing set while the controls are filled so that their signals don't come back as new
 * choices. An attached Monitor supplies folder, location and recording details on open() and
 * announces written records, which are followed while the window is shown. Exports save the report
 * the presenter holds.
 */
#include "report_window.h"

#include "monitor/monitor.h"
#include "recording/file_names.h"
#include "report/report_table.h"
#include "reportchart/report_chart.h"
#include "reportchart/report_file.h"
#include "reportchart/report_pdf.h"
#include "widgets/application.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// The default for m_chooseSave. getSaveFileName() has further defaulted parameters, which a call
// through a function object can't leave out, so this narrows it to four. An empty result means the
// dialog was cancelled.
QString qtSaveDialog(QWidget *parent, const QString &title, const QString &suggested,
                     const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

// The second argument of tr() sets these words apart for translators from the same words
// elsewhere. A value outside the enum gives an empty string.
QString spanWord(report::Span span)
{
    switch (span) {
    case report::Span::Day:
        return ReportWindow::tr("dzień", "in a file name");
    case report::Span::Week:
        return ReportWindow::tr("tydzień", "in a file name");
    case report::Span::Month:
        return ReportWindow::tr("miesiąc", "in a file name");
    case report::Span::Year:
        return ReportWindow::tr("rok", "in a file name");
    case report::Span::Range:
        return ReportWindow::tr("okres", "in a file name");
    }
    return {};
}

// The chart's legend as wrapping text under it: the chart's own legend keeps
// one line, which a narrow window cuts.
QString legendHtml(const QChart *chart)
{
    QStringList entries;
    for (const QAbstractSeries *series : chart->series()) {
        // A series drawn more than once (each incomplete stretch) is named once.
        if (series->property("legendShown").isValid() && !series->property("legendShown").toBool())
            continue;
        // A series that is neither area nor line keeps an invalid colour, whose name() is black's,
        // and the square mark.
        QColor colour;
        QString mark = QStringLiteral("■");
        if (const auto *area = qobject_cast<const QAreaSeries *>(series)) {
            colour = area->brush().color();
        } else if (const auto *line = qobject_cast<const QLineSeries *>(series)) {
            colour = line->pen().color();
            mark =
                line->pen().style() == Qt::SolidLine ? QStringLiteral("━━") : QStringLiteral("╍╍");
        }
        // The mark and its name stay on one line; wrapping happens at the plain spaces between
        // entries. The name is escaped because it lands in markup, and the three-argument arg()
        // fills all places in one pass, so a %1 inside a name stays as it is.
        entries.append(QStringLiteral("<span style=\"white-space:nowrap\"><span "
                                      "style=\"color:%1\">%2</span>&nbsp;%3</span>")
                           .arg(colour.name(), mark, series->name().toHtmlEscaped()));
    }
    return entries.join(QStringLiteral(" &nbsp; "));
}

QString locationText(const QString &location)
{
    return location.isEmpty() ? ReportWindow::tr("(bez nazwy)") : location;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel *figure(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Notes name the folder's files: outside text, never taken as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The presenter is a member that also has the window as its QObject parent. That works because
// members are destroyed before the base class deletes its children, and the presenter takes itself
// off that list. Qt::Window gives a window of its own even with a parent widget.
ReportWindow::ReportWindow(const Clock &clock, const RegionalFormat &format, QWidget *parent)
    : QWidget(parent, Qt::Window), m_presenter(clock, format, this), m_chooseSave(qtSaveDialog),
      m_reportError(Application::reportError)
{
    setObjectName(QStringLiteral("reportWindow"));
    setWindowTitle(tr("Raport ruchu osób"));
    resize(1100, 700);
    buildControls();
    // Connected after buildControls(), because showReport() writes to the widgets made there.
    connect(&m_presenter, &ReportPresenter::reportChanged, this, &ReportWindow::showReport);
}

// Creates the widgets, lays them out and connects them last: the first addItem() moves a combo box
// from index -1 to 0 and would otherwise reach the presenter as a choice.
void ReportWindow::buildControls()
{
    // The choice of span, day and location.
    m_span = new QComboBox(this);
    m_span->setObjectName(QStringLiteral("spanBox"));
    // The span travels as item data, which showSelection() looks up with findData(), so no code
    // relies on the entries' order.
    m_span->addItem(tr("Dzień"), int(report::Span::Day));
    m_span->addItem(tr("Tydzień"), int(report::Span::Week));
    m_span->addItem(tr("Miesiąc"), int(report::Span::Month));
    m_span->addItem(tr("Rok"), int(report::Span::Year));
    m_span->addItem(tr("Zakres dat"), int(report::Span::Range));
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dateEdit"));
    m_date->setCalendarPopup(true);
    // A typed date counts once it is complete (Enter or leaving the field),
    // not at every digit.
    m_date->setKeyboardTracking(false);
    m_date->setDisplayFormat(m_presenter.format().shortDateFormat());
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("toEdit"));
    m_to->setCalendarPopup(true);
    m_to->setKeyboardTracking(false);
    m_to->setDisplayFormat(m_presenter.format().shortDateFormat());
    m_toDash = new QLabel(QStringLiteral("–"), this);
    QPushButton *previous = button(tr("◀ Poprzedni"), "previousButton", this);
    QPushButton *next = button(tr("Następny ▶"), "nextButton", this);
    m_next = next;
    QPushButton *today = button(tr("Dziś"), "todayButton", this);
    // Alt+Left and Alt+Right, as a browser goes back and forth.
    previous->setShortcut(QKeySequence(QKeySequence::Back));
    next->setShortcut(QKeySequence(QKeySequence::Forward));
    previous->setToolTip(
        tr("Poprzedni okres (%1)").arg(previous->shortcut().toString(QKeySequence::NativeText)));
    next->setToolTip(
        tr("Następny okres (%1)").arg(next->shortcut().toString(QKeySequence::NativeText)));
    m_location = new QComboBox(this);
    m_location->setObjectName(QStringLiteral("locationBox"));
    m_location->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QPushButton *reread = button(tr("Odśwież"), "refreshButton", this);

    auto *choice = new QHBoxLayout;
    choice->addWidget(new QLabel(tr("Okres:"), this));
    choice->addWidget(m_span);
    choice->addSpacing(8);
    choice->addWidget(previous);
    choice->addWidget(m_date);
    choice->addWidget(m_toDash);
    choice->addWidget(m_to);
    choice->addWidget(next);
    choice->addWidget(today);
    choice->addSpacing(16);
    choice->addWidget(new QLabel(tr("Lokalizacja:"), this));
    choice->addWidget(m_location);
    choice->addStretch(1);
    choice->addWidget(reread);

    // The chart, and the figures beside it.
    m_chartView = new QChartView(this);
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumSize(480, 260);
    m_legend = new QLabel(this);
    m_legend->setObjectName(QStringLiteral("legendLabel"));
    m_legend->setWordWrap(true);
    m_legend->setAlignment(Qt::AlignCenter);
    auto *figures = new QGroupBox(tr("Podsumowanie"), this);
    auto *form = new QFormLayout(figures);
    m_total = figure("totalLabel", figures);
    m_average = figure("averageLabel", figures);
    m_earlierTotal = figure("earlierTotalLabel", figures);
    m_change = figure("changeLabel", figures);
    m_busiestHour = figure("busiestHourLabel", figures);
    m_busiestDay = figure("busiestDayLabel", figures);
    m_today = figure("todayLabel", figures);
    m_notes = figure("notesLabel", figures);
    // Every figure wraps rather than being cut at the box's edge.
    for (QLabel *label : {m_total, m_average, m_today, m_earlierTotal, m_change, m_busiestHour,
                          m_busiestDay, m_notes})
        label->setWordWrap(true);
    m_busiestHourName = new QLabel(tr("Najwięcej w godzinie:"), figures);
    m_todayName = new QLabel(figures);
    form->addRow(tr("Razem:"), m_total);
    form->addRow(tr("Średnio dziennie:"), m_average);
    form->addRow(m_todayName, m_today);
    form->addRow(tr("Poprzedni okres:"), m_earlierTotal);
    form->addRow(tr("Zmiana:"), m_change);
    form->addRow(m_busiestHourName, m_busiestHour);
    form->addRow(tr("Najwięcej w dniu:"), m_busiestDay);
    form->addRow(m_notes);
    // Kept for setRowVisible(), which hides the row of today's persons together with its name.
    m_form = form;
    figures->setMinimumWidth(290);
    figures->setMaximumWidth(380);
    auto *chartAndLegend = new QVBoxLayout;
    chartAndLegend->addWidget(m_chartView, 1);
    chartAndLegend->addWidget(m_legend);
    auto *upper = new QHBoxLayout;
    upper->addLayout(chartAndLegend, 1);
    upper->addWidget(figures, 0, Qt::AlignTop);

    // The bins, and the exports.
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("binTable"));
    m_table->setModel(m_presenter.table());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(false);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumHeight(120);
    QPushButton *csv = button(tr("Tabela CSV…"), "csvButton", this);
    QPushButton *xlsx = button(tr("Tabela XLSX…"), "xlsxButton", this);
    QPushButton *png = button(tr("Wykres PNG…"), "pngButton", this);
    QPushButton *svg = button(tr("Wykres SVG…"), "svgButton", this);
    QPushButton *pdf = button(tr("Raport PDF…"), "pdfButton", this);
    QPushButton *close = button(tr("Zamknij"), "closeButton", this);
    auto *exports = new QVBoxLayout;
    exports->addWidget(new QLabel(tr("Zapisz:"), this));
    for (QPushButton *b : {csv, xlsx, png, svg, pdf})
        exports->addWidget(b);
    exports->addStretch(1);
    exports->addWidget(close);
    // Persons by hour and weekday beside the bins, coloured as in the PDF.
    m_hours = new QTableWidget(24, 7, this);
    m_hours->setObjectName(QStringLiteral("hourTable"));
    m_hours->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_hours->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_hours->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    // The hours stay the same, so their headers are set once here, 7 giving "07:00"; the weekday
    // headers come with each report in showHours().
    for (int h = 0; h < 24; ++h)
        m_hours->setVerticalHeaderItem(
            h, new QTableWidgetItem(QStringLiteral("%1:00").arg(h, 2, 10, QChar(u'0'))));
    auto *tables = new QTabWidget(this);
    tables->setObjectName(QStringLiteral("tableTabs"));
    tables->addTab(m_table, tr("Tabela"));
    tables->addTab(m_hours, tr("Godziny i dni tygodnia"));
    auto *lower = new QHBoxLayout;
    lower->addWidget(tables, 1);
    lower->addLayout(exports);

    auto *all = new QVBoxLayout(this);
    all->addLayout(choice);
    all->addLayout(upper, 3);
    all->addLayout(lower, 2);

    // showSelection() sets these controls in code, which sends the same signals as a user's
    // choice. Without the test of m_showing they would call the setters here, and could make
    // another report while one is being shown.
    connect(m_span, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_showing)
            m_presenter.setSpan(report::Span(m_span->itemData(index).toInt()));
    });
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (!m_showing)
            m_presenter.setDate(date);
    });
    connect(m_to, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (!m_showing)
            m_presenter.setRangeEnd(date);
    });
    connect(m_location, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_showing || index < 0)
            return;
        // An unnamed location still has a valid QVariant holding an empty string; the entry for
        // the sum of them all was added without data, and that tells the two apart.
        const QVariant location = m_location->itemData(index);
        if (location.isValid())
            m_presenter.setLocation(location.toString());
        else
            m_presenter.setAllLocations(true);
    });
    connect(previous, &QPushButton::clicked, this, [this] { m_presenter.step(-1); });
    connect(next, &QPushButton::clicked, this, [this] { m_presenter.step(1); });
    connect(today, &QPushButton::clicked, this, [this] { m_presenter.goToToday(); });
    // reopen() rather than refresh(), so that locations with new files show up too.
    connect(reread, &QPushButton::clicked, this, [this] { m_presenter.reopen(); });
    // The five exports differ in title, extension and filter. exportFile() is given the path
    // alone, so the kind of file has to follow from it.
    connect(csv, &QPushButton::clicked, this, [this] {
        exportWith(tr("Zapisz tabelę jako CSV"), QStringLiteral(".csv"),
                   QStringLiteral("CSV (*.csv)"));
    });
    connect(xlsx, &QPushButton::clicked, this, [this] {
        exportWith(tr("Zapisz tabelę jako XLSX"), QStringLiteral(".xlsx"),
                   QStringLiteral("Excel (*.xlsx)"));
    });
    connect(png, &QPushButton::clicked, this, [this] {
        exportWith(tr("Zapisz wykres jako PNG"), QStringLiteral(".png"),
                   QStringLiteral("PNG (*.png)"));
    });
    connect(svg, &QPushButton::clicked, this, [this] {
        exportWith(tr("Zapisz wykres jako SVG"), QStringLiteral(".svg"),
                   QStringLiteral("SVG (*.svg)"));
    });
    connect(pdf, &QPushButton::clicked, this, [this] {
        exportWith(tr("Zapisz raport jako PDF"), QStringLiteral(".pdf"),
                   QStringLiteral("PDF (*.pdf)"));
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void ReportWindow::attach(Monitor &monitor)
{
    // The pointer is kept for open(), so the monitor must live as long as the window is used. Each
    // call adds a connection; a second call with the same monitor would pass on each record twice.
    m_monitor = &monitor;
    connect(&monitor, &Monitor::recordWritten, this,
            [this](const OutputFiles::Row &row) { m_presenter.recordWritten(row.time); });
}

void ReportWindow::setErrorReport(std::function<void(const QString &)> report)
{
    m_reportError = std::move(report);
}

void ReportWindow::open()
{
    if (m_monitor) {
        // The folder the monitor writes into now, else the configured one.
        const QString dayFile = m_monitor->files().dayFile();
        const QString folder =
            dayFile.isEmpty() ? m_monitor->settings().folder : QFileInfo(dayFile).absolutePath();
        // Before m_presenter.open(), which makes a report at once and needs the period and start
        // word for it.
        m_presenter.setRecording(m_monitor->settings().periodSeconds(), m_monitor->texts().start);
        m_presenter.open(folder, m_monitor->settings().location);
    }
    if (!isVisible()) {
        // Large enough for the chart and the table, never past the screen.
        const QRect screen =
            (parentWidget() ? parentWidget()->screen() : this->screen())->availableGeometry();
        // 1366 x 768 keeps room for a panel and the window's frame.
        resize(QSize(1100, 700).boundedTo(screen.size() * 0.9));
        // rect() must have the new size by now to give the true centre. With 1366 x 768 available,
        // nine tenths are 1229 x 691, so 1100 x 691 is asked for. A window already on screen keeps
        // its place and size.
        move(screen.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void ReportWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing makes no report by itself; with a monitor attached, open() has made one just before,
    // and from here on new records keep it current.
    m_presenter.setFollowing(true);
}

void ReportWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // While hidden, records cause no remaking, and a waiting one is dropped.
    m_presenter.setFollowing(false);
}

void ReportWindow::showSelection()
{
    const ReportSelection &s = m_presenter.selection();
    // Until this is cleared at the end, the handlers in buildControls() ignore the controls'
    // signals; an early return added in between would leave the controls without effect.
    m_showing = true;
    m_span->setCurrentIndex(m_span->findData(int(s.span)));
    // No day after today, and no span after the one that holds it.
    m_date->setMaximumDate(m_presenter.today());
    // The maximum comes first because setDate() cuts to it: past midnight the old maximum would
    // still be yesterday and hold the new day back.
    m_date->setDate(s.date);
    const bool range = s.span == report::Span::Range;
    m_to->setVisible(range);
    m_toDash->setVisible(range);
    m_to->setMaximumDate(m_presenter.today());
    m_to->setMinimumDate(s.date);
    // Both limits are set before the value, for the same reason. The minimum keeps a range from
    // ending before its first day; for the other spans the field is hidden.
    m_to->setDate(s.last());
    m_next->setEnabled(m_presenter.canStepForward());
    m_location->clear();
    for (const QString &location : m_presenter.locations())
        m_location->addItem(locationText(location), location);
    // The sum of them all: an entry no location's name can be (no data).
    if (m_presenter.locations().size() > 1)
        m_location->addItem(tr("(wszystkie lokalizacje)"));
    // The sum is the last entry; a single location is found by its name, which the presenter keeps
    // in the list.
    m_location->setCurrentIndex(s.allLocations ? m_location->count() - 1
                                               : m_location->findData(s.location));
    m_showing = false;
}

void ReportWindow::showReport()
{
    showSelection();
    const report::Report &r = m_presenter.report();
    const RegionalFormat &format = m_presenter.format();
    setWindowTitle(
        tr("Raport ruchu osób – %1")
            .arg(r.allLocations() ? tr("wszystkie lokalizacje") : locationText(r.location)));

    // QChartView::setChart() leaves the former chart to the caller, so it is deleted here, after
    // the swap, when the view no longer uses it.
    QChart *old = m_chartView->chart();
    QChart *chart = reportchart::make(r);
    m_legend->setText(legendHtml(chart));
    chart->legend()->hide();
    m_chartView->setChart(chart);
    delete old;

    using report::FigureId;
    const QList<report::Figure> figures = report::figures(r, format);
    const auto text = [&figures](FigureId id) { return report::figure(figures, id).text; };
    // A running span says how far it is counted, and that the earlier one is
    // counted as far.
    const QString cut = report::cutText(r.span, r.until, format);
    m_total->setText(r.running() ? tr("%1 (%2)").arg(r.total).arg(cut) : QString::number(r.total));
    const bool today = r.todayPersons.has_value();
    m_form->setRowVisible(m_today, today);
    if (today) {
        m_todayName->setText(report::figure(figures, FigureId::Today).name + u':');
        m_today->setText(text(FigureId::Today));
    }
    // With no day on record there is no count to add and the average's own text stands alone. For
    // a running span the label speaks of full days.
    m_average->setText(
        r.daysWithRecords > 0
            ? (r.running() ? tr("%1 (pełne dni z zapisami: %2)") : tr("%1 (dni z zapisami: %2)"))
                  .arg(text(FigureId::DailyAverage), text(FigureId::DaysWithRecords))
            : text(FigureId::DailyAverage));
    m_earlierTotal->setText(
        QStringLiteral("%1 (%2)").arg(text(FigureId::EarlierTotal), text(FigureId::EarlierSpan)));
    m_change->setText(r.running() && r.changePercent
                          ? tr("%1 (porównanie %2)").arg(text(FigureId::Change), cut)
                          : text(FigureId::Change));
    // A busiest stretch longer than one is named a period: a length of 2 reads "Najwięcej w
    // okresie:".
    m_busiestHourName->setText(r.busiestHourLength > 1 ? tr("Najwięcej w okresie:")
                                                       : tr("Najwięcej w godzinie:"));
    m_busiestHour->setText(text(FigureId::BusiestHour));
    m_busiestDay->setText(text(FigureId::BusiestDay));
    // All locations: each one's total above the notes.
    QStringList notes;
    for (const report::Figure &f : figures)
        if (f.id == FigureId::LocationTotal)
            notes.append(f.name + QStringLiteral(" ") + f.text);
    m_notes->setText((notes + report::reportNotes(r)).join(u'\n'));
    // The presenter resets the table model before it emits, so the columns are measured with the
    // new contents.
    m_table->resizeColumnsToContents();
    showHours(r);
}

void ReportWindow::showHours(const report::Report &r)
{
    // The largest count is needed before the first cell, since each colour depends on it. It stays
    // 0 when nobody was counted.
    qint64 most = 0;
    for (const QList<qint64> &day : r.hourByWeekday)
        for (const qint64 n : day)
            most = std::max(most, n);
    for (int d = 0; d < 7; ++d) {
        m_hours->setHorizontalHeaderItem(d, new QTableWidgetItem(report::weekdayShortName(d + 1)));
        for (int h = 0; h < 24; ++h) {
            // value() gives 0 for a day or hour the report lacks, so the grid is filled to the
            // last cell.
            const qint64 n = r.hourByWeekday.value(d).value(h);
            auto *item = new QTableWidgetItem(QString::number(n));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            const QColor fill = reportchart::heatColour(n, most);
            item->setBackground(fill);
            // The mask drops the alpha byte: 0xff204060 becomes 0x204060. Dark fills get white
            // text, the others black.
            item->setForeground(report::darkHeat(fill.rgb() & 0xffffff) ? QColor(Qt::white)
                                                                        : QColor(Qt::black));
            // The table owns its items and deletes the one replaced here, so nothing has to be
            // freed by hand.
            m_hours->setItem(h, d, item);
        }
    }
}

QString ReportWindow::suggestedName(const QString &extension) const
{
    // The name carries the span's first day: a CSV of May 2024 ends in "miesiąc_2024-05-01.csv".
    const report::Report &r = m_presenter.report();
    QString folder = m_saveFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The date with dashes: "…_YYYYMMDD.csv" would be the name of a daily
    // file, which a report never replaces.
    return QDir(folder).filePath(tr("raport", "the start of a file name") +
                                 QStringLiteral("_%1%2_%3%4")
                                     .arg(filenames::prefix(r.location), spanWord(r.span),
                                          r.first.toString(QStringLiteral("yyyy-MM-dd")),
                                          extension));
}

void ReportWindow::exportWith(const QString &title, const QString &extension, const QString &filter)
{
    QString path = m_chooseSave(this, title, suggestedName(extension), filter);
    if (path.isEmpty())
        return;
    // A bare "maj" becomes "maj.csv" from the CSV button; a suffix typed by the user stays,
    // whichever button was pressed.
    if (QFileInfo(path).suffix().isEmpty())
        path += extension;
    // Remembered after success alone, so a folder that could not be written is not suggested next
    // time.
    if (exportFile(path))
        m_saveFolder = QFileInfo(path).absolutePath();
}

// Writes the report last made, the one on show. On failure it hands the reason to m_reportError
// and returns false, which leaves m_saveFolder as it was.
bool ReportWindow::exportFile(const QString &path)
{
    QString error;
    if (reportchart::writeReportFile(m_presenter.report(), m_presenter.format(), path, &error))
        return true;
    m_reportError(tr("Nie można zapisać pliku %1: %2").arg(QDir::toNativeSeparators(path), error));
    return false;
}
