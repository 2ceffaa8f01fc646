/*
 * Builds a settings dialog at fixed positions, fills it from a Settings value and reports choices
 * by signals rather than applying them itself. m_inForce holds the last accepted settings: OK
 * reads the controls into a copy, stores it, emits settingsChosen and closes, while Cancel puts
 * m_inForce back into the controls through showSettings. Count font choices and zero requests are
 * emitted at once, without waiting for OK. The port list is read again on each show and before
 * each popup, with m_portEntries linking its rows to port names. Location input is filtered while
 * typed and once more on OK.
 */
#include "settings_dialog.h"

#include "base/app_info.h"
#include "base/language_file.h"
#include "link/port_list.h"
#include "link/serial_line.h"
#include "monitor/prompts.h"
#include "settings/location_chars.h"
#include "settings/profile_file.h"
#include "widgets/count_faces.h"
#include "widgets/count_font_dialog.h"
#include "widgets/edit_limit.h"
#include "widgets/port_combo_box.h"
#include "widgets/window_placement.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace
{

// These limit typing only; the code itself fills the two fields through setUncutText.
constexpr int kLocationTypingLimit = 25;
constexpr int kPeriodTypingLimit = 3;

const QColor kSelectPortColour(255, 255, 160);
const QColor kPortErrorColour(255, 160, 160);
const QColor kPortOpenColour(160, 255, 160);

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
    // Only ever widens: a hint of 90 on a width of 50 gives 90, a hint of 40 leaves 50. The height
    // stays as laid out.
    w->resize(std::max(w->width(), w->sizeHint().width()), w->height());
}

// Gives getExistingDirectory, which has a further defaulted parameter, the three-argument form
// that m_chooseFolder is called with.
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
    // AltGr can arrive as Ctrl+Alt, so Ctrl counts only without Alt; otherwise letters such as ą
    // typed with AltGr would be taken for control characters.
    const bool ctrl = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier);
    if (key == Qt::Key_Backspace)
        return QString(QChar(ctrl ? 127 : 8));
    // Worked out from the key rather than from text(): Ctrl+A gives 1 and Ctrl+Z gives 26.
    if (ctrl && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 1));
    // Qt numbers its non-character keys from Key_Escape upwards. Key_unknown lies in that range
    // too but may still carry text, so it goes on to text().
    if (key >= Qt::Key_Escape && key != Qt::Key_unknown)
        return QString(); // a special key
    return event->text();
}

} // namespace

// The order in the body matters: the controls must exist before showTexts writes on them, and
// captions must have their texts before growToText measures them. The port status starts as not
// open, so a configured port reads as an error until showPortStatus is told otherwise. An empty
// lister falls back to portlist::names.
SettingsDialog::SettingsDialog(const Settings &initial, Prompts &prompts, QWidget *parent,
                               PortLister ports, const language::Texts &texts)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_prompts(prompts),
      m_ports(ports ? std::move(ports) : PortLister([] { return portlist::names(); })),
      m_chooseFont([this](QWidget *parent, const FontChoice &initial) {
          // Titled with the font list's caption, which the language file sets.
          return CountFontDialog::choose(parent, m_fontLabel->text(), initial);
      }),
      m_chooseFolder(qtFolderDialog),
      m_inForce(initial), m_portStatus{initial.port, false, QString()}
{
    createControls();
    showTexts(texts);
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_portLabel, m_fontLabel, m_locationLabel, m_folderLabel, m_insertCheck,
             m_secondsButton, m_minutesButton, m_hoursButton})
        growToText(w);

    // showSettings leaves the location and its checkbox alone, so they are filled here.
    setUncutText(m_locationEdit, initial.location);
    m_insertCheck->setChecked(initial.insertLocation);

    // Must be set before fillPortList, which keeps this port in the list even when the lister does
    // not report it.
    m_currentPort = initial.port;
    fillPortList();
    showSettings(initial);
    keepCentredOnScreen(this);
}

void SettingsDialog::createControls()
{
    setObjectName(QStringLiteral("FUstaw"));
    // No layout manages the controls; each has fixed coordinates, so the window must not be
    // resized.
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

    m_portState = label("Label1", QString(), QRect(39, 8, 117, 13));
    m_portState->setAlignment(Qt::AlignCenter);
    // A label does not normally paint its own background; without this the colour set by
    // showPortStatus would not show.
    m_portState->setAutoFillBackground(true);
    m_portLabel = label("Label2", QStringLiteral("Port"), QRect(39, 32, 24, 13));

    m_portList = new PortComboBox(this);
    m_portList->setObjectName(QStringLiteral("ComboBox1"));
    // Wider than a COM name alone, for the device each entry names.
    m_portList->setGeometry(79, 28, 137, 21);
    // Reads the ports again just before the list drops down, so a device plugged in while the
    // dialog is open can be picked.
    m_portList->setBeforePopup([this] { fillPortList(); });
    m_zeroButton = button(this, "btnZerowanie", QString(), {357, 12, 75, 25});

    const QFont shellFont = boldFont(QStringLiteral("MS Shell Dlg 2"));
    m_fontButton = button(this, "Button2", QStringLiteral("..."), {179, 80, 21, 21});
    m_fontButton->setFont(shellFont);

    m_fontList = new QComboBox(this);
    m_fontList->setObjectName(QStringLiteral("ComboBox2"));
    m_fontList->setGeometry(12, 80, 169, 21);
    m_fontList->addItems(countFaces());
    // A filled combo box selects its first item by itself; -1 leaves no face chosen until
    // showSettings picks one.
    m_fontList->setCurrentIndex(-1);

    m_periodBox = new QGroupBox(this);
    m_periodBox->setObjectName(QStringLiteral("gbOkres"));
    m_periodBox->setGeometry(224, 8, 117, 93);
    m_periodEdit = new QLineEdit(QStringLiteral("10"), m_periodBox);
    m_periodEdit->setObjectName(QStringLiteral("Edit1"));
    m_periodEdit->setGeometry(12, 42, 37, 21);
    limitTyping(m_periodEdit, kPeriodTypingLimit);
    // The buttons share the group box as parent, which is what makes Qt keep just one of them
    // checked.
    auto radio = [this](const char *name, const QString &text, QRect geometry) {
        auto *r = new QRadioButton(text, m_periodBox);
        r->setObjectName(QString::fromLatin1(name));
        r->setGeometry(geometry);
        return r;
    };
    m_secondsButton = radio("RadioButton1", QString(), {56, 24, 50, 17});
    m_minutesButton = radio("RadioButton2", QString(), {56, 44, 50, 17});
    m_hoursButton = radio("RadioButton3", QString(), {56, 64, 50, 17});
    m_secondsButton->setChecked(true);

    m_fontLabel = label("Label3", QString(), {12, 64, 160, 13});
    m_okButton = button(this, "btnOK", QString(), {135, 220, 75, 25});
    m_okButton->setDefault(true);
    m_cancelButton = button(this, "btnCancel", QString(), {239, 220, 75, 25});
    m_locationLabel = label("Label4", QString(), {12, 160, 141, 13});
    m_locationEdit = new QLineEdit(this);
    m_locationEdit->setObjectName(QStringLiteral("edLokal"));
    m_locationEdit->setGeometry(12, 178, 193, 21);
    limitTyping(m_locationEdit, kLocationTypingLimit);
    // Lets eventFilter see key presses and input method text before the field handles them.
    m_locationEdit->installEventFilter(this);
    m_insertCheck = new QCheckBox(this);
    m_insertCheck->setObjectName(QStringLiteral("ckInsert"));
    m_insertCheck->setGeometry(224, 180, 145, 17);
    m_folderLabel = label("Label5", QString(), {12, 112, 136, 13});
    // Typed folder paths are not limited: the program's own paths are longer
    // than any useful limit.
    m_folderEdit = new QLineEdit(this);
    m_folderEdit->setObjectName(QStringLiteral("edDestFolder"));
    m_folderEdit->setGeometry(12, 130, 405, 21);
    m_folderButton = button(this, "Button1", QStringLiteral("..."), {419, 130, 21, 21});
    m_folderButton->setFont(shellFont);
    // The second page, beside OK and Cancel; off until publishing is there.
    // Translated with the monitor's texts: the page's own load with it.
    m_publishButton = button(this, "btnPublikowanie", tr("Publikowanie…"), {337, 220, 103, 25});
    m_publishButton->setEnabled(false);

    QWidget *order[] = {m_portList,   m_zeroButton,    m_fontButton,    m_fontList,
                        m_periodEdit, m_secondsButton, m_minutesButton, m_hoursButton,
                        m_okButton,   m_cancelButton,  m_locationEdit,  m_insertCheck,
                        m_folderEdit, m_folderButton,  m_publishButton};
    // Links neighbouring pairs, so 15 controls need 14 calls; the bound i + 1 keeps the second
    // index inside the array. A new control must be put into the array to get its intended place
    // in the order.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(m_okButton, &QPushButton::clicked, this, &SettingsDialog::acceptSettings);
    connect(m_cancelButton, &QPushButton::clicked, this, &SettingsDialog::cancel);
    connect(m_fontButton, &QPushButton::clicked, this, &SettingsDialog::chooseCountFont);
    connect(m_folderButton, &QPushButton::clicked, this, &SettingsDialog::chooseFolder);
    connect(m_zeroButton, &QPushButton::clicked, this, &SettingsDialog::askToZero);
    connect(m_publishButton, &QPushButton::clicked, this, [this] {
        if (m_openPublishing)
            m_openPublishing();
    });
}

// An empty function turns the button off again, so the opener can be withdrawn as well as set.
void SettingsDialog::setPublishingOpener(std::function<void()> open)
{
    m_openPublishing = std::move(open);
    m_publishButton->setEnabled(bool(m_openPublishing));
}

void SettingsDialog::showTexts(const language::Texts &texts)
{
    using L = language::Line;
    const language::WindowTexts t = texts.forWindow(language::kSettingsDialogOrder);
    setWindowTitle(t[L::Settings]);
    m_zeroButton->setText(t[L::ZeroButton]);
    m_okButton->setText(t[L::OkButton]);
    m_cancelButton->setText(t[L::CancelButton]);
    m_periodBox->setTitle(t[L::PeriodBox]);
    m_secondsButton->setText(t[L::Seconds]);
    m_minutesButton->setText(t[L::Minutes]);
    m_hoursButton->setText(t[L::Hours]);
    m_fontLabel->setText(t[L::CountFont]);
    m_locationLabel->setText(t[L::Location]);
    m_insertCheck->setText(t[L::InsertLocation]);
    m_folderLabel->setText(t[L::Folder]);
    // These five are kept because they are needed later, by the port status and the zero question.
    // A status already on display keeps its old wording until showPortStatus runs again.
    m_texts.portError = t[L::PortError];
    m_texts.portOpen = t[L::PortOpen];
    m_texts.selectPort = t[L::SelectPort];
    m_texts.zeroQuestion = t[L::ZeroQuestion];
    m_texts.warning = t[L::Warning];
}

// Rebuilds the rows from a fresh reading without losing the choice. The shown text is resolved to
// a port name against the old entries first, since showPortEntries replaces them and clears the
// box; the name is then looked up in the new entries because its row may have moved. For example,
// a choice in row 2 is selected in row 1 after an earlier device has gone.
void SettingsDialog::fillPortList()
{
    const QString text = m_portList->currentText();
    const QString chosen = portlist::portForText(m_portEntries, text);
    const qsizetype shownBefore = portlist::indexOf(m_portEntries, chosen);

    QList<portlist::Entry> entries;
    for (const QString &name : m_ports())
        entries.append(portlist::entryFor(name));
    // The port in force and a chosen device that has gone away stay in the
    // list, so that reading it again never changes what the dialog shows.
    entries = portlist::withEntry(entries, portlist::entryFor(m_currentPort));
    // The old entry is carried over whole, but only when the box shows exactly its text, so the
    // wording on display survives the device's absence.
    if (shownBefore >= 0 && m_portEntries.at(shownBefore).shown == text)
        entries = portlist::withEntry(entries, m_portEntries.at(shownBefore));
    showPortEntries(entries);

    // A typed port that is in no list stays as typed.
    m_portList->showChoice(chosen.isEmpty() ? -1 : int(portlist::indexOf(entries, chosen)), text);
}

// Keeps m_portEntries and the rows in the same order, so that an index from portlist::indexOf can
// be used directly as a row number. Change the rows only through here.
void SettingsDialog::showPortEntries(const QList<portlist::Entry> &entries)
{
    m_portEntries = entries;
    m_portList->clear();
    for (const portlist::Entry &e : entries)
        m_portList->addItem(e.shown);
    // Device paths are longer than the list is wide.
    m_portList->view()->setMinimumWidth(m_portList->view()->sizeHintForColumn(0) + 24);
}

void SettingsDialog::selectPort(const QString &name)
{
    const QList<portlist::Entry> entries =
        portlist::withEntry(m_portEntries, portlist::entryFor(name));
    // A different size means that withEntry added the port; otherwise the rows are left as they
    // are, without clearing the box.
    if (entries.size() != m_portEntries.size())
        showPortEntries(entries);
    m_portList->showChoice(name.isEmpty() ? -1 : int(portlist::indexOf(m_portEntries, name)));
}

// An empty name is tested first, so it asks for a port whatever the open flag says. The status is
// stored so that showEvent can display it again.
void SettingsDialog::showPortStatus(const PortStatus &status)
{
    m_portStatus = status;
    QColor colour;
    QString reason;
    if (status.name.isEmpty()) {
        m_portState->setText(m_texts.selectPort);
        colour = kSelectPortColour;
    } else if (!status.open) {
        m_portState->setText(m_texts.portError);
        colour = kPortErrorColour;
        reason = portlist::openFailureHint(devicePathForPortName(status.name), status.openError);
    } else {
        m_portState->setText(m_texts.portOpen);
        colour = kPortOpenColour;
    }
    // Set in every case: the empty reason removes the tooltip of an earlier failure once the port
    // opens or none is chosen.
    m_portState->setToolTip(reason);
    QPalette pal = m_portState->palette();
    pal.setColor(QPalette::Window, colour);
    m_portState->setPalette(pal);
}

// Used both for the first filling and by cancel to undo edits. Any period unit other than 1 or 2
// is shown as seconds.
void SettingsDialog::showSettings(const Settings &s)
{
    // MatchFixedString ignores case, so a stored "arial" finds "Arial". A face not in the list
    // gives -1, which clears the selection.
    m_fontList->setCurrentIndex(m_fontList->findText(s.font, Qt::MatchFixedString));
    selectPort(s.port);
    if (s.periodUnit == 1)
        m_minutesButton->setChecked(true);
    else if (s.periodUnit == 2)
        m_hoursButton->setChecked(true);
    else
        m_secondsButton->setChecked(true);
    setUncutText(m_periodEdit, QString::number(s.period));
    m_folderEdit->setText(s.folder);
}

// Starts from the settings in force, so whatever is not read from a control here carries over
// unchanged.
void SettingsDialog::acceptSettings()
{
    // Filtered again because text can reach the field without a key press, for example from its
    // context menu. This must come before the location is read below.
    setUncutText(m_locationEdit, locationchars::filtered(m_locationEdit->text()));
    Settings s = m_inForce;
    // An empty field is no choice: the port stays as it is.
    const QString chosenPort = portlist::portForText(m_portEntries, m_portList->currentText());
    // Case is ignored, so retyping COM3 as com3 is not a change of port and the stored spelling
    // stays.
    if (!chosenPort.isEmpty() && chosenPort.compare(m_currentPort, Qt::CaseInsensitive) != 0) {
        m_currentPort = chosenPort;
        s.port = chosenPort;
    }
    s.font = m_fontList->currentText();
    // Text that does not parse counts as 1. A negative number such as -5 also becomes 1, and then
    // the field is corrected too.
    s.period = profile::parseInteger(m_periodEdit->text()).value_or(1);
    if (s.period < 0) {
        s.period = 1;
        setUncutText(m_periodEdit, QStringLiteral("1"));
    }
    // The same numbering as showSettings: 0 for seconds, 1 for minutes, 2 for hours.
    s.periodUnit = m_minutesButton->isChecked() ? 1 : m_hoursButton->isChecked() ? 2 : 0;
    s.location = m_locationEdit->text();
    s.insertLocation = m_insertCheck->isChecked();
    s.folder = m_folderEdit->text();
    // Stored before the signal and the closing, so a later Cancel returns to these values.
    m_inForce = s;
    emit settingsChosen(s);
    accept();
}

void SettingsDialog::cancel()
{
    showSettings(m_inForce);
    reject();
}

// The choice is sent out at once and is not part of m_inForce, so Cancel does not take it back. It
// is remembered as the starting point for the next time; a dismissed chooser changes nothing.
void SettingsDialog::chooseCountFont()
{
    const std::optional<FontChoice> chosen = m_chooseFont(this, m_countFont);
    if (!chosen)
        return;
    m_countFont = *chosen;
    emit countFontChosen(chosen->font, chosen->colour);
}

void SettingsDialog::chooseFolder()
{
    QString folder =
        m_chooseFolder(this, QStringLiteral("Wybierz folder docelowy"), m_folderEdit->text());
    // No trailing delimiter, except for the root itself.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    // An empty result means the chooser was cancelled, and the field keeps its path. A new path
    // changes only the field until OK is pressed.
    if (!folder.isEmpty())
        m_folderEdit->setText(folder);
}

// Resets nothing itself: zeroRequested is emitted only after a yes, and neither OK nor Cancel
// affects it.
void SettingsDialog::askToZero()
{
    if (m_prompts.questionDefaultNo(kBoxCaptionPrefix + m_texts.warning, m_texts.zeroQuestion))
        emit zeroRequested();
}

// Every character of the key's text must pass. A key that types nothing gives an empty string, for
// which all_of is true, so arrows and Delete still work.
bool SettingsDialog::locationKeyPasses(const QKeyEvent *event)
{
    const QString typed = typedText(event);
    return std::all_of(typed.begin(), typed.end(),
                       [](QChar c) { return locationchars::passesKeyFilter(c); });
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_locationEdit) {
        // Returning true stops the event, so a refused key never reaches the field.
        if (event->type() == QEvent::KeyPress)
            return !locationKeyPasses(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::InputMethod) {
            // Letters composed by an input method pass the same filter.
            auto *im = static_cast<QInputMethodEvent *>(event);
            const QString kept = locationchars::filtered(im->commitString());
            // The event is changed in place and then passed on, so the field receives only the
            // kept characters; the replacement range is preserved so that composition still
            // replaces the same text.
            if (kept != im->commitString())
                im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc is the Cancel button; the close box neither applies nor restores.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog's own handling of Esc calls reject() directly, which would skip the restoring of
        // the controls done in cancel().
        m_cancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The dialog object can be shown repeatedly, so each showing reads the ports again and redraws the
// stored status with the current texts.
void SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fillPortList();
    showPortStatus(m_portStatus);
}
