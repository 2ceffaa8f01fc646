/*
 * Builds the settings dialog, fills it from the monitor's fields and hands the user's choices back
 * to them. Construction lays out the controls, loads the translated texts and already opens the
 * configured port, before the dialog is ever shown. OK applies the port first, then the other
 * values, and saves; Cancel puts the port, font, period and folder controls back to what the
 * monitor holds. The port handle and the settings live in the monitor, while FCurrentPort
 * remembers the choice last applied, so that an unchanged port is left alone.
 */
#include "settings_dialog.h"

#include "core/app_info.h"
#include "core/monitor.h"
#include "core/prompts.h"
#include "link/serial_port.h"
#include "settings/location_chars.h"
#include "settings/port_list.h"
#include "settings/profile_file.h"
#include "ui/application.h"
#include "ui/count_display.h"
#include "ui/edit_limit.h"
#include "ui/language_file.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

namespace
{

constexpr int kLocationTypingLimit = 25;
constexpr int kPeriodTypingLimit = 3;

const QColor kSelectPortColour(255, 255, 160);
const QColor kPortErrorColour(255, 160, 160);
const QColor kPortOpenColour(160, 255, 160);

// The size is in pixels, not points, because the controls are laid out in fixed pixel rectangles.
QFont boldFont(const QString &family)
{
    QFont font(family);
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// A caption that a language file may lengthen is not cut at its laid-out width.
void growToText(QWidget *w)
{
    w->resize(std::max(w->width(), w->sizeHint().width()), w->height());
}

// The default for chooseFont. A cancelled dialog gives nothing, which Button2Click takes as no
// change.
std::optional<TFUstaw::FontChoice> qtFontDialog(QWidget *parent, const TFUstaw::FontChoice &initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial.font, parent);
    if (!ok)
        return std::nullopt;
    // Qt's font dialog offers no colour: the colour stays.
    return TFUstaw::FontChoice{font, initial.colour};
}

// The default for chooseFolder; Qt returns an empty string when the user cancels.
QString qtFolderDialog(QWidget *parent, const QString &title, const QString &initial)
{
    return QFileDialog::getExistingDirectory(parent, title, initial);
}

// The character a key press types as the location's key filter sees it: a
// control character for Ctrl with a letter (Ctrl+V is 22), 8 for backspace,
// nothing for keys that type nothing (arrows, Delete, Home, the dialog's Tab,
// Enter and Esc).
QString typedText(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // AltGr can be reported as Ctrl with Alt, and it types Polish letters such as ą. That pair is
    // therefore not taken for a Ctrl shortcut and falls through to the event's own text.
    const bool ctrl = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier);
    // Plain Backspace gives 8, which the key filter passes; Ctrl+Backspace gives 127, which it
    // refuses.
    if (key == Qt::Key_Backspace)
        return QString(QChar(ctrl ? 127 : 8));
    // Letters map to 1 to 26, so Ctrl+C is 3. Of these the key filter passes only 8, which is
    // Ctrl+H.
    if (ctrl && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 1));
    // Qt numbers its keys without a character from Key_Escape upwards, above the codes of the
    // character keys. Key_unknown lies in that range too, but may still carry text, so it goes on
    // to the last line.
    if (key >= Qt::Key_Escape && key != Qt::Key_unknown)
        return QString(); // a special key
    return event->text();
}

} // namespace

// Without a port lister the entries come from /dev; a caller may pass its own. The display label
// is used without a null check from FormCreate on, so it must exist before the dialog and stay
// alive as long as the dialog uses it.
TFUstaw::TFUstaw(Monitor &monitor, QLabel *countDisplay, QWidget *parent, PortLister ports)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      chooseFont(qtFontDialog), chooseFolder(qtFolderDialog), reportError(Application::reportError),
      m_monitor(monitor), m_countDisplay(countDisplay),
      m_ports(ports ? std::move(ports) : PortLister([] { return portlist::entries(); }))
{
    // The controls must exist first: FormCreate writes to them straight away.
    createControls();
    FormCreate();
}

// Creates the controls with their Polish captions and fixed positions, then sets the tab order and
// the button connections. Nothing is read from the monitor here; that is left to FormCreate.
void TFUstaw::createControls()
{
    setObjectName(QStringLiteral("FUstaw"));
    setWindowTitle(QStringLiteral("Ustawienia"));
    setFixedSize(448, 259);
    setFont(boldFont(QStringLiteral("MS Sans Serif")));

    auto label = [this](const char *name, const QString &text, QRect geometry) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        return l;
    };
    auto button = [](QWidget *parent, const char *name, const QString &text, QRect geometry) {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        return b;
    };

    Label1 = label("Label1", QString(), QRect(39, 8, 117, 13));
    Label1->setAlignment(Qt::AlignCenter);
    // A label does not paint its own background by default; without this the state colour set by
    // ShowPortState would not appear.
    Label1->setAutoFillBackground(true);
    Label2 = label("Label2", QStringLiteral("Port"), QRect(39, 32, 24, 13));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(79, 28, 77, 21);
    btnZerowanie = button(this, "btnZerowanie", QStringLiteral("Zerowanie"), {357, 12, 75, 25});

    const QFont shellFont = boldFont(QStringLiteral("MS Shell Dlg 2"));
    Button2 = button(this, "Button2", QStringLiteral("..."), {179, 80, 21, 21});
    Button2->setFont(shellFont);

    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(12, 80, 169, 21);
    ComboBox2->addItems({QStringLiteral("Arial"), QStringLiteral("Bitstream Vera Sans Mono"),
                         QStringLiteral("Courier New"), QStringLiteral("Courier Now"),
                         QStringLiteral("Speculum")});
    // Adding items to an empty combo box selects the first one. Clearing that keeps Arial from
    // looking like a choice when the monitor's font is not in the list.
    ComboBox2->setCurrentIndex(-1);

    gbOkres = new QGroupBox(QStringLiteral(" Okres odczytu "), this);
    gbOkres->setObjectName(QStringLiteral("gbOkres"));
    gbOkres->setGeometry(224, 8, 117, 93);
    Edit1 = new QLineEdit(QStringLiteral("10"), gbOkres);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(12, 42, 37, 21);
    limitTyping(Edit1, kPeriodTypingLimit);
    // The radio buttons share the group box as parent, which makes them exclude one another.
    // Checking one is enough to clear the other two.
    auto radio = [this](const char *name, const QString &text, QRect geometry) {
        auto *r = new QRadioButton(text, gbOkres);
        r->setObjectName(QString::fromLatin1(name));
        r->setGeometry(geometry);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("sek"), {56, 24, 50, 17});
    RadioButton2 = radio("RadioButton2", QStringLiteral("min"), {56, 44, 50, 17});
    RadioButton3 = radio("RadioButton3", QStringLiteral("godz"), {56, 64, 50, 17});
    RadioButton1->setChecked(true);

    FontDialog1.font = QFont(QStringLiteral("MS Shell Dlg 2"));
    FontDialog1.font.setPixelSize(11);
    FontDialog1.colour = Qt::black;

    Label3 = label("Label3", QStringLiteral("Czcionka Cyfr Wyświetlacza"), {12, 64, 160, 13});
    btnOK = button(this, "btnOK", QStringLiteral("OK"), {135, 220, 75, 25});
    btnOK->setDefault(true);
    btnCancel = button(this, "btnCancel", QStringLiteral("Anuluj"), {239, 220, 75, 25});
    Label4 = label("Label4", QStringLiteral("Opis Lokalizacji Licznika"), {12, 160, 141, 13});
    edLokal = new QLineEdit(this);
    edLokal->setObjectName(QStringLiteral("edLokal"));
    edLokal->setGeometry(12, 178, 193, 21);
    limitTyping(edLokal, kLocationTypingLimit);
    // Sends the edit's events through eventFilter first, where keys and composed text are checked
    // before they can change the text.
    edLokal->installEventFilter(this);
    ckInsert = new QCheckBox(QStringLiteral("Umieść w treści pliku"), this);
    ckInsert->setObjectName(QStringLiteral("ckInsert"));
    ckInsert->setGeometry(224, 180, 145, 17);
    Label5 = label("Label5", QStringLiteral("Folder Zapisu Pomiarów"), {12, 112, 136, 13});
    // Typed folder paths are not limited: the program's own paths are longer
    // than any useful limit.
    edDestFolder = new QLineEdit(this);
    edDestFolder->setObjectName(QStringLiteral("edDestFolder"));
    edDestFolder->setGeometry(12, 130, 405, 21);
    Button1 = button(this, "Button1", QStringLiteral("..."), {419, 130, 21, 21});
    Button1->setFont(shellFont);

    // The tab order differs from the order of creation. It is chained pair by pair from the front,
    // so the 14 controls take 13 calls, and a new control has to be put into this array to get its
    // place.
    QWidget *order[] = {ComboBox1,    btnZerowanie, Button2,      ComboBox2, Edit1,
                        RadioButton1, RadioButton2, RadioButton3, btnOK,     btnCancel,
                        edLokal,      ckInsert,     edDestFolder, Button1};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(btnOK, &QPushButton::clicked, this, &TFUstaw::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFUstaw::btnCancelClick);
    connect(Button2, &QPushButton::clicked, this, &TFUstaw::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TFUstaw::Button1Click);
    connect(btnZerowanie, &QPushButton::clicked, this, &TFUstaw::btnZerowanieClick);
}

// Loads texts and values in an order that matters: messages before the first state label, the port
// list before the selection, and the port opened before its state is shown and logged.
void TFUstaw::FormCreate()
{
    // The Polish messages are set first, so any text that the language file does not supply keeps
    // a usable default.
    MsgPortOpen = QStringLiteral("Port otwarty");
    MsgPortError = QStringLiteral("Błąd portu");
    MsgSelectPort = QStringLiteral("Wybierz port");
    MsgZeroQuestion = QStringLiteral("Wyzerować licznik?");
    MsgWarning = QStringLiteral("Ostrzeżenie");
    LoadTexts();
    // Done after LoadTexts, since the width needed depends on the translated caption.
    for (QWidget *w : std::initializer_list<QWidget *>{Label2, Label3, Label4, Label5, ckInsert,
                                                       RadioButton1, RadioButton2, RadioButton3})
        growToText(w);

    // MatchFixedString ignores letter case, so "arial" selects "Arial". A font outside the list
    // gives index -1 and an empty current text, and the display then keeps the family it has.
    ComboBox2->setCurrentIndex(ComboBox2->findText(m_monitor.FFontName, Qt::MatchFixedString));
    if (!ComboBox2->currentText().isEmpty()) {
        QFont font = m_countDisplay->font();
        font.setFamily(ComboBox2->currentText());
        m_countDisplay->setFont(font);
    }
    fitCountFont(m_countDisplay);

    setUncutText(edLokal, m_monitor.FLocation);
    edDestFolder->setText(m_monitor.FFolder);
    ckInsert->setChecked(m_monitor.FInsertLocation);

    // The font dialog starts from bold and red, replacing the black set in createControls.
    FontDialog1.colour = QColor(255, 0, 0);
    FontDialog1.font.setBold(true);

    Label1->setText(QString());
    fillPortList();
    if (!m_monitor.FPortName.isEmpty()) {
        ComboBox1->setCurrentIndex(ComboBox1->findText(m_monitor.FPortName, Qt::MatchFixedString));
        // Empty when the list lacks the configured name. ApplyPort then compares two empty texts,
        // finds no change and leaves the port opened below as it is.
        FCurrentPort = ComboBox1->currentText();
        // Opened also when the name is not in the list.
        openPort();
    }
    ShowPortState();
    m_monitor.LogPortState();
    ShowSettings();
}

// Reads the available ports anew and keeps the current selection. It runs at construction and
// again at every show.
void TFUstaw::fillPortList()
{
    // Must be read before clear(), which wipes the selection.
    const QString selected = ComboBox1->currentText();
    QStringList entries = m_ports();
    // A chosen device that has gone away stays choosable, so that showing the
    // dialog never changes the choice.
    if (!selected.isEmpty() && !entries.contains(selected))
        entries.append(selected);
    ComboBox1->clear();
    ComboBox1->addItems(entries);
    // With nothing selected before, the search finds no entry and gives -1, which undoes the first
    // item's automatic selection by addItems. Refilling the list therefore never picks a port by
    // itself.
    ComboBox1->setCurrentIndex(ComboBox1->findText(selected, Qt::MatchExactly));
    // Device paths are longer than the list is wide.
    ComboBox1->view()->setMinimumWidth(ComboBox1->view()->sizeHintForColumn(0) + 24);
}

// Opens the port named in the monitor, so FPortName must be set beforehand. Nothing is returned:
// callers learn the outcome by comparing FPort with kInvalidHandle.
void TFUstaw::openPort()
{
    OpenPort(m_monitor.FPort, m_monitor.FPortName, 1200, 8, 0, 0);
}

// Replaces captions and messages with those of the language file. Without a readable file the
// Polish texts stay.
void TFUstaw::LoadTexts()
{
    const auto lines = language::readFile();
    if (!lines)
        return;
    // Each text arrives with a slot number, and the switch sends it to its control or message. The
    // numbers belong to the language file's order, so they must not be renumbered to close the
    // gaps.
    language::applyLines(*lines, language::kSettingsDialogOrder,
                         [this](int slot, const QString &t) {
                             switch (slot) {
                             case 0:
                                 setWindowTitle(t);
                                 break;
                             case 2:
                                 btnZerowanie->setText(t);
                                 break;
                             case 3:
                                 btnOK->setText(t);
                                 break;
                             case 4:
                                 btnCancel->setText(t);
                                 break;
                             case 5:
                                 gbOkres->setTitle(t);
                                 break;
                             case 6:
                                 RadioButton1->setText(t);
                                 break;
                             case 7:
                                 RadioButton2->setText(t);
                                 break;
                             case 8:
                                 RadioButton3->setText(t);
                                 break;
                             case 9:
                                 Label3->setText(t);
                                 break;
                             case 25:
                                 Label4->setText(t);
                                 break;
                             case 26:
                                 ckInsert->setText(t);
                                 break;
                             case 30:
                                 Label5->setText(t);
                                 break;
                             // Slots 10 to 14 only store messages. They become visible when
                             // ShowPortState or btnZerowanieClick next uses them, which is why
                             // LoadTexts has to run before the first ShowPortState.
                             case 10:
                                 MsgPortError = t;
                                 break;
                             case 11:
                                 MsgPortOpen = t;
                                 break;
                             case 12:
                                 MsgSelectPort = t;
                                 break;
                             case 13:
                                 MsgZeroQuestion = t;
                                 break;
                             case 14:
                                 MsgWarning = t;
                                 break;
                             // Slots that this dialog does not use are skipped.
                             default:
                                 break;
                             }
                         });
}

// Shows one of three states: no port chosen, open failed, or open. It only reads the monitor, so
// it can be called again whenever the port may have changed.
void TFUstaw::ShowPortState()
{
    QColor colour;
    QString reason;
    // Tested before the handle, so that having no port chosen is shown as a request to choose and
    // not as an error.
    if (m_monitor.FPortName.isEmpty()) {
        Label1->setText(MsgSelectPort);
        colour = kSelectPortColour;
    } else if (m_monitor.FPort == kInvalidHandle) {
        Label1->setText(MsgPortError);
        colour = kPortErrorColour;
        // The port name is turned into a device path first, because the hint needs the file whose
        // group owns it.
        reason =
            portlist::openFailureHint(DevicePathForPortName(m_monitor.FPortName), LastOpenError());
    } else {
        Label1->setText(MsgPortOpen);
        colour = kPortOpenColour;
    }
    // The reason is empty in the other two states, which clears the tooltip of an earlier failure.
    Label1->setToolTip(reason);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::Window, colour);
    Label1->setPalette(pal);
}

// Puts the monitor's values back into the controls, at the end of construction and on Cancel.
void TFUstaw::ShowSettings()
{
    ComboBox2->setCurrentIndex(ComboBox2->findText(m_monitor.FFontName, Qt::MatchFixedString));
    ComboBox1->setCurrentIndex(ComboBox1->findText(m_monitor.FPortName, Qt::MatchFixedString));
    // Units other than 1 and 2 count as seconds, the same rule as in periodSeconds.
    if (m_monitor.FPeriodUnit == 1)
        RadioButton2->setChecked(true);
    else if (m_monitor.FPeriodUnit == 2)
        RadioButton3->setChecked(true);
    else
        RadioButton1->setChecked(true);
    setUncutText(Edit1, QString::number(m_monitor.FPeriod));
    edDestFolder->setText(m_monitor.FFolder);
}

// Switches to the chosen port, or does nothing when the choice equals the one last applied.
void TFUstaw::ApplyPort()
{
    const QString chosen = ComboBox1->currentText();
    // Letter case is ignored, as in the list searches. An unchanged port is neither closed nor
    // tried again, so pressing OK for another setting does not interrupt a running connection.
    if (chosen.compare(FCurrentPort, Qt::CaseInsensitive) == 0)
        return;
    FCurrentPort = chosen;
    // The old handle is closed before openPort stores a new one in the same field, and the new
    // name must be in place by then because openPort reads it from the monitor.
    ClosePort(m_monitor.FPort);
    m_monitor.FPortName = chosen;
    openPort();
    ShowPortState();
    m_monitor.LogPortState();
    // A port that did not open is not saved at this point, though its name stays in force in the
    // monitor.
    if (m_monitor.FPort != kInvalidHandle)
        m_monitor.SavePortSetting();
    m_monitor.FlushLog();
}

// Takes the controls over into the monitor and saves them last. A failed write throws WriteError,
// which btnOKClick catches.
void TFUstaw::ApplySettings()
{
    // Text pasted from the context menu or loaded from the settings has not passed the key filter,
    // so it is filtered once more here: "Hala/3" becomes "Hala3". The edit is updated too, and
    // FLocation is then read from it.
    setUncutText(edLokal, locationchars::filtered(edLokal->text()));
    ApplyPort();
    // Only the family changes; the size and style of the display's font are kept.
    if (!ComboBox2->currentText().isEmpty()) {
        QFont font = m_countDisplay->font();
        font.setFamily(ComboBox2->currentText());
        m_countDisplay->setFont(font);
    }
    // Empty or unreadable text gives 1. Hexadecimal is accepted as well, so "$10" gives 16, and 0
    // is kept, as it stands for recording on every change.
    m_monitor.FPeriod = profile::parseInteger(Edit1->text()).value_or(1);
    m_monitor.FLocation = edLokal->text();
    m_monitor.FInsertLocation = ckInsert->isChecked();
    m_monitor.FFolder = edDestFolder->text();
    // The sign is accepted by the parser, so "-5" gets this far; it is replaced by 1 and the edit
    // shows the value really used.
    if (m_monitor.FPeriod < 0) {
        m_monitor.FPeriod = 1;
        setUncutText(Edit1, QStringLiteral("1"));
    }
    if (RadioButton1->isChecked())
        m_monitor.FPeriodUnit = 0;
    else if (RadioButton2->isChecked())
        m_monitor.FPeriodUnit = 1;
    else
        m_monitor.FPeriodUnit = 2;
    // Called after both the period and the unit are set, so that it works on the new pair.
    m_monitor.UpdatePeriodSeconds();
    // The font name is passed along because FFontName is not set in this method.
    m_monitor.SaveSettings(ComboBox2->currentText());
}

void TFUstaw::btnOKClick()
{
    // A settings file that cannot be written is reported, and the dialog
    // closes with OK all the same: what was taken over before the failed
    // write stays in force.
    try {
        ApplySettings();
    } catch (const profile::WriteError &e) {
        reportError(e.text());
    }
    accept();
}

// Only the controls are put back. The monitor's settings need no undoing, since edits reach them
// in ApplySettings alone.
void TFUstaw::btnCancelClick()
{
    ShowSettings();
    reject();
}

// The chosen font and colour go to the display at once, without waiting for OK, and are kept in
// FontDialog1 as the starting point for the next time.
void TFUstaw::Button2Click()
{
    const std::optional<FontChoice> chosen = chooseFont(this, FontDialog1);
    if (!chosen)
        return;
    FontDialog1 = *chosen;
    m_countDisplay->setFont(chosen->font);
    QPalette pal = m_countDisplay->palette();
    pal.setColor(QPalette::WindowText, chosen->colour);
    m_countDisplay->setPalette(pal);
    // Fitted again, as in FormCreate, because the display has just received a different font.
    fitCountFont(m_countDisplay);
}

void TFUstaw::Button1Click()
{
    const QString folder =
        BrowseForFolder(QStringLiteral("Wybierz folder docelowy"), edDestFolder->text());
    // An empty result means the user cancelled, and the folder typed so far stays.
    if (!folder.isEmpty())
        edDestFolder->setText(folder);
}

QString TFUstaw::BrowseForFolder(const QString &title, const QString &initialFolder)
{
    // An empty result passes through unchanged. Every trailing slash goes, so "/data/csv//" comes
    // back as "/data/csv".
    QString folder = chooseFolder(this, title, initialFolder);
    // No trailing delimiter, except for the root itself.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

void TFUstaw::btnZerowanieClick()
{
    // The counter is zeroed only after the question is confirmed.
    if (m_monitor.prompts().question(kBoxCaptionPrefix + MsgWarning, MsgZeroQuestion))
        m_monitor.ZeroCounter();
}

// True when the key press may reach the location edit.
bool TFUstaw::edLokalKeyPress(const QKeyEvent *event) const
{
    const QString typed = typedText(event);
    // all_of is true for an empty text, so arrows, Delete, Tab and Esc pass. Ctrl+V types 22,
    // which is not allowed, so the paste shortcut is held back.
    return std::all_of(typed.begin(), typed.end(),
                       [](QChar c) { return locationchars::passesKeyFilter(c); });
}

// Guards the location edit against characters it may not hold, whether they come from a key or
// from an input method.
bool TFUstaw::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edLokal) {
        // Returning true from an event filter stops the event, hence the negation: a refused key
        // never reaches the edit.
        if (event->type() == QEvent::KeyPress)
            return !edLokalKeyPress(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::InputMethod) {
            // Letters composed by an input method pass the same filter.
            auto *im = static_cast<QInputMethodEvent *>(event);
            // Only the committed text is filtered; text still being composed is left alone. The
            // event is changed in place and goes on to the edit, with its replacement range kept,
            // so the allowed letters of a mixed text still arrive.
            const QString kept = locationchars::filtered(im->commitString());
            if (kept != im->commitString())
                im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFUstaw::keyPressEvent(QKeyEvent *event)
{
    // Esc is the Cancel button; the close box neither applies nor restores.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Left to QDialog, Esc would reject without calling ShowSettings. Clicking the button
        // takes the same path as the mouse.
        btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFUstaw::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Subtracting the dialog's own centre turns the screen's centre into a top left corner. On a
    // free area of 1920 by 1040 at the origin, (959, 519) less (223, 129) places the dialog at
    // (736, 390).
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Adapters plugged in since the last show appear now, with the selection unchanged.
    fillPortList();
    // The poll tick may have reopened a lost port since the label was set.
    ShowPortState();
}
