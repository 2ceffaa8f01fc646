#include "main_window.h"

#include "base/language_file.h"
#include "monitor/monitor.h"
#include "settings/profile_file.h"
#include "widgets/about_window.h"
#include "widgets/application.h"
#include "widgets/count_display.h"
#include "widgets/count_faces.h"
#include "widgets/log_view.h"
#include "widgets/program_icon.h"
#include "widgets/settings_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

namespace
{
// Client area of the window as laid out, and its smallest size.
constexpr int kClientWidth = 352;
constexpr int kClientHeight = 268;
// The count's height at that size: larger, it keeps this share of the height
// and the log takes the rest (and all the added width).
constexpr int kCountHeight = kClientHeight - 175;
constexpr int kMinClientWidth = 352;
constexpr int kMinClientHeight = 206;

QFont boldFont(int pixels)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}
} // namespace

MainWindow::MainWindow(QWidget *parent, const language::Texts &texts)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_reportError(Application::reportError)
{
    setObjectName(QStringLiteral("Form1"));
    // The application's icon, so that every window and box of the program
    // has it, also those without a parent.
    QApplication::setWindowIcon(programIcon());
    setMinimumSize(kMinClientWidth, kMinClientHeight);
    resize(kClientWidth, kClientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(11);
    setFont(windowFont);

    m_count = new CountLabel(this);
    m_count->setObjectName(QStringLiteral("laCount"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_count->setAutoFillBackground(true);
    QPalette countPal = m_count->palette();
    countPal.setColor(QPalette::Window, Qt::black);
    countPal.setColor(QPalette::WindowText, Qt::red);
    m_count->setPalette(countPal);
    // No style hint: a type-writer or fixed-pitch hint makes fontconfig
    // choose a monospace face (a dot in every zero) when Arial is missing;
    // without it Arial resolves to its metric twin, Liberation Sans.
    QFont countFont(QStringLiteral("Arial Black"));
    countFont.setBold(true);
    countFont.setPixelSize(96);
    m_count->setFont(countFont);
    m_count->setText(QStringLiteral("laCount"));

    m_log = new LogView(this);
    m_log->setObjectName(QStringLiteral("Memo1"));
    m_log->setReadOnly(true);
    // A line wider than the log is cut at its right edge.
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The beginnings of the lines always show: the editor would scroll
    // sideways to its cursor at the end of the last line when first shown.
    QScrollBar *sideways = m_log->horizontalScrollBar();
    connect(sideways, &QScrollBar::valueChanged, m_log, [sideways] { sideways->setValue(0); });
    // New lines stay in view unless the person scrolled up, also when a
    // resize (maximise and restore) moves the scroll range under the view:
    // the editor itself follows only while its last line is in view.
    QScrollBar *vertical = m_log->verticalScrollBar();
    connect(vertical, &QScrollBar::rangeChanged, this, [this, vertical] {
        if (m_followLog)
            vertical->setValue(vertical->maximum());
    });
    connect(vertical, &QScrollBar::valueChanged, this,
            [this, vertical](int value) { m_followLog = value >= vertical->maximum(); });
    m_log->setFont(boldFont(11));
    // Nobody edits the log: an undo history would keep every line ever
    // appended or taken off, and grow for as long as the monitor runs.
    m_log->setUndoRedoEnabled(false);

    m_settingsButton = new QPushButton(this);
    m_settingsButton->setObjectName(QStringLiteral("btnUstawienia"));
    m_settingsButton->setFont(boldFont(11));
    m_aboutButton = new QPushButton(this);
    m_aboutButton->setObjectName(QStringLiteral("btnInfo"));
    m_aboutButton->setFont(boldFont(11));
    m_reportButton = new QPushButton(this);
    m_reportButton->setObjectName(QStringLiteral("btnRaport"));
    m_reportButton->setFont(boldFont(11));
    setTabOrder(m_log, m_settingsButton);
    setTabOrder(m_settingsButton, m_aboutButton);
    setTabOrder(m_aboutButton, m_reportButton);
    connect(m_settingsButton, &QPushButton::clicked, this, &MainWindow::openSettings);
    connect(m_aboutButton, &QPushButton::clicked, this, &MainWindow::openAbout);
    connect(m_reportButton, &QPushButton::clicked, this, &MainWindow::openReport);
    layOut();

    // Top left corner, then the font files of the current directory.
    move(0, 0);
    registerFonts();
    showTexts(texts);
}

MainWindow::~MainWindow()
{
    removeFonts();
}

void MainWindow::attach(Monitor &monitor, std::function<SettingsDialog &()> settings,
                        std::function<AboutWindow &()> about)
{
    m_monitor = &monitor;
    m_makeSettings = std::move(settings);
    m_makeAbout = std::move(about);
    showCountFace(monitor.settings().font);
    fitCount();
}

SettingsDialog &MainWindow::settingsDialog()
{
    if (!m_settings) {
        SettingsDialog &settings = m_makeSettings();
        m_settings = &settings;
        connect(&settings, &SettingsDialog::settingsChosen, this, &MainWindow::applySettings);
        connect(&settings, &SettingsDialog::countFontChosen, this, &MainWindow::setCountFont);
        connect(&settings, &SettingsDialog::zeroRequested, m_monitor, &Monitor::zeroCounter);
        settings.showPortStatus(m_monitor->portStatus());
        settings.showCountFont({m_count->font(), m_count->palette().color(QPalette::WindowText)});
    }
    return *m_settings;
}

AboutWindow &MainWindow::aboutWindow()
{
    if (!m_about)
        m_about = &m_makeAbout();
    return *m_about;
}

void MainWindow::setReportOpener(std::function<void()> open)
{
    m_openReport = std::move(open);
}

void MainWindow::setErrorReport(std::function<void(const QString &)> report)
{
    m_reportError = std::move(report);
}

void MainWindow::showTexts(const language::Texts &texts)
{
    using L = language::Line;
    const language::WindowTexts t = texts.forWindow(language::kMainWindowOrder);
    m_settingsButton->setText(t[L::Settings]);
    m_aboutButton->setText(t[L::About]);
    m_reportButton->setText(t[L::Report]);
}

void MainWindow::registerFonts()
{
    // Looked for in the current directory; a missing file is passed over.
    for (const char *name : {"speculum.ttf", "VeraMoBd.ttf", "Couriero.ttf"}) {
        const QString file = QString::fromLatin1(name);
        m_fontIds.append(QFileInfo(file).isFile() ? QFontDatabase::addApplicationFont(file) : -1);
    }
}

void MainWindow::removeFonts()
{
    // Couriero, speculum, VeraMoBd.
    for (const int index : {2, 0, 1}) {
        if (index < m_fontIds.size() && m_fontIds.at(index) >= 0)
            QFontDatabase::removeApplicationFont(m_fontIds.at(index));
    }
    m_fontIds.clear();
}

QString MainWindow::countText() const
{
    return m_count->text();
}

void MainWindow::setCountText(const QString &text)
{
    m_count->showCount(text);
}

void MainWindow::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

int MainWindow::logLineCount() const
{
    return m_logLines;
}

void MainWindow::appendLogLine(const QString &line)
{
    QTextDocument *document = m_log->document();
    if (m_linesToDrop == 0 && m_logLines == 1 && document->isEmpty()) {
        // The first line is empty and is the editor's only block, which
        // appendPlainText would fill with this line instead of adding one.
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertBlock();
        end.insertText(line);
    } else if (m_linesToDrop == 0) {
        m_log->appendPlainText(line);
    } else {
        // The editor's own block limit takes the oldest line off while it
        // appends, and then scrolls the log by one line; taking it off by
        // itself would repaint the whole log at every line once it is full.
        document->setMaximumBlockCount(document->blockCount() + 1 - m_linesToDrop);
        m_log->appendPlainText(line);
        document->setMaximumBlockCount(0);
        m_linesToDrop = 0;
    }
    ++m_logLines;
}

void MainWindow::deleteFirstLogLine()
{
    if (m_logLines == 0)
        return;
    // Goes with the next appended line, which always follows at once.
    ++m_linesToDrop;
    --m_logLines;
}

void MainWindow::clearLog()
{
    m_log->clear();
    m_logLines = 0;
    m_linesToDrop = 0;
}

void MainWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::openSettings()
{
    if (!m_makeSettings || !m_monitor)
        return;
    SettingsDialog &settings = settingsDialog();
    settings.setSettingsInForce(m_monitor->settings());
    // The poll tick may have reopened a lost port since the dialog last showed.
    settings.showPortStatus(m_monitor->portStatus());
    settings.exec();
}

void MainWindow::applySettings(const Settings &settings)
{
    // A settings file that cannot be written is reported; what was taken
    // over before the failed write stays in force.
    try {
        m_monitor->applySettings(settings);
    } catch (const profile::WriteError &e) {
        m_reportError(e.text());
    }
    m_settings->showPortStatus(m_monitor->portStatus());
    // The face in force: a failed write may have left the chosen one out.
    showCountFace(m_monitor->settings().font);
}

void MainWindow::showCountFace(const QString &face)
{
    const QString listed = listedCountFace(face);
    if (listed.isEmpty() || listed == m_count->font().family())
        return;
    QFont font = m_count->font();
    font.setFamily(listed);
    m_count->setFont(font);
    // Another face has other widths.
    fitCount();
}

void MainWindow::setCountFont(const QFont &font, const QColor &colour)
{
    m_count->setFont(font);
    QPalette pal = m_count->palette();
    pal.setColor(QPalette::WindowText, colour);
    m_count->setPalette(pal);
    fitCount();
}

void MainWindow::fitCount()
{
    fitCountFont(m_count);
    if (m_settings)
        m_settings->showCountFont(
            {m_count->font(), m_count->palette().color(QPalette::WindowText)});
}

void MainWindow::openAbout()
{
    if (m_makeAbout)
        aboutWindow().exec();
}

void MainWindow::openReport()
{
    // Not modal: it follows the records while the monitor goes on.
    if (m_openReport)
        m_openReport();
}

void MainWindow::layOut()
{
    const int w = width();
    const int h = height();
    // Smaller than laid out, the count gives up height and the log keeps its
    // own; larger, both grow, and the buttons stay at the log's top right.
    const int countHeight =
        h >= kClientHeight ? (h * kCountHeight + kClientHeight / 2) / kClientHeight : h - 175;
    const int logTop = 4 + countHeight + 6;
    const int buttonsLeft = w - 82;
    m_count->setGeometry(8, 4, w - 8 - 7, countHeight);
    m_log->setGeometry(8, logTop, buttonsLeft - 5 - 8, h - 7 - logTop);
    m_settingsButton->setGeometry(buttonsLeft, logTop + 1, 75, 25);
    m_aboutButton->setGeometry(buttonsLeft, logTop + 41, 75, 25);
    m_reportButton->setGeometry(buttonsLeft, logTop + 81, 75, 25);
    fitCount();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void MainWindow::closeWithoutAsking()
{
    m_closeConfirmed = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closeConfirmed && m_monitor && !m_monitor->confirmClose()) {
        event->ignore();
        return;
    }
    m_closeConfirmed = true;
    if (m_monitor)
        m_monitor->close();
    event->accept();
    QApplication::quit();
}
