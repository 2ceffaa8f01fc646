// The settings dialog, driven through its controls: what OK, Cancel, Esc and
// the close box do with each control, the period rules, the location's key
// filter, the port list with real pseudo-terminals, the font and folder
// buttons, the zero question, a settings file that cannot be written, and
// the texts of the language file.
#include "link/serial_port.h"
#include "settings/profile_file.h"
#include "ui/windows_fixture.h"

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
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace
{

// Finds a control by its object name, at any depth in the dialog. The result is null when no child
// of type T has that name, and the tests use it without a check, so the names here must follow the
// form.
template <typename T> T *ctl(const TFUstaw *dialog, const QString &name)
{
    return dialog->findChild<T *>(name);
}

// The default text tells an absent key from one with an empty value: startWithoutPort() expects
// the first for COM, faceNotInTheList() the second for Font.
QString iniValue(const WindowsFixture &f, const QString &key)
{
    return profile::readString(f.iniPath(), QStringLiteral("Params"), key,
                               QStringLiteral("<missing>"));
}

// Turns a Monitor field into text so that one string column in closing_data() can serve fields of
// different types. A misspelt field name yields the last text, which makes the comparison fail
// instead of passing by chance.
QString fieldValue(const Monitor &m, const QString &field)
{
    if (field == u"FFontName")
        return m.FFontName;
    if (field == u"FPortName")
        return m.FPortName;
    if (field == u"FPeriodUnit")
        return QString::number(m.FPeriodUnit);
    if (field == u"FPeriod")
        return QString::number(m.FPeriod);
    if (field == u"FFolder")
        return m.FFolder;
    if (field == u"FLocation")
        return m.FLocation;
    if (field == u"FInsertLocation")
        return m.FInsertLocation ? QStringLiteral("1") : QStringLiteral("0");
    return QStringLiteral("<unknown field>");
}

// Reads what the user sees. QAbstractButton covers both the radio buttons and the check box; a
// combo box with no selection gives an empty text.
QString controlValue(const QWidget *w)
{
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QStringLiteral("<unknown control>");
}

// Changes a control without going through OK. A radio button is clicked whatever the value says,
// so it can only be switched on, and the dialog must be shown first. A text missing from a combo
// box gives index -1 and clears the selection; closing() reads the control back to catch that.
void setControl(QWidget *w, const QString &value)
{
    if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setCurrentIndex(combo->findText(value));
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(value);
    else if (auto *radio = qobject_cast<QRadioButton *>(w))
        QTest::mouseClick(radio, Qt::LeftButton);
    else if (auto *check = qobject_cast<QCheckBox *>(w))
        check->setChecked(value == u"1");
}

// The label's background carries the port's state, so the Window role is read, not the text
// colour.
QColor labelColour(const TFUstaw *dialog)
{
    return ctl<QLabel>(dialog, QStringLiteral("Label1"))->palette().color(QPalette::Window);
}

// Yellow goes with no port chosen, red with a port that failed to open and green with an open one.
const QColor kYellow(255, 255, 160);
const QColor kRed(255, 160, 160);
const QColor kGreen(160, 255, 160);

} // namespace

// Each test builds its own WindowsFixture, so no settings or ports pass from one to the next.
// Settings and extra ports are given before start(), because the tests look at the state that
// starting produces. The clipboard is common to the whole process, so the tests that paste fill it
// first.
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

void TestSettingsDialog::startWithoutPort()
{
    WindowsFixture f;
    // The COM key is left out and Okres is set, so the end of the test can tell a key that was
    // never written from one that was kept.
    f.writeSettings({QStringLiteral("Okres=5")});
    f.start();
    TFUstaw *d = f.settings;
    // Index -1 with 40 entries means that nothing is selected, not that the list is empty.
    QCOMPARE(ctl<QComboBox>(d, QStringLiteral("ComboBox1"))->currentIndex(), -1);
    QCOMPARE(ctl<QComboBox>(d, QStringLiteral("ComboBox1"))->count(), 40);
    QCOMPARE(ctl<QLabel>(d, QStringLiteral("Label1"))->text(), QStringLiteral("Wybierz port"));
    QCOMPARE(labelColour(d), kYellow);
    QVERIFY(f.form->Memo1->toPlainText().endsWith(QStringLiteral("Port nie jest wybrany")));
    QCOMPARE(f.monitor().FPort, kInvalidHandle);

    d->show();
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);
    // A missing port does not hold OK back: the dialog is accepted and closes.
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QVERIFY(!d->isVisible());
    QCOMPARE(f.monitor().FPortName, QString());
    QCOMPARE(f.monitor().FPort, kInvalidHandle);
    // OK must not create an empty COM key when no port was chosen.
    QCOMPARE(iniValue(f, QStringLiteral("COM")), QStringLiteral("<missing>"));
    QCOMPARE(iniValue(f, QStringLiteral("Okres")), QStringLiteral("5"));
}

void TestSettingsDialog::closing_data()
{
    QTest::addColumn<QString>("closer");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("restoredByCancel");
    // The rows stay plain C strings; streaming them into the test table converts them to the
    // QString columns.
    struct Row {
        const char *control;
        const char *value;
        const char *field;
        const char *applied;
        const char *before;
        bool restoredByCancel;
    };
    // Each new value differs from what closing() writes to the settings, so a change taken over
    // too early shows up. The folder's old value depends on the fixture and is filled in later.
    // The last two controls keep their edits after Cancel and Esc.
    const Row rows[] = {
        {"ComboBox2", "Courier New", "FFontName", "Courier New", "Arial", true},
        {"ComboBox1", "COM7", "FPortName", "COM7", "COM3", true},
        {"RadioButton3", "1", "FPeriodUnit", "2", "1", true},
        {"Edit1", "15", "FPeriod", "15", "5", true},
        {"edDestFolder", "/srv/pomiary", "FFolder", "/srv/pomiary", "", true},
        {"edLokal", "Wejście B", "FLocation", "Wejście B", "Hala", false},
        {"ckInsert", "0", "FInsertLocation", "0", "1", false},
    };
    // Four ways of closing times seven controls give 28 rows, each with a fresh dialog.
    for (const char *closer : {"OK", "Cancel", "Esc", "close box"}) {
        for (const Row &r : rows) {
            QTest::addRow("%s, %s", closer, r.control)
                << closer << r.control << r.value << r.field << r.applied << r.before
                << r.restoredByCancel;
        }
    }
}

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
    f.writeSettings({QStringLiteral("COM=COM3"), QStringLiteral("Okres=5"),
                     QStringLiteral("OkresJedn=1"), QStringLiteral("Font=Arial"),
                     QStringLiteral("Lokalizacja=Hala"), QStringLiteral("WstawLokal=1")});
    f.start();
    // The default folder is known only once the program has started, so the empty text in the
    // table is replaced here.
    if (field == u"FFolder")
        before = f.monitor().FFolder;
    TFUstaw *d = f.settings;
    QWidget *w = d->findChild<QWidget *>(control);
    QVERIFY(w);
    // What the control shows and what the field holds can differ: for RadioButton3 the control
    // shows "0" while FPeriodUnit is "1". Both are kept, because Cancel is checked against the
    // first and the Monitor against the second.
    const QString shownBefore = controlValue(w);
    QCOMPARE(fieldValue(f.monitor(), field), before);

    d->show();
    setControl(w, value);
    // Proves that the control took the value; without this, a rejected entry would look like a
    // successful Cancel further down.
    QCOMPARE(controlValue(w), value);
    if (closer == u"OK") {
        QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(!d->isVisible());
        QCOMPARE(fieldValue(f.monitor(), field), applied);
        return;
    }
    // Esc is sent to the dialog itself rather than to a control, and close() takes the part of the
    // close box.
    if (closer == u"Cancel")
        QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnCancel")), Qt::LeftButton);
    else if (closer == u"Esc")
        QTest::keyClick(d, Qt::Key_Escape);
    else
        d->close();
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
    // Until OK, no edit may reach the Monitor, whichever way the dialog was left.
    QCOMPARE(fieldValue(f.monitor(), field), before);
    // The close box puts nothing back, while Cancel and Esc restore all but the location and its
    // check box. After Cancel, ComboBox1 shows COM3 again, but edLokal still holds "Wejście B".
    const bool restored = closer != u"close box" && restoredByCancel;
    QCOMPARE(controlValue(w), restored ? shownBefore : value);

    // What the controls kept is applied by the next OK.
    d->show();
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);
    // With edLokal after Cancel, this OK makes FLocation "Wejście B"; with ComboBox1 after Cancel
    // it leaves FPortName at COM3.
    QCOMPARE(fieldValue(f.monitor(), field), restored ? before : applied);
}

void TestSettingsDialog::period_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("shown");
    // A number below zero is raised to 1 and the edit is corrected to match.
    QTest::newRow("negative") << "-5" << 1 << "1";
    // Text that is no number also gives 1, but stays in the edit as typed, as does an empty edit.
    QTest::newRow("letters") << "abc" << 1 << "abc";
    QTest::newRow("nothing") << "" << 1 << "";
    // Zero is a value of its own and must not be raised to 1 like the negative ones.
    QTest::newRow("zero, a record at every change") << "0" << 0 << "0";
    // The dollar sign marks hexadecimal: $1F is 1 * 16 + 15 = 31. The edit keeps the typed form.
    QTest::newRow("hexadecimal") << "$1F" << 31 << "$1F";
    QTest::newRow("three digits") << "120" << 120 << "120";
}

void TestSettingsDialog::period()
{
    QFETCH(QString, typed);
    QFETCH(int, period);
    QFETCH(QString, shown);
    WindowsFixture f;
    // Unit 0 is seconds, so FPeriodSeconds must equal FPeriod below. The stored 5 differs from
    // each expected period, so an OK that changed nothing would fail.
    f.writeSettings({QStringLiteral("Okres=5"), QStringLiteral("OkresJedn=0")});
    f.start();
    TFUstaw *d = f.settings;
    auto *edit = ctl<QLineEdit>(d, QStringLiteral("Edit1"));
    d->show();
    edit->selectAll();
    // With everything selected, one Backspace empties the edit. The text then arrives as key
    // presses, not through setText(), so a filter or length limit on typing would show in the next
    // comparison.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);
    QCOMPARE(f.monitor().FPeriod, period);
    QCOMPARE(f.monitor().FPeriodSeconds, period);
    QCOMPARE(edit->text(), shown);
    // The file receives the number in force in decimal, not the typed text: "$1F" is stored as 31
    // and "abc" as 1.
    QCOMPARE(iniValue(f, QStringLiteral("Okres")), QString::number(period));
}

void TestSettingsDialog::keyFilter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("result");
    // The edit holds "Ab" with the cursor between the two letters; the
    // clipboard holds "xyz".
    const int none = Qt::NoModifier;
    // The modifiers travel as int because the column type is int; keyFilter() turns them back into
    // Qt flags.
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("letter") << int(Qt::Key_C) << "c" << none << "Acb";
    // Qt's key code for such a letter is the Unicode value of its capital, here 0x141 for Ł, even
    // when the small letter is typed. The text beside it is what should be inserted.
    QTest::newRow("Polish letter") << 0x141 << "ł" << none << "Ałb";
    QTest::newRow("capital Polish letter") << 0x179 << "Ź" << int(Qt::ShiftModifier) << "AŹb";
    QTest::newRow("space") << int(Qt::Key_Space) << " " << none << "A b";
    // The cursor stands after "A", so Backspace removes that letter and leaves "b".
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << none << "b";
    // Delete brings no text, so there is no character to judge; it must still reach the edit and
    // remove the "b".
    QTest::newRow("Delete types nothing") << int(Qt::Key_Delete) << "" << none << "A";
    QTest::newRow("full stop") << int(Qt::Key_Period) << "." << none << "Ab";
    QTest::newRow("slash") << int(Qt::Key_Slash) << "/" << none << "Ab";
    // This letter exists in Windows-1250, so being encodable is not enough to pass.
    QTest::newRow("letter outside the table") << 0xC4 << "ä" << none << "Ab";
    // The text "v" alone would count as an allowed letter. The result must be neither "Avb" nor
    // "Axyzb": the shortcut is swallowed without typing or pasting.
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << "v" << ctrl << "Ab";
    QTest::newRow("Ctrl+V as a control character") << int(Qt::Key_V) << "\x16" << ctrl << "Ab";
    // A plain QLineEdit would delete back to the start of the word here, so an unchanged "Ab"
    // shows that the filter stopped the key.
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
    // Without known clipboard contents, a paste that slipped through could go unnoticed.
    QApplication::clipboard()->setText(QStringLiteral("xyz"));
    auto *edit = ctl<QLineEdit>(f.settings, QStringLiteral("edLokal"));
    f.settings->show();
    edit->setText(QStringLiteral("Ab"));
    edit->setCursorPosition(1);
    // sendKeyEvent() takes the key and its text separately, which allows pairs such as V with
    // "\x16" that keyClick() would not build from the key alone.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit->text(), result);
}

void TestSettingsDialog::locationFilteredAtOk()
{
    WindowsFixture f;
    // Longer than the typing limit, with refused characters: shown in full.
    const QString loaded = QStringLiteral("Hala nr. 5/Wejście główne, ul. Długa");
    f.writeSettings({QStringLiteral("Lokalizacja=") + loaded});
    f.start();
    TFUstaw *d = f.settings;
    auto *edit = ctl<QLineEdit>(d, QStringLiteral("edLokal"));
    // The text has 36 characters. QLineEdit's maximum length also cuts text set by code, so a
    // limit of 25 in force during loading would fail this comparison.
    QCOMPARE(edit->text(), loaded);
    d->show();
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);
    // The two full stops, the slash and the comma go, the spaces stay. That leaves 32 characters,
    // still above 25, so OK filters without shortening.
    const QString kept = QStringLiteral("Hala nr 5Wejście główne ul Długa");
    QCOMPARE(edit->text(), kept);
    QCOMPARE(f.monitor().FLocation, kept);
    // Edit, Monitor and file must agree after OK, so the filtered text is written back to the edit
    // too.
    QCOMPARE(iniValue(f, QStringLiteral("Lokalizacja")), kept);

    // Pasting through the context menu passes the key filter; OK filters.
    d->show();
    QApplication::clipboard()->setText(QStringLiteral("Kasa 3.B/C"));
    edit->clear();
    // paste() is the slot behind the menu entry and sends no key event, so the refused characters
    // do arrive in the edit.
    edit->paste();
    QCOMPARE(edit->text(), QStringLiteral("Kasa 3.B/C"));
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("Kasa 3BC"));
    QCOMPARE(f.monitor().FLocation, QStringLiteral("Kasa 3BC"));

    // Typing and pasting stop at 25 characters.
    d->show();
    edit->clear();
    // Of 30 characters 25 are kept: a paste that is too long is cut, not refused as a whole.
    QApplication::clipboard()->setText(QString(30, u'x'));
    edit->paste();
    QCOMPARE(edit->text(), QString(25, u'x'));
    // The edit is full and nothing is selected, so even an allowed letter has no room.
    QTest::keyClick(edit, Qt::Key_Y);
    QCOMPARE(edit->text(), QString(25, u'x'));
}

void TestSettingsDialog::portNameInSmallLetters()
{
    WindowsFixture f;
    f.writeSettings({QStringLiteral("COM=com3")});
    f.start();
    TFUstaw *d = f.settings;
    // The list is searched without regard to case, and the combo box shows the list's own
    // spelling.
    QCOMPARE(ctl<QComboBox>(d, QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("COM3"));
    QCOMPARE(d->FCurrentPort, QStringLiteral("COM3"));
    // Log and pending lines are taken before OK, since a reopened port would add a line to them.
    const QString log = f.form->Memo1->toPlainText();
    const QStringList pending = f.monitor().FPendingLines;

    // The same port, only spelt otherwise: not reopened, nothing logged.
    d->show();
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);
    // The spelling from the file wins over the one in the list: "com3" stays in the Monitor and
    // goes back to the file, although the combo box shows COM3.
    QCOMPARE(f.monitor().FPortName, QStringLiteral("com3"));
    QCOMPARE(f.form->Memo1->toPlainText(), log);
    QCOMPARE(f.monitor().FPendingLines, pending);
    QCOMPARE(iniValue(f, QStringLiteral("COM")), QStringLiteral("com3"));
}

void TestSettingsDialog::portOutsideTheList_data()
{
    QTest::addColumn<bool>("terminal"); // a pseudo-terminal, or COM41
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("pseudo-terminal") << true << "Port otwarty" << kGreen;
    QTest::newRow("COM41") << false << "Błąd portu" << kRed;
}

void TestSettingsDialog::portOutsideTheList()
{
    QFETCH(bool, terminal);
    QFETCH(QString, state);
    QFETCH(QColor, colour);
    PseudoTerminal pty;
    // An empty device name means that no pseudo-terminal could be had, and the rest would then
    // test nothing.
    QVERIFY(!pty.device.isEmpty());
    // COM41 lies just past the list's last name, COM40. The terminal's path is not added to
    // f.ports, so neither name is in the list.
    const QString name = terminal ? pty.device : QStringLiteral("COM41");
    WindowsFixture f;
    f.writeSettings({QStringLiteral("COM=") + name});
    f.start();
    TFUstaw *d = f.settings;
    QCOMPARE(ctl<QComboBox>(d, QStringLiteral("ComboBox1"))->currentIndex(), -1);
    // FCurrentPort follows the list, not the settings: it stays empty even when the port from the
    // file has been opened.
    QCOMPARE(d->FCurrentPort, QString());
    // A name missing from the list is still tried: the terminal gives a valid handle, COM41 does
    // not.
    QCOMPARE(f.monitor().FPort != kInvalidHandle, terminal);
    QCOMPARE(ctl<QLabel>(d, QStringLiteral("Label1"))->text(), state);
    QCOMPARE(labelColour(d), colour);
    QVERIFY(f.form->Memo1->toPlainText().endsWith(state + QStringLiteral(" - ") + name));
}

void TestSettingsDialog::choosingAPortThatOpens()
{
    PseudoTerminal first;
    PseudoTerminal second;
    QVERIFY(!first.device.isEmpty() && !second.device.isEmpty());
    WindowsFixture f;
    // Both devices must be on the list before start(), or the combo box would have no entry to
    // select.
    f.ports << first.device << second.device;
    f.writeSettings({QStringLiteral("COM=") + first.device, QStringLiteral("Okres=9")});
    f.start();
    TFUstaw *d = f.settings;
    // The first port has to be open at this point; otherwise the check at the end that it was
    // released would prove nothing.
    QVERIFY(f.monitor().FPort != kInvalidHandle);
    QCOMPARE(d->FCurrentPort, first.device);

    d->show();
    // This combo box is used as a fixed list, where setCurrentText() selects the entry with that
    // text.
    ctl<QComboBox>(d, QStringLiteral("ComboBox1"))->setCurrentText(second.device);
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);

    QVERIFY(f.monitor().FPort != kInvalidHandle);
    QCOMPARE(f.monitor().FPortName, second.device);
    // The combo box's port, the Monitor's port and the file's port all move together once opening
    // has succeeded.
    QCOMPARE(d->FCurrentPort, second.device);
    QCOMPARE(ctl<QLabel>(d, QStringLiteral("Label1"))->text(), QStringLiteral("Port otwarty"));
    QCOMPARE(labelColour(d), kGreen);
    QCOMPARE(iniValue(f, QStringLiteral("COM")), second.device);
    // The port line is in the day's file at once.
    QVERIFY(f.monitor().FPendingLines.isEmpty());
    QVERIFY(f.fileText(f.monitor().FLogFileName)
                .endsWith(QStringLiteral("Port otwarty - ") + second.device + "\r\n"));
    // The first port was let go.
    PortHandle again = kInvalidHandle;
    // The handle opened here belongs to the test, not to the Monitor, so the test must close it
    // itself.
    QVERIFY(OpenPort(again, first.device, 1200, 8, 0, 0));
    ClosePort(again);
}

void TestSettingsDialog::choosingAPortThatFails()
{
    PseudoTerminal first;
    QVERIFY(!first.device.isEmpty());
    WindowsFixture f;
    // The path lies in the fixture's own folder, where no such file is created, so opening it
    // fails with ENOENT on any machine.
    const QString missing = f.path(QStringLiteral("ttyUSB9"));
    f.ports << first.device << missing;
    f.writeSettings({QStringLiteral("COM=") + first.device});
    f.start();
    TFUstaw *d = f.settings;
    QVERIFY(f.monitor().FPort != kInvalidHandle);
    // The tooltip is empty while the port is open, so the reason found there later can only come
    // from the failed attempt.
    QCOMPARE(ctl<QLabel>(d, QStringLiteral("Label1"))->toolTip(), QString());

    d->show();
    ctl<QComboBox>(d, QStringLiteral("ComboBox1"))->setCurrentText(missing);
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);

    // There is no falling back: when the new port fails, no port is open, although the first one
    // had worked.
    QCOMPARE(f.monitor().FPort, kInvalidHandle);
    QCOMPARE(f.monitor().FPortName, missing);
    QCOMPARE(ctl<QLabel>(d, QStringLiteral("Label1"))->text(), QStringLiteral("Błąd portu"));
    QCOMPARE(labelColour(d), kRed);
    QCOMPARE(ctl<QLabel>(d, QStringLiteral("Label1"))->toolTip(),
             QString::fromLocal8Bit(strerror(ENOENT)));
    // The Monitor takes the failed name but the file keeps the old one, so the next start tries
    // the port that last opened.
    QCOMPARE(iniValue(f, QStringLiteral("COM")), first.device);
    QVERIFY(f.fileText(f.monitor().FLogFileName)
                .endsWith(QStringLiteral("Błąd portu - ") + missing + "\r\n"));
    PortHandle again = kInvalidHandle;
    // The first port must have been closed even though nothing replaced it.
    QVERIFY(OpenPort(again, first.device, 1200, 8, 0, 0));
    ClosePort(again);
}

void TestSettingsDialog::fontDialog()
{
    WindowsFixture f;
    // The small letters check that the face, like the port, is matched without regard to case and
    // then takes the list's spelling.
    f.writeSettings({QStringLiteral("Font=courier new")});
    f.start();
    TFUstaw *d = f.settings;
    QLabel *display = f.form->laCount;
    QCOMPARE(ctl<QComboBox>(d, QStringLiteral("ComboBox2"))->currentText(),
             QStringLiteral("Courier New"));
    QCOMPARE(display->font().family(), QStringLiteral("Courier New"));

    QList<TFUstaw::FontChoice> offered;
    // An empty answer stands for a cancelled font dialog. The lambda holds it by reference, so
    // changing it later changes what the next click receives.
    std::optional<TFUstaw::FontChoice> answer;
    d->chooseFont = [&](QWidget *, const TFUstaw::FontChoice &initial) {
        offered.append(initial);
        return answer;
    };
    d->show();
    auto *fontButton = ctl<QPushButton>(d, QStringLiteral("Button2"));

    // Cancelled: nothing changes.
    QTest::mouseClick(fontButton, Qt::LeftButton);
    QCOMPARE(offered.size(), 1);
    // The dialog is offered the display's present look, which starts out red and bold.
    QCOMPARE(offered.first().colour, QColor(255, 0, 0));
    QVERIFY(offered.first().font.bold());
    QCOMPARE(display->font().family(), QStringLiteral("Courier New"));

    QFont chosen(QStringLiteral("DejaVu Serif"));
    // The size is one the display must ignore: its digits are always as tall as the label, as the
    // pixelSize() checks require.
    chosen.setPointSize(40);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    answer = TFUstaw::FontChoice{chosen, QColor(0, 0, 255)};
    QTest::mouseClick(fontButton, Qt::LeftButton);
    // The chosen font shows on the display at once, before OK is pressed.
    QCOMPARE(display->font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(display->font().italic());
    QCOMPARE(display->font().pixelSize(), display->height());
    QCOMPARE(display->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // The next opening starts from the font chosen last.
    answer.reset();
    // Answering with a cancel again shows what was offered without changing the display a second
    // time.
    QTest::mouseClick(fontButton, Qt::LeftButton);
    QCOMPARE(offered.last().font.family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(offered.last().colour, QColor(0, 0, 255));

    // OK: the face comes back from the list; colour and style stay.
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);
    // ComboBox2 was never moved by the font dialog and still says Courier New. OK takes the face
    // from there, so DejaVu Serif lasts only until OK, while italic, underline and blue survive.
    QCOMPARE(display->font().family(), QStringLiteral("Courier New"));
    QVERIFY(display->font().italic());
    QVERIFY(display->font().underline());
    QCOMPARE(display->font().pixelSize(), display->height());
    QCOMPARE(display->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(iniValue(f, QStringLiteral("Font")), QStringLiteral("Courier New"));
}

void TestSettingsDialog::faceNotInTheList()
{
    WindowsFixture f;
    f.writeSettings({QStringLiteral("Font=Comic Sans MS")});
    f.start();
    TFUstaw *d = f.settings;
    QLabel *display = f.form->laCount;
    // The stored face has no entry in the list, so nothing is selected, yet the display still
    // needs a face.
    QCOMPARE(ctl<QComboBox>(d, QStringLiteral("ComboBox2"))->currentIndex(), -1);
    const QString face = display->font().family();
    QCOMPARE(face, QStringLiteral("Arial Black"));
    d->show();
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);
    // With nothing selected, OK has no face to apply and must leave the display as it is.
    QCOMPARE(display->font().family(), face);
    QCOMPARE(f.monitor().FFontName, QString());
    // The key is still there but its value is now empty: pressing OK without a selection
    // overwrites the face name that was in the file.
    QCOMPARE(iniValue(f, QStringLiteral("Font")), QString());
}

void TestSettingsDialog::folderButton_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    // One trailing slash is dropped, so both spellings of a folder end up the same.
    QTest::newRow("with a trailing slash") << "/srv/dane/"
                                           << "/srv/dane";
    QTest::newRow("without one") << "/srv/dane"
                                 << "/srv/dane";
    // Here the slash is the whole path, and removing it would leave an empty folder name.
    QTest::newRow("the root") << "/"
                              << "/";
    // An empty answer means that the folder dialog was cancelled; the marker tells folderButton()
    // to expect the old text.
    QTest::newRow("cancelled") << ""
                               << "<unchanged>";
}

void TestSettingsDialog::folderButton()
{
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    WindowsFixture f;
    f.start();
    TFUstaw *d = f.settings;
    auto *edit = ctl<QLineEdit>(d, QStringLiteral("edDestFolder"));
    // The trailing slash shows two things: the edit's text is handed to the folder dialog as it
    // stands, and a cancel does not trim it either.
    edit->setText(QStringLiteral("/home/ala/Pomiary/"));
    QString title;
    QString initial;
    // Replaces the real folder dialog, which would wait for a user, and records what it was asked
    // to show.
    d->chooseFolder = [&](QWidget *, const QString &t, const QString &i) {
        title = t;
        initial = i;
        return chosen;
    };
    d->show();
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("Button1")), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Wybierz folder docelowy"));
    QCOMPARE(initial, QStringLiteral("/home/ala/Pomiary/"));
    QCOMPARE(edit->text(), shown == u"<unchanged>" ? QStringLiteral("/home/ala/Pomiary/") : shown);
}

void TestSettingsDialog::zeroQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TestSettingsDialog::zeroQuestion()
{
    QFETCH(bool, yes);
    WindowsFixture f;
    f.start();
    // The answer has to be in place before the click, because the question is asked while the
    // click is being handled.
    f.prompts.answers = {yes};
    f.settings->show();
    QTest::mouseClick(ctl<QPushButton>(f.settings, QStringLiteral("btnZerowanie")), Qt::LeftButton);
    QVERIFY(!f.prompts.shown.isEmpty());
    QCOMPARE(f.prompts.shown.first().kind, QStringLiteral("question"));
    // The caption joins the program's name and the warning text, which the language file can
    // change as MsgWarning.
    QCOMPARE(f.prompts.shown.first().caption, QStringLiteral("TALVIK90 Ostrzeżenie"));
    QCOMPARE(f.prompts.shown.first().text, QStringLiteral("Wyzerować licznik?"));
    if (!yes) {
        // After a No, there must be no second prompt: the counter is left alone and no error is
        // reported.
        QCOMPARE(f.prompts.shown.size(), 1);
        return;
    }
    // With no port the zeroing reports its own error.
    QCOMPARE(f.prompts.shown.size(), 2);
    // The fixture was started without a port, so the order shows that zeroing is attempted only
    // after the Yes.
    QCOMPARE(f.prompts.shown.at(1).kind, QStringLiteral("error"));
    QCOMPARE(f.prompts.shown.at(1).text, QStringLiteral("Licznik nie został wyzerowany!"));
}

void TestSettingsDialog::failedSettingsWrite_data()
{
    QTest::addColumn<bool>("portChanged");
    QTest::newRow("port unchanged: everything in force") << false;
    QTest::newRow("new port: the port alone in force") << true;
}

void TestSettingsDialog::failedSettingsWrite()
{
    QFETCH(bool, portChanged);
    PseudoTerminal pty;
    QVERIFY(!pty.device.isEmpty());
    WindowsFixture f;
    f.ports << pty.device;
    // No file next to the program, and a folder where the shared one would be.
    const QString ini = f.path(QStringLiteral("config/Quendrix/TALVIK90/2.2/talvik90.ini"));
    // A folder standing at the file's path makes the write fail whatever rights the user has,
    // which removing write permission would not do for root.
    QVERIFY(QDir().mkpath(ini));
    f.start();
    TFUstaw *d = f.settings;
    QStringList reports;
    // Replaces the error box, which would block the test, and counts the reports as well as
    // keeping their text.
    d->reportError = [&](const QString &text) { reports.append(text); };

    d->show();
    if (portChanged)
        ctl<QComboBox>(d, QStringLiteral("ComboBox1"))->setCurrentText(pty.device);
    // Period and face are changed in both rows, so the two rows differ in nothing but the port.
    ctl<QLineEdit>(d, QStringLiteral("Edit1"))->setText(QStringLiteral("7"));
    ctl<QComboBox>(d, QStringLiteral("ComboBox2"))->setCurrentText(QStringLiteral("Speculum"));
    QTest::mouseClick(ctl<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);

    // Exactly one report, even with several values to write, and the dialog closes as accepted all
    // the same.
    QCOMPARE(reports, QStringList{QStringLiteral("Unable to write to ") + ini});
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QVERIFY(!d->isVisible());
    const Monitor &m = f.monitor();
    if (portChanged) {
        // The new port is opened and in force although its name could not be saved.
        QCOMPARE(m.FPortName, pty.device);
        QVERIFY(m.FPort != kInvalidHandle);
        // The port line waits for the next flush; nothing else was taken over.
        QVERIFY(m.FPendingLines.last().endsWith(pty.device));
        // The period and face are still those from the start, not the 7 and Speculum entered
        // above: the failed write stopped them from being taken over.
        QCOMPARE(m.FPeriod, 1);
        QCOMPARE(m.FFontName, QStringLiteral("Arial"));
    } else {
        // Without a port change the entered values do take effect for this run, although the file
        // does not hold them.
        QCOMPARE(m.FPeriod, 7);
        QCOMPARE(m.FFontName, QStringLiteral("Speculum"));
    }
}

void TestSettingsDialog::languageFile_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QList<int>>("replaced"); // the dialog's slots that take their line
    QTest::addColumn<QString>("line3");
    // Slot 1 is missing because the dialog does not use that line. These captions are read first,
    // so even the short file of 12 lines replaces them all.
    const QList<int> captions = {0, 2, 3, 4, 5, 6, 7, 8, 9};
    // A count of -1 means that languageFile() writes no file; 0 writes an empty one. Both must
    // leave the built-in texts in place.
    QTest::newRow("no file") << -1 << QList<int>{} << "";
    QTest::newRow("empty file") << 0 << QList<int>{} << "";
    QTest::newRow("12 lines: stops at 25") << 12 << captions << "";
    QTest::newRow("26 lines: stops at 26") << 26 << captions + QList<int>{25} << "";
    QTest::newRow("31 lines: all")
        << 31 << captions + QList<int>{25, 26, 30, 10, 11, 12, 13, 14} << "";
    // An empty line counts as a text: the OK button loses its caption instead of falling back to
    // the default.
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
    // The leading space in each line checks that the texts are taken over untrimmed. For -1 and 0
    // the loop adds nothing.
    for (int n = 0; n < lineCount; ++n)
        lines.append(QStringLiteral(" Tekst ") + QString::number(n));
    if (line3 == u"<empty>")
        lines[3].clear();
    if (lineCount >= 0)
        f.writeBytes(QStringLiteral("lang.dat"),
                     cp1250::encode(lines.join(QStringLiteral("\r\n"))));
    // The language file must be on disk by now, since the texts are compared right after starting.
    f.start();
    TFUstaw *d = f.settings;

    const auto button = [d](const char *name) {
        return ctl<QAbstractButton>(d, QString::fromLatin1(name))->text();
    };
    const auto label = [d](const char *name) {
        return ctl<QLabel>(d, QString::fromLatin1(name))->text();
    };
    // Pairs each line number of the language file with the text now in use. The messages 10 to 14
    // appear in no control yet, so they are read from the dialog's members.
    const QList<std::pair<int, QString>> shown = {
        {0, d->windowTitle()},
        {2, button("btnZerowanie")},
        {3, button("btnOK")},
        {4, button("btnCancel")},
        {5, ctl<QGroupBox>(d, QStringLiteral("gbOkres"))->title()},
        {6, button("RadioButton1")},
        {7, button("RadioButton2")},
        {8, button("RadioButton3")},
        {9, label("Label3")},
        {25, label("Label4")},
        {26, button("ckInsert")},
        {30, label("Label5")},
        {10, d->MsgPortError},
        {11, d->MsgPortOpen},
        {12, d->MsgSelectPort},
        {13, d->MsgZeroQuestion},
        {14, d->MsgWarning},
    };
    // The index is the line number in the language file. The empty entries hold the places of
    // lines that the list above does not check, so removing one would shift every default after
    // it.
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
        // A replaced slot takes the line of its own number. value() gives an empty text for a line
        // out of range, so a wrong table row ends in a failed comparison, not in an assertion.
        const QString expected = replaced.contains(slot) ? lines.value(slot) : defaults.at(slot);
        QVERIFY2(
            text == expected,
            qPrintable(
                QStringLiteral("slot %1: \"%2\", expected \"%3\"").arg(slot).arg(text, expected)));
    }
    // Label2, the "..." buttons and the lists are out of the file's reach.
    QCOMPARE(label("Label2"), QStringLiteral("Port"));
    QCOMPARE(button("Button1"), QStringLiteral("..."));
    QCOMPARE(button("Button2"), QStringLiteral("..."));
    QCOMPARE(ctl<QComboBox>(d, QStringLiteral("ComboBox2"))->itemText(0), QStringLiteral("Arial"));
}

// The dialog is made of widgets and needs a QApplication, which this macro creates, unlike the
// guiless one.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"
