#include "main_window.h"

#include "core/app_info.h"
#include "settings/settings_dialog.h"
#include "ui/about_window.h"
#include "ui/count_display.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace
{
// Client area of the window as laid out, and its smallest size.
constexpr int kClientWidth = 352;
constexpr int kClientHeight = 268;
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

TForm1::TForm1(Clock &clock, Prompts &prompts, const Environment &env, const RegionalFormat &format,
               QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_monitor(clock, *this, prompts, env, format)
{
    setObjectName(QStringLiteral("Form1"));
    setMinimumSize(kMinClientWidth, kMinClientHeight);
    resize(kClientWidth, kClientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(11);
    setFont(windowFont);

    laCount = new QLabel(this);
    laCount->setObjectName(QStringLiteral("laCount"));
    laCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    laCount->setAutoFillBackground(true);
    QPalette countPal = laCount->palette();
    countPal.setColor(QPalette::Window, Qt::black);
    countPal.setColor(QPalette::WindowText, Qt::red);
    laCount->setPalette(countPal);
    QFont countFont(QStringLiteral("Arial Black"));
    countFont.setBold(true);
    countFont.setStyleHint(QFont::TypeWriter);
    countFont.setFixedPitch(true);
    countFont.setPixelSize(96);
    laCount->setFont(countFont);
    laCount->setText(QStringLiteral("laCount"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(boldFont(11));
    // Nobody edits the log: an undo history would keep every line ever
    // appended or taken off, and grow for as long as the monitor runs.
    Memo1->setUndoRedoEnabled(false);

    btnUstawienia = new QPushButton(QStringLiteral("Ustawienia"), this);
    btnUstawienia->setObjectName(QStringLiteral("btnUstawienia"));
    btnUstawienia->setFont(boldFont(11));
    btnInfo = new QPushButton(QStringLiteral("Info"), this);
    btnInfo->setObjectName(QStringLiteral("btnInfo"));
    btnInfo->setFont(boldFont(11));
    setTabOrder(Memo1, btnUstawienia);
    setTabOrder(btnUstawienia, btnInfo);
    connect(btnUstawienia, &QPushButton::clicked, this, &TForm1::btnUstawieniaClick);
    connect(btnInfo, &QPushButton::clicked, this, &TForm1::btnInfoClick);
    FormResize();

    // The window's own steps of the creation: top left corner, the font
    // files, then the monitor's start-up. Qt paints double-buffered.
    move(0, 0);
    registerFonts();
    m_monitor.FormCreate();
}

TForm1::~TForm1()
{
    m_monitor.FormDestroy();
    removeFonts();
}

void TForm1::setDialogs(TFUstaw *settings, TFInfo *info)
{
    m_settings = settings;
    m_info = info;
}

void TForm1::registerFonts()
{
    // Looked for in the current directory; a missing file is passed over.
    for (const char *name : {"speculum.ttf", "VeraMoBd.ttf", "Couriero.ttf"}) {
        const QString file = QString::fromLatin1(name);
        m_fontIds.append(QFileInfo(file).isFile() ? QFontDatabase::addApplicationFont(file) : -1);
    }
}

void TForm1::removeFonts()
{
    // Couriero, speculum, VeraMoBd.
    for (const int index : {2, 0, 1}) {
        if (index < m_fontIds.size() && m_fontIds.at(index) >= 0)
            QFontDatabase::removeApplicationFont(m_fontIds.at(index));
    }
    m_fontIds.clear();
}

QString TForm1::countText() const
{
    return laCount->text();
}

void TForm1::setCountText(const QString &text)
{
    laCount->setText(text);
}

void TForm1::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TForm1::setButtonCaption(int slot, const QString &text)
{
    (slot == 0 ? btnUstawienia : btnInfo)->setText(text);
}

int TForm1::logLineCount() const
{
    return m_logLines;
}

void TForm1::appendLogLine(const QString &line)
{
    if (m_linesToDrop == 0) {
        Memo1->appendPlainText(line);
    } else {
        // The editor's own block limit takes the oldest line off while it
        // appends, and then scrolls the log by one line; taking it off by
        // itself would repaint the whole log at every line once it is full.
        QTextDocument *document = Memo1->document();
        document->setMaximumBlockCount(document->blockCount() + 1 - m_linesToDrop);
        Memo1->appendPlainText(line);
        document->setMaximumBlockCount(0);
        m_linesToDrop = 0;
    }
    ++m_logLines;
}

void TForm1::deleteFirstLogLine()
{
    if (m_logLines == 0)
        return;
    // Goes with the next appended line, which always follows at once.
    ++m_linesToDrop;
    --m_logLines;
}

void TForm1::clearLog()
{
    Memo1->clear();
    m_logLines = 0;
    m_linesToDrop = 0;
}

void TForm1::bringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TForm1::btnUstawieniaClick()
{
    if (!m_settings)
        return;
    const QString before = m_monitor.FLocation;
    m_settings->exec();
    if (m_monitor.FLocation == before)
        return;
    m_monitor.Timer1.stop();
    m_monitor.Timer2.stop();
    setCaption(kApplicationTitle + QStringLiteral(" : ") + m_monitor.FLocation);
    m_monitor.PrepareFileNames();
    m_monitor.Timer1.start();
    m_monitor.Timer2.start();
}

void TForm1::btnInfoClick()
{
    if (m_info)
        m_info->exec();
}

void TForm1::FormResize()
{
    const int w = width();
    const int h = height();
    laCount->setGeometry(8, 4, w - 8 - 7, h - 4 - 171);
    Memo1->setGeometry(8, h - 7 - 158, 257, 158);
    btnUstawienia->setGeometry(270, h - 164, 75, 25);
    btnInfo->setGeometry(270, h - 124, 75, 25);
    fitCountFont(laCount);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::closeWithoutAsking()
{
    m_closeConfirmed = true;
    close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!m_closeConfirmed && !m_monitor.FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_closeConfirmed = true;
    m_monitor.FormClose();
    event->accept();
    QApplication::quit();
}
