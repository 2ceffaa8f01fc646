// The settings dialog, driven through its controls: what OK, Cancel, Esc and
// the close box do with each control, the period rules, the location's key
// filter, the port list with the simulated counter on real pseudo-terminals,
// the font and folder buttons, the zero question, a settings file that
// cannot be written, and the texts of the language file.
#include "link/serial_line.h"
#include "support/counter_fixture.h"
#include "widgets/count_digits.h"
#include "widgets/windows_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace
{

// Turns a field named in a test table into text, so that one text column can hold the expected
// value of any field. Numbers come out in decimal and the flag as "1" or "0", the same form
// controlValue gives for a button.
QString settingValue(const Settings &s, const QString &field)
{
    if (field == u"font")
        return s.font;
    if (field == u"port")
        return s.port;
    if (field == u"periodUnit")
        return QString::number(s.periodUnit);
    if (field == u"period")
        return QString::number(s.period);
    if (field == u"folder")
        return s.folder;
    if (field == u"location")
        return s.location;
    if (field == u"insertLocation")
        return s.insertLocation ? QStringLiteral("1") : QStringLiteral("0");
    // A misspelt field name in a table gives a text no row expects, so the comparison fails
    // instead of passing unnoticed.
    return QStringLiteral("<unknown field>");
}

// Reads a control as the user sees it, which need not be the value stored: the port list shows
// "COM3 (/dev/ttyS2)" where the setting is "COM3". For an editable combo box it is the text in the
// field, chosen or typed.
QString controlValue(const QWidget *w)
{
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    // QAbstractButton covers both the radio buttons and the check box, so both report their
    // checked state as "1" or "0".
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QStringLiteral("<unknown control>");
}

// Puts a control into the state a table row asks for. A radio button can only be switched on, by a
// real click, so value is ignored for it and its window must be shown first.
void setControl(QWidget *w, const QString &value)
{
    // findText returns -1 for a text that is not in the list, and index -1 leaves the box without
    // a choice. Callers therefore compare controlValue with the wanted text afterwards.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setCurrentIndex(combo->findText(value));
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(value);
    else if (auto *radio = qobject_cast<QRadioButton *>(w))
        QTest::mouseClick(radio, Qt::LeftButton);
    else if (auto *check = qobject_cast<QCheckBox *>(w))
        check->setChecked(value == u"1");
}

// The label that tells the port's state in three ways, each checked below: its text, its
// background colour and its tool tip.
QLabel *portState(WindowsFixture &f)
{
    return f.dialogControl<QLabel>("Label1");
}

QColor portStateColour(WindowsFixture &f)
{
    // The Window role of the palette is the label's background; the text has a role of its own.
    return portState(f)->palette().color(QPalette::Window);
}

// The whole log as the main window shows it. Tests look at its end for the newest line, or compare
// it before and after an action to prove that nothing was logged.
QString shownLog(WindowsFixture &f)
{
    return f.mainControl<QPlainTextEdit>("Memo1")->toPlainText();
}

// The port that stays behind must be free again: a line held by the monitor
// is taken for exclusive use.
bool canOpen(const QString &device)
{
    SerialLine line;
    return line.open(device);
}

// Background of the port state label: yellow while no port is chosen, red for a port that failed
// to open, green for an open one.
const QColor kYellow(255, 255, 160);
const QColor kRed(255, 160, 160);
const QColor kGreen(160, 255, 160);

} // namespace

// Qt Test runs the private slots in the order declared; a slot ending in _data fills the table for
// the slot of the same name without the ending, which then runs once per row. Every test function
// builds its own WindowsFixture, so settings, log and prompts do not carry over from one row to
// the next.
class TestSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void startWithoutPort();
    void closing_data();
    void closing();
    void period_data();
    void period();
    void keyFilter_data();
    void keyFilter();
    void locationFilteredAtOk();
    void portNameInSmallLetters();
    void portOutsideTheList_data();
    void portOutsideTheList();
    void portFromALinkOrTyped_data();
    void portFromALinkOrTyped();
    void portListReadWhenItOpens();
    void keysInThePortField_data();
    void keysInThePortField();
    void centredOnScreen();
    void choosingAPortThatOpens();
    void choosingAPortThatFails();
    void fontDialog();
    void faceNotInTheList();
    void folderButton_data();
    void folderButton();
    void zeroQuestion_data();
    void zeroQuestion();
    void failedSettingsWrite_data();
    void failedSettingsWrite();
    void languageFile_data();
    void languageFile();
};

// A settings file without a port leaves the choice open, and pressing OK must neither pick a port
// nor write one.
void TestSettingsDialog::startWithoutPort()
{
    WindowsFixture f;
    f.writeSettings({QStringLiteral("Okres=5")});
    f.start();
    auto *ports = f.dialogControl<QComboBox>("ComboBox1");
    // Index -1 means that no entry is chosen although the list has 40 of them; a combo box resting
    // on its first entry would make OK store a port nobody picked.
    QCOMPARE(ports->currentIndex(), -1);
    QCOMPARE(ports->count(), 40);
    QCOMPARE(portState(f)->text(), QStringLiteral("Wybierz port"));
    QCOMPARE(portStateColour(f), kYellow);
    QVERIFY(shownLog(f).endsWith(QStringLiteral("Port nie jest wybrany")));
    QVERIFY(!f.monitor().portStatus().open);

    // withSettingsOpen runs the lambda while the dialog is open. The lambda has to close the
    // dialog itself, here through OK, and the returned flag is checked wherever the helper is
    // used.
    QVERIFY(f.withSettingsOpen([&] { f.clickInDialog("btnOK"); }));
    QCOMPARE(f.dialog().result(), int(QDialog::Accepted));
    QCOMPARE(f.monitor().settings().port, QString());
    QVERIFY(!f.monitor().portStatus().open);
    // The marker tells a key that is absent from one that is there but empty, as Font is in
    // faceNotInTheList.
    QCOMPARE(f.iniValue(QStringLiteral("COM")), QStringLiteral("<missing>"));
    QCOMPARE(f.iniValue(QStringLiteral("Okres")), QStringLiteral("5"));
}

// Crosses four ways of closing with seven controls, giving 28 rows. Each row names the control,
// the text to put into it, the setting behind it, and that setting's value before and after.
void TestSettingsDialog::closing_data()
{
    QTest::addColumn<QString>("closer");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("restoredByCancel");
    // value is what the control shows and applied what the settings hold afterwards; they differ
    // where the dialog translates. Choosing "COM7 (/dev/ttyS6)" stores "COM7", and checking
    // RadioButton3 ("1") stores unit 2.
    struct Row {
        const char *control;
        const char *value;
        const char *field;
        const char *applied;
        const char *before;
        bool restoredByCancel;
    };
    // "<out>" stands for the fixture's output folder, whose path is known only once a fixture
    // exists. The last two rows are the exceptions to Cancel: the location and the insert flag
    // keep what was entered.
    const Row rows[] = {
        {"ComboBox2", "Courier New", "font", "Courier New", "Arial", true},
        {"ComboBox1", "COM7 (/dev/ttyS6)", "port", "COM7", "COM3", true},
        {"RadioButton3", "1", "periodUnit", "2", "1", true},
        {"Edit1", "15", "period", "15", "5", true},
        {"edDestFolder", "/srv/pomiary", "folder", "/srv/pomiary", "<out>", true},
        {"edLokal", "Wejście B", "location", "Wejście B", "Hala", false},
        {"ckInsert", "0", "insertLocation", "0", "1", false},
    };
    for (const char *closer : {"OK", "Cancel", "Esc", "close box"}) {
        for (const Row &r : rows) {
            // Names rows like "Cancel, Edit1", so a failure tells both the way of closing and the
            // control. The plain character strings become QString columns as they are streamed in.
            QTest::addRow("%s, %s", closer, r.control)
                << closer << r.control << r.value << r.field << r.applied << r.before
                << r.restoredByCancel;
        }
    }
}

// Changes one control, closes the dialog in one of four ways and checks both the setting and the
// control. The ways that reject then go through a second opening with OK, which shows what the
// controls had really kept.
void TestSettingsDialog::closing()
{
    QFETCH(QString, closer);
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(QString, applied);
    QFETCH(QString, before);
    QFETCH(bool, restoredByCancel);
    WindowsFixture f;
    // The starting values differ from what the rows apply, 5 against 15 for the period and 1
    // against 2 for its unit, so a change that is wrongly applied or wrongly lost shows up.
    f.writeSettings({QStringLiteral("COM=COM3"), QStringLiteral("Okres=5"),
                     QStringLiteral("OkresJedn=1"), QStringLiteral("Font=Arial"),
                     QStringLiteral("Lokalizacja=Hala"), QStringLiteral("WstawLokal=1")});
    f.start();
    if (before == u"<out>")
        before = f.outPath();
    const Monitor &m = f.monitor();
    SettingsDialog &d = f.dialog();
    auto *w = d.findChild<QWidget *>(control);
    QVERIFY(w);
    // Kept apart from before, because the control's text and the setting's text can differ, as
    // they do for the port.
    const QString shownBefore = controlValue(w);
    QCOMPARE(settingValue(m.settings(), field), before);

    // show() returns at once, so the test can go on to work the controls itself. The radio button
    // is clicked with the mouse and needs a visible window for that.
    d.show();
    setControl(w, value);
    // Confirms that the change reached the control; a text missing from a list would otherwise
    // make the later checks meaningless.
    QCOMPARE(controlValue(w), value);
    // OK is complete here: applied, accepted and closed. The rest of the function concerns only
    // the three ways that reject.
    if (closer == u"OK") {
        f.clickInDialog("btnOK");
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QCOMPARE(settingValue(m.settings(), field), applied);
        return;
    }
    if (closer == u"Cancel")
        f.clickInDialog("btnCancel");
    else if (closer == u"Esc")
        QTest::keyClick(&d, Qt::Key_Escape);
    else
        d.close();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(settingValue(m.settings(), field), before);
    // Cancel and Esc put back the first five controls of the table, the close box none. With Edit1
    // changed from 5 to 15, Cancel shows 5 again and the close box leaves 15, while the setting
    // stays 5 in both cases.
    const bool restored = closer != u"close box" && restoredByCancel;
    QCOMPARE(controlValue(w), restored ? shownBefore : value);

    // What the controls kept is applied by the next OK.
    QVERIFY(f.withSettingsOpen([&] { f.clickInDialog("btnOK"); }));
    // Continues the example: after the close box this OK stores the 15 left in Edit1, after Cancel
    // it stores 5.
    QCOMPARE(settingValue(m.settings(), field), restored ? before : applied);
}

// Each row gives the text typed, the period that results and the text left in the edit after OK. A
// negative number becomes 1 and the edit is rewritten, whereas text that is no number also gives 1
// but stays as typed. Zero is a valid period and is not raised to 1. "$1F" is read as hexadecimal,
// 1 * 16 + 15 = 31, and the edit keeps its spelling.
void TestSettingsDialog::period_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("shown");
    QTest::newRow("negative") << "-5" << 1 << "1";
    QTest::newRow("letters") << "abc" << 1 << "abc";
    QTest::newRow("nothing") << "" << 1 << "";
    QTest::newRow("zero, a record at every change") << "0" << 0 << "0";
    QTest::newRow("hexadecimal") << "$1F" << 31 << "$1F";
    QTest::newRow("three digits") << "120" << 120 << "120";
}

// Follows a typed period through OK to the settings, the running schedule, the edit and the
// settings file.
void TestSettingsDialog::period()
{
    QFETCH(QString, typed);
    QFETCH(int, period);
    QFETCH(QString, shown);
    WindowsFixture f;
    // With unit 0 the schedule's seconds equal the number entered, so the same expected value
    // serves for both; 120 means 120 seconds.
    f.writeSettings({QStringLiteral("Okres=5"), QStringLiteral("OkresJedn=0")});
    f.start();
    auto *edit = f.dialogControl<QLineEdit>("Edit1");
    f.dialog().show();
    edit->selectAll();
    // Empties the edit of the loaded 5. The row "nothing" then types no key at all and tests OK on
    // an empty edit.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    // The edit takes every key, letters and signs included; the rules for the period apply at OK
    // and not while typing.
    QCOMPARE(edit->text(), typed);
    f.clickInDialog("btnOK");
    QCOMPARE(f.monitor().settings().period, period);
    QCOMPARE(f.monitor().schedule().periodSeconds(), period);
    QCOMPARE(edit->text(), shown);
    // The file gets the resulting number, not the typed text: "31" for "$1F" and "1" for "abc".
    QCOMPARE(f.iniValue(QStringLiteral("Okres")), QString::number(period));
}

// One key event per row, given as key code, text and modifiers, with the content the edit must
// have afterwards. A refused key leaves "Ab" untouched.
void TestSettingsDialog::keyFilter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("result");
    // The edit holds "Ab" with the cursor between the two letters; the
    // clipboard holds "xyz".
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("letter") << int(Qt::Key_C) << "c" << none << "Acb";
    // Qt's key codes for letters are the Unicode values of the capitals, so 0x141 stands for Ł,
    // 0x179 for Ź and 0xC4 for Ä. The character to insert comes from the text column.
    QTest::newRow("Polish letter") << 0x141 << "ł" << none << "Ałb";
    QTest::newRow("capital Polish letter") << 0x179 << "Ź" << int(Qt::ShiftModifier) << "AŹb";
    QTest::newRow("space") << int(Qt::Key_Space) << " " << none << "A b";
    // Backspace removes the "A" before the cursor and Delete the "b" after it, so both editing
    // keys must get past the filter although neither types a letter.
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << none << "b";
    QTest::newRow("Delete types nothing") << int(Qt::Key_Delete) << "" << none << "A";
    QTest::newRow("full stop") << int(Qt::Key_Period) << "." << none << "Ab";
    QTest::newRow("slash") << int(Qt::Key_Slash) << "/" << none << "Ab";
    QTest::newRow("letter outside the table") << 0xC4 << "ä" << none << "Ab";
    // Let through, the shortcut would insert the clipboard and give "Axyzb". It is refused whether
    // the event carries the letter or the control character as its text.
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << "v" << ctrl << "Ab";
    QTest::newRow("Ctrl+V as a control character") << int(Qt::Key_V) << "\x16" << ctrl << "Ab";
    // Let through, it would delete the word before the cursor and leave "b"; the plain Backspace
    // above is allowed, this combination is not.
    QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << "" << ctrl << "Ab";
}

void TestSettingsDialog::keyFilter()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, result);
    WindowsFixture f;
    f.start();
    // Filled so that a paste getting past the filter becomes visible in the edit.
    QApplication::clipboard()->setText(QStringLiteral("xyz"));
    auto *edit = f.dialogControl<QLineEdit>("edLokal");
    f.dialog().show();
    edit->setText(QStringLiteral("Ab"));
    edit->setCursorPosition(1);
    // sendKeyEvent takes the text separately from the key code. That is needed for rows where the
    // two do not follow from each other, such as Ctrl+V with a control character.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit->text(), result);
}

// Covers the ways text reaches the location without passing the key filter, loading and pasting,
// and the length limit, which holds for input but not for a loaded text.
void TestSettingsDialog::locationFilteredAtOk()
{
    WindowsFixture f;
    // Longer than the typing limit, with refused characters: shown in full.
    const QString loaded = QStringLiteral("Hala nr. 5/Wejście główne, ul. Długa");
    f.writeSettings({QStringLiteral("Lokalizacja=") + loaded});
    f.start();
    auto *edit = f.dialogControl<QLineEdit>("edLokal");
    QCOMPARE(edit->text(), loaded);
    QVERIFY(f.withSettingsOpen([&] { f.clickInDialog("btnOK"); }));
    // The 36 characters loaded lose two full stops, a slash and a comma, which leaves 32. That is
    // still above the 25 allowed when typing, so OK removes characters but does not shorten.
    const QString kept = QStringLiteral("Hala nr 5Wejście główne ul Długa");
    QCOMPARE(edit->text(), kept);
    QCOMPARE(f.monitor().settings().location, kept);
    QCOMPARE(f.iniValue(QStringLiteral("Lokalizacja")), kept);

    // Pasting through the context menu passes the key filter; OK filters.
    QVERIFY(f.withSettingsOpen([&] {
        QApplication::clipboard()->setText(QStringLiteral("Kasa 3.B/C"));
        edit->clear();
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("Kasa 3.B/C"));
        f.clickInDialog("btnOK");
    }));
    QCOMPARE(edit->text(), QStringLiteral("Kasa 3BC"));
    QCOMPARE(f.monitor().settings().location, QStringLiteral("Kasa 3BC"));

    // Typing and pasting stop at 25 characters.
    f.dialog().show();
    edit->clear();
    // Of the 30 characters pasted 25 stay; the key pressed after that finds the edit full and
    // changes nothing.
    QApplication::clipboard()->setText(QString(30, u'x'));
    edit->paste();
    QCOMPARE(edit->text(), QString(25, u'x'));
    QTest::keyClick(edit, Qt::Key_Y);
    QCOMPARE(edit->text(), QString(25, u'x'));
}

// The port name is matched to the list without regard to case, but the spelling from the settings
// file is what stays stored.
void TestSettingsDialog::portNameInSmallLetters()
{
    WindowsFixture f;
    f.writeSettings({QStringLiteral("COM=com3")});
    f.start();
    QCOMPARE(f.dialogControl<QComboBox>("ComboBox1")->currentText(),
             QStringLiteral("COM3 (/dev/ttyS2)"));
    // Both the shown log and the lines still waiting to be written are recorded, because reopening
    // the port would add a line to either.
    const QString log = shownLog(f);
    const QStringList pending = f.monitor().eventLog().pendingLines();

    // The same port, only spelt otherwise: not reopened, nothing logged.
    QVERIFY(f.withSettingsOpen([&] { f.clickInDialog("btnOK"); }));
    // The list shows "COM3", yet OK does not replace "com3" with the list's spelling, neither in
    // memory nor in the file.
    QCOMPARE(f.monitor().settings().port, QStringLiteral("com3"));
    QCOMPARE(shownLog(f), log);
    QCOMPARE(f.monitor().eventLog().pendingLines(), pending);
    QCOMPARE(f.iniValue(QStringLiteral("COM")), QStringLiteral("com3"));
}

void TestSettingsDialog::portOutsideTheList_data()
{
    // The counter's pseudo-terminal, a link to it as udev makes one, or COM41.
    QTest::addColumn<QString>("kind");
    // The same text is expected on the label and at the start of the log line, where " - " and the
    // port name follow it.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("pseudo-terminal") << "terminal"
                                     << "Port otwarty" << kGreen;
    QTest::newRow("udev name") << "link"
                               << "Port otwarty" << kGreen;
    QTest::newRow("COM41") << "COM41"
                           << "Błąd portu" << kRed;
}

// A port set in the file but absent from the usual list must still be shown as the current choice,
// and OK must leave it alone.
void TestSettingsDialog::portOutsideTheList()
{
    QFETCH(QString, kind);
    QFETCH(QString, state);
    QFETCH(QColor, colour);
    // Declared before the windows and therefore destroyed after them, so the pseudo-terminal
    // outlives the monitor that has it open. It must be started first, since the port names below
    // are built from its path.
    CounterFixture counter;
    QVERIFY(counter.startCounter());
    WindowsFixture f;
    QString name = counter.devicePath();
    QString shown = name;
    if (kind == u"link") {
        name = f.path(QStringLiteral("talvik90"));
        // QFile::link takes the existing target first and the new link second. The list then shows
        // the link with its target in brackets.
        QVERIFY(QFile::link(counter.devicePath(), name));
        shown = name + QStringLiteral(" (") + counter.devicePath() + u')';
    } else if (kind == u"COM41") {
        name = QStringLiteral("COM41");
        // A COM number maps to the ttyS device one lower, so COM41 is /dev/ttyS40, just as COM3 is
        // /dev/ttyS2.
        shown = QStringLiteral("COM41 (/dev/ttyS40)");
    }
    f.writeSettings({QStringLiteral("COM=") + name});
    f.start();
    // Shown and chosen, so that the dialog says which port is in force.
    auto *ports = f.dialogControl<QComboBox>("ComboBox1");
    QCOMPARE(ports->currentText(), shown);
    QCOMPARE(ports->itemText(ports->currentIndex()), shown);
    // The pseudo-terminal opens under its own name and through the link; only COM41 fails.
    QCOMPARE(f.monitor().portStatus().open, kind != u"COM41");
    QCOMPARE(portState(f)->text(), state);
    QCOMPARE(portStateColour(f), colour);
    QVERIFY(shownLog(f).endsWith(state + QStringLiteral(" - ") + name));

    // OK keeps the port as it is, and the list shows it again.
    const QString log = shownLog(f);
    QVERIFY(f.withSettingsOpen([&] {
        // Checked while the dialog is open again, since each opening could drop an entry that is
        // not in the regular list.
        QCOMPARE(ports->currentText(), shown);
        f.clickInDialog("btnOK");
    }));
    QCOMPARE(f.monitor().settings().port, name);
    QCOMPARE(f.monitor().portStatus().open, kind != u"COM41");
    // An unchanged log means that OK produced no new port line, for the failed COM41 as well as
    // for the open ports.
    QCOMPARE(shownLog(f), log);
}

void TestSettingsDialog::portFromALinkOrTyped_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("a by-id link chosen from the list") << false;
    QTest::newRow("a device path typed") << true;
}

// What is stored is the link, not its target, or what was typed.
void TestSettingsDialog::portFromALinkOrTyped()
{
    QFETCH(bool, typed);
    CounterFixture counter;
    QVERIFY(counter.startCounter());
    WindowsFixture f;
    const QString link = f.path(QStringLiteral("usb-FTDI_FT232R_A9XYZ-if00-port0"));
    QVERIFY(QFile::link(counter.devicePath(), link));
    // Placed first, so the link is row 0, which the check of the entry text and the choice by
    // index below rely on.
    f.ports.prepend(link);
    // An entry that begins with the typed path is not taken for it.
    f.ports.append(counter.devicePath() + u'0');
    f.writeSettings({QStringLiteral("COM=COM3")});
    f.start();
    auto *ports = f.dialogControl<QComboBox>("ComboBox1");
    const QString linkShown = link + QStringLiteral(" (") + counter.devicePath() + u')';
    QCOMPARE(ports->itemText(0), linkShown);

    const QString port = typed ? counter.devicePath() : link;
    // Starts as true when the port is chosen from the list, because that way needs no focus; the
    // check after the dialog then holds for it without waiting.
    bool focused = !typed;
    QVERIFY(f.withSettingsOpen([&] {
        if (typed) {
            // Typed as a person types: into the field that has the focus.
            focused = QTest::qWaitFor([&] { return ports->hasFocus(); });
            ports->lineEdit()->selectAll();
            // The keys go through the combo box's own edit, so completion acts as it would for a
            // person. If the path ends in 5, the entry ending in 50 begins with it, and the stored
            // port must still be the shorter one.
            QTest::keyClicks(ports->lineEdit(), port);
        } else {
            ports->setCurrentIndex(0);
        }
        f.clickInDialog("btnOK");
    }));
    QVERIFY(focused);
    QCOMPARE(f.monitor().settings().port, port);
    QVERIFY(f.monitor().portStatus().open);
    QCOMPARE(f.iniValue(QStringLiteral("COM")), port);

    // The next opening shows the port in force as an entry.
    QString shownNext;
    QVERIFY(f.withSettingsOpen([&] {
        shownNext = ports->itemText(ports->currentIndex());
        f.clickInDialog("btnCancel");
    }));
    // A typed device path is no link, so its entry carries no target in brackets; the link's entry
    // does.
    QCOMPARE(shownNext, typed ? port : linkShown);
}

// The port list is read again each time it drops down, and neither the chosen port nor typed text
// may be lost by that.
void TestSettingsDialog::portListReadWhenItOpens()
{
    WindowsFixture f;
    f.writeSettings({QStringLiteral("COM=COM3")});
    f.start();
    auto *ports = f.dialogControl<QComboBox>("ComboBox1");
    const QString adapter = f.path(QStringLiteral("ttyUSB0"));
    // Results are collected inside the lambda and compared after it. A failing comparison inside
    // would return from the lambda at once and skip the click on Cancel.
    QString listed;
    QString chosen;
    QString typed;
    QVERIFY(f.withSettingsOpen([&] {
        // An adapter plugged in while the dialog is open.
        f.ports.prepend(adapter);
        ports->showPopup();
        listed = ports->itemText(0);
        // The new adapter pushes every entry down one row, so COM3 stays chosen only if the choice
        // is found again by name and not by row number.
        chosen = ports->currentText();
        ports->hidePopup();
        // What was typed stays when the list is read again.
        ports->setEditText(QStringLiteral("/dev/ttyX"));
        ports->showPopup();
        typed = ports->currentText();
        ports->hidePopup();
        f.clickInDialog("btnCancel");
    }));
    QCOMPARE(listed, adapter);
    QCOMPARE(chosen, QStringLiteral("COM3 (/dev/ttyS2)"));
    QCOMPARE(typed, QStringLiteral("/dev/ttyX"));
    // Cancel shows the port in force again.
    QCOMPARE(ports->currentText(), QStringLiteral("COM3 (/dev/ttyS2)"));
}

// result is stored as int because QDialog::result() returns one; it also decides which port the
// test expects.
void TestSettingsDialog::keysInThePortField_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter is OK") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Esc is Cancel") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

// The port field has the focus when the dialog opens.
void TestSettingsDialog::keysInThePortField()
{
    QFETCH(int, key);
    QFETCH(int, result);
    WindowsFixture f;
    f.writeSettings({QStringLiteral("COM=COM3")});
    f.start();
    auto *ports = f.dialogControl<QComboBox>("ComboBox1");
    bool focused = false;
    QVERIFY(f.withSettingsOpen([&] {
        // Differs from the stored COM3, so the settings show whether the key applied the field or
        // dropped it.
        ports->setEditText(QStringLiteral("COM7"));
        // Focus arrives through the event loop after the window is shown. qWaitFor processes
        // events until the condition holds or its time runs out, and returns which of the two
        // happened.
        focused = QTest::qWaitFor([&] { return ports->hasFocus(); });
        // Without focus there may be no focus widget and the pointer could be null, so the key is
        // sent only after the wait succeeded.
        if (focused)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // If the key left the dialog open, nothing else would close it. The value -1 is neither
        // Accepted (1) nor Rejected (0), so the comparison below fails instead of the test
        // hanging.
        if (f.dialog().isVisible())
            f.dialog().done(-1);
    }));
    QVERIFY(focused);
    QCOMPARE(f.dialog().result(), result);
    QCOMPARE(f.monitor().settings().port,
             result == QDialog::Accepted ? QStringLiteral("COM7") : QStringLiteral("COM3"));
}

// Centred on the screen with its frame counted, in the same place each time.
void TestSettingsDialog::centredOnScreen()
{
    WindowsFixture f;
    f.start();
    f.mainWindow().show();
    QList<QPoint> centres;
    QList<QRect> frames;
    // A window's frame can be unknown until it has been shown once, so a position worked out at
    // the second opening could differ from the first. Comparing the two frames catches such a
    // shift.
    for (int open = 0; open < 2; ++open) {
        QVERIFY(f.withSettingsOpen([&] {
            centres.append(f.dialog().geometry().center());
            frames.append(f.dialog().frameGeometry());
            f.clickInDialog("btnCancel");
        }));
    }
    QCOMPARE(centres.at(0), f.dialog().screen()->availableGeometry().center());
    QCOMPARE(frames.at(1), frames.at(0));
}

// Moves from one open port to another through the dialog. The new port must be in force, saved and
// logged, and the old one released.
void TestSettingsDialog::choosingAPortThatOpens()
{
    CounterFixture first;
    CounterFixture second;
    QVERIFY(first.startCounter() && second.startCounter());
    WindowsFixture f;
    f.ports << first.devicePath() << second.devicePath();
    f.writeSettings({QStringLiteral("COM=") + first.devicePath(), QStringLiteral("Okres=9")});
    f.start();
    const Monitor &m = f.monitor();
    QVERIFY(m.portStatus().open);
    QCOMPARE(f.dialogControl<QComboBox>("ComboBox1")->currentText(), first.devicePath());

    QVERIFY(f.withSettingsOpen([&] {
        // The port box is editable, so setCurrentText fills the field without choosing an entry;
        // OK has to work from that text.
        f.dialogControl<QComboBox>("ComboBox1")->setCurrentText(second.devicePath());
        f.clickInDialog("btnOK");
    }));

    QVERIFY(m.portStatus().open);
    QCOMPARE(m.portStatus().name, second.devicePath());
    QCOMPARE(m.settings().port, second.devicePath());
    QCOMPARE(portState(f)->text(), QStringLiteral("Port otwarty"));
    QCOMPARE(portStateColour(f), kGreen);
    QCOMPARE(f.iniValue(QStringLiteral("COM")), second.devicePath());
    // The port line is in the day's file at once.
    QVERIFY(m.eventLog().pendingLines().isEmpty());
    QCOMPARE(TempFolder::readLines(m.files().logFile()).constLast(),
             QStringLiteral("Port otwarty - ") + second.devicePath());
    QVERIFY(canOpen(first.devicePath()));
}

// Choosing a port that cannot be opened still replaces the old one in memory, but not in the
// settings file.
void TestSettingsDialog::choosingAPortThatFails()
{
    CounterFixture first;
    QVERIFY(first.startCounter());
    WindowsFixture f;
    // No such file is created, so opening it fails with ENOENT, the error the tool tip is compared
    // with below.
    const QString missing = f.path(QStringLiteral("ttyUSB9"));
    f.ports << first.devicePath() << missing;
    f.writeSettings({QStringLiteral("COM=") + first.devicePath()});
    f.start();
    const Monitor &m = f.monitor();
    QVERIFY(m.portStatus().open);
    QCOMPARE(portState(f)->toolTip(), QString());

    QVERIFY(f.withSettingsOpen([&] {
        f.dialogControl<QComboBox>("ComboBox1")->setCurrentText(missing);
        f.clickInDialog("btnOK");
    }));

    QVERIFY(!m.portStatus().open);
    // From here on memory and file differ: the settings in force name the missing port, the file
    // still names the first one.
    QCOMPARE(m.settings().port, missing);
    QCOMPARE(portState(f)->text(), QStringLiteral("Błąd portu"));
    QCOMPARE(portStateColour(f), kRed);
    // strerror gives text in the locale's encoding, so it is converted with fromLocal8Bit before
    // comparing.
    QCOMPARE(portState(f)->toolTip(), QString::fromLocal8Bit(strerror(ENOENT)));
    // Only a port that opened is saved.
    QCOMPARE(f.iniValue(QStringLiteral("COM")), first.devicePath());
    QVERIFY(m.eventLog().pendingLines().isEmpty());
    QCOMPARE(TempFolder::readLines(m.files().logFile()).constLast(),
             QStringLiteral("Błąd portu - ") + missing);
    // The old port was released even though its replacement failed; there is no falling back to
    // it.
    QVERIFY(canOpen(first.devicePath()));
}

void TestSettingsDialog::fontDialog()
{
    WindowsFixture f;
    // Written in small letters, yet both the list and the display come up with the listed spelling
    // "Courier New".
    f.writeSettings({QStringLiteral("Font=courier new")});
    f.start();
    SettingsDialog &d = f.dialog();
    auto *display = f.mainControl<QLabel>("laCount");
    QCOMPARE(f.dialogControl<QComboBox>("ComboBox2")->currentText(), QStringLiteral("Courier New"));
    QCOMPARE(display->font().family(), QStringLiteral("Courier New"));
    const QFont displayFont = display->font();

    // offered records what each click hands to the font dialog. answer is what the dialog returns,
    // and while it is empty the dialog counts as cancelled. Both are captured by reference, so
    // assigning answer sets up the next click.
    QList<SettingsDialog::FontChoice> offered;
    std::optional<SettingsDialog::FontChoice> answer;
    d.setFontChooser([&](QWidget *, const SettingsDialog::FontChoice &initial) {
        offered.append(initial);
        return answer;
    });
    d.show();
    auto *fontButton = f.dialogControl<QPushButton>("Button2");

    // It opens on the display's own font and colour; cancelled, nothing changes.
    QTest::mouseClick(fontButton, Qt::LeftButton);
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.first().font, displayFont);
    QCOMPARE(offered.first().colour, QColor(255, 0, 0));
    QCOMPARE(display->font(), displayFont);

    // OK at once: the display stays as it was.
    answer = offered.first();
    QTest::mouseClick(fontButton, Qt::LeftButton);
    QCOMPARE(display->font(), displayFont);
    QCOMPARE(display->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // The font whole: face, style, effects, colour; the size follows the display.
    QFont chosen(QStringLiteral("DejaVu Serif"));
    // The 40 points are not expected on the display: the size is fitted to the label, which
    // digitsFillTheDisplay checks below.
    chosen.setPointSize(40);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    answer = SettingsDialog::FontChoice{chosen, QColor(0, 0, 255)};
    QTest::mouseClick(fontButton, Qt::LeftButton);
    QCOMPARE(display->font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(display->font().italic());
    // Bold was not set on the chosen font and must not come over from anywhere else.
    QVERIFY(!display->font().bold());
    QVERIFY(display->font().underline());
    QVERIFY(display->font().strikeOut());
    QVERIFY(digitsFillTheDisplay(display));
    QCOMPARE(display->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // The next opening starts from the display as it is now.
    answer.reset();
    QTest::mouseClick(fontButton, Qt::LeftButton);
    QCOMPARE(offered.last().font, display->font());
    QCOMPARE(offered.last().colour, QColor(0, 0, 255));

    // OK: the face comes back from the list; colour and style stay.
    f.clickInDialog("btnOK");
    // The font button does not touch the face list, which still holds Courier New. OK applies that
    // face over DejaVu Serif but leaves the italic, the underline and the blue colour set through
    // the button.
    QCOMPARE(display->font().family(), QStringLiteral("Courier New"));
    QVERIFY(display->font().italic());
    QVERIFY(display->font().underline());
    QVERIFY(digitsFillTheDisplay(display));
    QCOMPARE(display->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(f.iniValue(QStringLiteral("Font")), QStringLiteral("Courier New"));
    // And the font dialog opens on that.
    d.show();
    QTest::mouseClick(fontButton, Qt::LeftButton);
    QCOMPARE(offered.last().font, display->font());
}

// A font name that matches no entry leaves the list without a choice. OK then keeps the font on
// the display but stores an empty name.
void TestSettingsDialog::faceNotInTheList()
{
    WindowsFixture f;
    f.writeSettings({QStringLiteral("Font=Comic Sans MS")});
    f.start();
    auto *display = f.mainControl<QLabel>("laCount");
    QCOMPARE(f.dialogControl<QComboBox>("ComboBox2")->currentIndex(), -1);
    const QString face = display->font().family();
    QCOMPARE(face, QStringLiteral("Arial Black"));
    QVERIFY(f.withSettingsOpen([&] { f.clickInDialog("btnOK"); }));
    QCOMPARE(display->font().family(), face);
    QCOMPARE(f.monitor().settings().font, QString());
    // The key is written with an empty value rather than left out, in contrast to the port key in
    // startWithoutPort.
    QCOMPARE(f.iniValue(QStringLiteral("Font")), QString());
}

void TestSettingsDialog::folderButton_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::newRow("with a trailing slash") << "/srv/dane/"
                                           << "/srv/dane";
    QTest::newRow("without one") << "/srv/dane"
                                 << "/srv/dane";
    // The slash is the whole path here, so it must not be cut off like a trailing one.
    QTest::newRow("the root") << "/"
                              << "/";
    QTest::newRow("cancelled") << ""
                               << "<unchanged>";
}

void TestSettingsDialog::folderButton()
{
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    WindowsFixture f;
    f.start();
    SettingsDialog &d = f.dialog();
    auto *edit = f.dialogControl<QLineEdit>("edDestFolder");
    QString title;
    QString initial;
    // The replacement notes the title and starting folder it is given and returns the row's path,
    // so no real folder dialog opens.
    d.setFolderChooser([&](QWidget *, const QString &t, const QString &i) {
        title = t;
        initial = i;
        return chosen;
    });
    d.show();
    edit->setText(QStringLiteral("/home/ala/Pomiary/"));
    QTest::mouseClick(f.dialogControl<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Wybierz folder docelowy"));
    QCOMPARE(initial, QStringLiteral("/home/ala/Pomiary/"));
    // Only a chosen path is trimmed. The text already in the edit goes to the chooser with its
    // trailing slash, and cancelling leaves that slash in place.
    QCOMPARE(edit->text(), shown == u"<unchanged>" ? QStringLiteral("/home/ala/Pomiary/") : shown);
}

void TestSettingsDialog::zeroQuestion_data()
{
    QTest::addColumn<bool>("withCounter");
    QTest::addColumn<bool>("yes");
    QTest::newRow("no port, No") << false << false;
    QTest::newRow("no port, Yes") << false << true;
    QTest::newRow("counter, No") << true << false;
    QTest::newRow("counter, Yes") << true << true;
}

void TestSettingsDialog::zeroQuestion()
{
    QFETCH(bool, withCounter);
    QFETCH(bool, yes);
    // The 120 given here comes back in the last check as the total recorded before zeroing.
    CounterFixture counter({0, 120, {}, 8333});
    // Runs in the rows without a port too, so that the simulated counter can be asked whether a
    // zeroing reached it.
    QVERIFY(counter.startCounter());
    WindowsFixture f;
    QStringList settings;
    if (withCounter)
        settings << QStringLiteral("COM=") + counter.devicePath();
    f.writeSettings(settings);
    f.start();
    QCOMPARE(f.monitor().portStatus().open, withCounter);
    const QString logBefore = shownLog(f);
    f.prompts.answers = {yes};
    // Attached before the dialog opens, because the zeroing may finish while the dialog is still
    // on screen and that signal would be missed.
    QSignalSpy zeroed(&f.monitor(), &Monitor::zeroingFinished);
    QVERIFY(f.withSettingsOpen([&] {
        f.clickInDialog("btnZerowanie");
        f.clickInDialog("btnCancel");
    }));
    // The zeroing ends on the event loop; without a Yes there is none.
    QCOMPARE(zeroed.size() == 1 || zeroed.wait(10000), yes);
    QVERIFY(!f.prompts.shown.isEmpty());
    QCOMPARE(f.prompts.shown.first().kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.shown.first().caption, QStringLiteral("TALVIK90 Ostrzeżenie"));
    QCOMPARE(f.prompts.shown.first().text, QStringLiteral("Wyzerować licznik?"));
    if (!yes) {
        QCOMPARE(f.prompts.shown.size(), 1);
        QCOMPARE(counter.sim.zeros(), 0L);
        QCOMPARE(shownLog(f), logBefore);
        return;
    }
    if (!withCounter) {
        // With no port the zeroing reports its own error.
        QCOMPARE(f.prompts.shown.size(), 2);
        QCOMPARE(f.prompts.shown.at(1).kind, QStringLiteral("error"));
        QCOMPARE(f.prompts.shown.at(1).text, QStringLiteral("Licznik nie został wyzerowany!"));
        return;
    }
    // The monitor zeroed the counter: the total before it is recorded, the
    // zero line logged.
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(counter.sim.zeros(), 1L);
    QCOMPARE(counter.sim.total(), 0);
    QVERIFY(shownLog(f).endsWith(QStringLiteral("2007-05-14 08:03:12 - Zero")));
    // The comparison ends after the total, so the rest of the record is left open. The record
    // carries the same time as the zero line in the log.
    QVERIFY(TempFolder::readLines(f.monitor().files().dayFile())
                .constLast()
                .startsWith(QStringLiteral("2007-05-14,08:03:12,120,")));
}

void TestSettingsDialog::failedSettingsWrite_data()
{
    QTest::addColumn<bool>("portChanged");
    QTest::newRow("port unchanged: everything in force") << false;
    QTest::newRow("new port: the port alone in force") << true;
}

// When the settings file cannot be written, what takes effect depends on the port. With the port
// unchanged, the new period and font are in force; with a new port, that port is in force and the
// other changes are not.
void TestSettingsDialog::failedSettingsWrite()
{
    QFETCH(bool, portChanged);
    CounterFixture counter;
    QVERIFY(counter.startCounter());
    WindowsFixture f;
    f.ports << counter.devicePath();
    // No file next to the program, and a folder where the shared one would be.
    const QString ini = f.path(QStringLiteral("config/Quendrix/TALVIK90/2.2/talvik90.ini"));
    // mkpath turns the file's own name into a folder, which cannot be opened for writing whatever
    // rights the user has. It happens before the start, so the program comes up with its defaults,
    // period 1 and Arial.
    QVERIFY(QDir().mkpath(ini));
    f.start();
    auto *display = f.mainControl<QLabel>("laCount");
    QCOMPARE(display->font().family(), QStringLiteral("Arial"));

    QVERIFY(f.withSettingsOpen([&] {
        if (portChanged)
            f.dialogControl<QComboBox>("ComboBox1")->setCurrentText(counter.devicePath());
        f.dialogControl<QLineEdit>("Edit1")->setText(QStringLiteral("7"));
        f.dialogControl<QComboBox>("ComboBox2")->setCurrentText(QStringLiteral("Speculum"));
        f.clickInDialog("btnOK");
    }));

    // Exactly one report is expected in either row, and the dialog still closes as accepted.
    QCOMPARE(f.errorReports, QStringList{QStringLiteral("Unable to write to ") + ini});
    QCOMPARE(f.dialog().result(), int(QDialog::Accepted));
    const Monitor &m = f.monitor();
    if (portChanged) {
        QCOMPARE(m.settings().port, counter.devicePath());
        QVERIFY(m.portStatus().open);
        QCOMPARE(portState(f)->text(), QStringLiteral("Port otwarty"));
        // The port line waits for the next flush; nothing else was taken over.
        QVERIFY(m.eventLog().pendingLines().constLast().endsWith(counter.devicePath()));
        // These are the values from the start, not the 7 and Speculum entered in the dialog.
        QCOMPARE(m.settings().period, 1);
        QCOMPARE(m.settings().font, QStringLiteral("Arial"));
        QCOMPARE(display->font().family(), QStringLiteral("Arial"));
    } else {
        QCOMPARE(m.settings().period, 7);
        QCOMPARE(m.settings().font, QStringLiteral("Speculum"));
        QCOMPARE(display->font().family(), QStringLiteral("Speculum"));
    }
}

void TestSettingsDialog::languageFile_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QList<int>>("replaced"); // the dialog's slots that take their line
    QTest::addColumn<QString>("line3");
    const QList<int> captions = {0, 2, 3, 4, 5, 6, 7, 8, 9};
    // A count of -1 means that no file is written, while 0 writes an empty one; both must leave
    // all the built-in texts.
    QTest::newRow("no file") << -1 << QList<int>{} << "";
    QTest::newRow("empty file") << 0 << QList<int>{} << "";
    QTest::newRow("12 lines: stops at 25") << 12 << captions << "";
    QTest::newRow("26 lines: stops at 26") << 26 << captions + QList<int>{25} << "";
    QTest::newRow("31 lines: all")
        << 31 << captions + QList<int>{25, 26, 30, 10, 11, 12, 13, 14} << "";
    // An empty line is still a line: the OK button loses its caption instead of keeping the
    // default, and the slots after it are filled as usual.
    QTest::newRow("empty line 3") << 31 << captions + QList<int>{25, 26, 30, 10, 11, 12, 13, 14}
                                  << "<empty>";
}

void TestSettingsDialog::languageFile()
{
    QFETCH(int, lineCount);
    QFETCH(QList<int>, replaced);
    QFETCH(QString, line3);
    WindowsFixture f;
    QStringList lines;
    // Every text starts with a space, so the comparison also shows that lines are taken over
    // untrimmed.
    for (int n = 0; n < lineCount; ++n)
        lines.append(QStringLiteral(" Tekst ") + QString::number(n));
    if (line3 == u"<empty>")
        lines[3].clear();
    // Written before the start in code page 1250 with CR LF between the lines. There is none after
    // the last line, so the file has exactly lineCount lines.
    if (lineCount >= 0)
        f.writeBytes(QStringLiteral("lang.dat"),
                     cp1250::encode(lines.join(QStringLiteral("\r\n"))));
    f.start();
    SettingsDialog &d = f.dialog();

    const auto button = [&f](const char *name) {
        return f.dialogControl<QAbstractButton>(name)->text();
    };
    const auto label = [&f](const char *name) { return f.dialogControl<QLabel>(name)->text(); };
    // The port state's three texts, in states the monitor reports: none
    // chosen (as started), a port that failed, a port that opened.
    const QString selectPort = portState(f)->text();
    // Called directly, so the failed and the open state need no real port. Each call changes the
    // label, which is why every text is read before the next call.
    d.showPortStatus(PortStatus{QStringLiteral("COM41"), false, QString()});
    const QString portError = portState(f)->text();
    d.showPortStatus(PortStatus{QStringLiteral("COM41"), true, QString()});
    const QString portOpen = portState(f)->text();
    // The zero question's text and caption, answered No.
    f.prompts.answers = {false};
    QVERIFY(f.withSettingsOpen([&] {
        f.clickInDialog("btnZerowanie");
        f.clickInDialog("btnCancel");
    }));
    QCOMPARE(f.prompts.shown.size(), 1);
    // This part of the caption is fixed and does not come from the language file; slot 14 supplies
    // only what follows it, so the prefix is cut off before comparing.
    const QString prefix = QStringLiteral("TALVIK90 ");
    QVERIFY(f.prompts.shown.at(0).caption.startsWith(prefix));

    // Pairs each slot number with the text the dialog shows for it. The order is that of filling,
    // so the first mismatch points at where the filling went wrong.
    const QList<std::pair<int, QString>> shown = {
        {0, d.windowTitle()},
        {2, button("btnZerowanie")},
        {3, button("btnOK")},
        {4, button("btnCancel")},
        {5, f.dialogControl<QGroupBox>("gbOkres")->title()},
        {6, button("RadioButton1")},
        {7, button("RadioButton2")},
        {8, button("RadioButton3")},
        {9, label("Label3")},
        {25, label("Label4")},
        {26, button("ckInsert")},
        {30, label("Label5")},
        {10, portError},
        {11, portOpen},
        {12, selectPort},
        {13, f.prompts.shown.at(0).text},
        {14, f.prompts.shown.at(0).caption.mid(prefix.size())},
    };
    // Indexed by slot, 0 to 30. The empty entries keep the positions of slots that this test does
    // not look at, so removing one would shift all the texts after it.
    const QStringList defaults = {"Ustawienia",
                                  "",
                                  "Zerowanie",
                                  "OK",
                                  "Anuluj",
                                  " Okres odczytu ",
                                  "sek",
                                  "min",
                                  "godz",
                                  "Czcionka Cyfr Wyświetlacza",
                                  "Błąd portu",
                                  "Port otwarty",
                                  "Wybierz port",
                                  "Wyzerować licznik?",
                                  "Ostrzeżenie",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "Opis Lokalizacji Licznika",
                                  "Umieść w treści pliku",
                                  "",
                                  "",
                                  "",
                                  "Folder Zapisu Pomiarów"};
    for (const auto &[slot, text] : shown) {
        // With 12 lines, slot 4 expects " Tekst 4" from the file and slot 10 the default "Błąd
        // portu".
        const QString expected = replaced.contains(slot) ? lines.value(slot) : defaults.at(slot);
        // The message names the slot, which a plain comparison inside a loop would not. Both texts
        // go into one arg() call, so a percent sign in the first cannot be taken for a placeholder
        // of the second.
        QVERIFY2(
            text == expected,
            qPrintable(
                QStringLiteral("slot %1: \"%2\", expected \"%3\"").arg(slot).arg(text, expected)));
    }
    // Label2, the "..." buttons and the lists are out of the file's reach.
    QCOMPARE(label("Label2"), QStringLiteral("Port"));
    QCOMPARE(button("Button1"), QStringLiteral("..."));
    QCOMPARE(button("Button2"), QStringLiteral("..."));
    QCOMPARE(f.dialogControl<QComboBox>("ComboBox2")->itemText(0), QStringLiteral("Arial"));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"
