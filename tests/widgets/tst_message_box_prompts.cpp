// The message boxes as a person sees them: Qt's own button texts in the
// language of the program's texts, and questions and error boxes over the
// window that asks them (the file error box centred on the screen). Real
// QMessageBox boxes, answered through their buttons.
#include "support/test_support.h"
#include "widgets/application.h"
#include "widgets/message_box_prompts.h"
#include "widgets/monitor_windows.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace
{

// Runs `look` on the next message box once it is shown modally, from the
// event loop the box's exec runs.
void whenBoxShown(const std::function<void(QMessageBox *)> &look,
                  QDeadlineTimer deadline = QDeadlineTimer(30000))
{
    QTimer::singleShot(0, [look, deadline] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible())
            look(box);
        else if (!deadline.hasExpired())
            whenBoxShown(look, deadline);
    });
}

// The Yes button's text of a question asked now, answered No.
QString yesButtonText()
{
    QString text;
    whenBoxShown([&](QMessageBox *box) {
        text = box->button(QMessageBox::Yes)->text().remove(u'&');
        box->button(QMessageBox::No)->click();
    });
    MessageBoxPrompts().question(QStringLiteral("TALVIK90 v2.2.9"),
                                 QStringLiteral("Przerwać rejestrację?"));
    return text;
}

} // namespace

class TestMessageBoxPrompts : public QObject
{
    Q_OBJECT
private slots:
    void qtTextsLocale_data();
    void qtTextsLocale();
    void qtButtonTexts_data();
    void qtButtonTexts();
    void boxesOverTheWindowInUse();
    void enterTakesTheSafeAnswer();
    void titleFits();
};

void TestMessageBoxPrompts::qtTextsLocale_data()
{
    QTest::addColumn<bool>("languageFile");
    QTest::addColumn<QString>("userLocale");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("built-in texts, C locale") << false << "C"
                                              << "pl_PL";
    QTest::newRow("built-in texts, German user") << false << "de_DE"
                                                 << "pl_PL";
    QTest::newRow("language file, C locale") << true << "C"
                                             << "C";
    QTest::newRow("language file, English user") << true << "en_GB"
                                                 << "en_GB";
    QTest::newRow("language file, Polish user") << true << "pl_PL"
                                                << "pl_PL";
}

void TestMessageBoxPrompts::qtTextsLocale()
{
    QFETCH(bool, languageFile);
    QFETCH(QString, userLocale);
    QFETCH(QString, chosen);
    QCOMPARE(Application::qtTextsLocale(languageFile, QLocale(userLocale)).name(), chosen);
}

void TestMessageBoxPrompts::qtButtonTexts_data()
{
    QTest::addColumn<bool>("languageFile");
    QTest::addColumn<QString>("yes");
    QTest::newRow("as started, no lang.dat") << false << "Tak";
    QTest::newRow("lang.dat, C locale") << true << "Yes";
}

void TestMessageBoxPrompts::qtButtonTexts()
{
    QFETCH(bool, languageFile);
    QFETCH(QString, yes);
    // ctest runs the tests under LC_ALL=C.UTF-8.
    if (QLocale::system().language() != QLocale::C)
        QSKIP("needs the C locale (LC_ALL=C)");
    auto *app = static_cast<Application *>(QCoreApplication::instance());
    if (!languageFile) {
        // The texts loaded by the application's constructor.
        QVERIFY(!QFileInfo::exists(QStringLiteral("lang.dat")));
        QCOMPARE(yesButtonText(), yes);
        return;
    }
    TempFolder folder;
    folder.writeCp1250(QStringLiteral("lang.dat"), QStringLiteral("Settings\r\nAbout\r\n"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.dir.path());
    app->loadQtTexts();
    const QString shown = yesButtonText();
    QDir::setCurrent(previous);
    app->loadQtTexts();
    QCOMPARE(shown, yes);
}

// The zero question comes from the settings dialog and belongs to it, as does
// the error box that follows it; a file error box has no parent, so that it
// is centred on the screen.
void TestMessageBoxPrompts::boxesOverTheWindowInUse()
{
    TempFolder folder;
    folder.writeSettings({});
    ManualClock clock;
    MessageBoxPrompts prompts;
    MonitorWindows windows(clock, prompts, folder.environment(), isoFormat(),
                           [] { return QStringList{QStringLiteral("COM1")}; });
    for (QTimer *t : windows.monitor().findChildren<QTimer *>())
        t->stop();
    // As the program sets it up.
    prompts.setParent(&windows.mainWindow());
    windows.mainWindow().show();
    SettingsDialog &dialog = windows.settingsDialog();

    QStringList boxes; // "text: object name of the parent"
    const auto note = [&](QMessageBox *box) {
        QWidget *parent = box->parentWidget();
        boxes.append(box->text() + QStringLiteral(": ") +
                     (parent ? parent->objectName() : QStringLiteral("none")));
    };
    QTimer::singleShot(0, &dialog, [&] {
        // Yes, with no port: the zeroing fails and says so.
        whenBoxShown([&](QMessageBox *question) {
            note(question);
            whenBoxShown([&](QMessageBox *error) {
                note(error);
                error->button(QMessageBox::Ok)->click();
            });
            question->button(QMessageBox::Yes)->click();
        });
        QSignalSpy zeroed(&windows.monitor(), &Monitor::zeroingFinished);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnZerowanie")),
                          Qt::LeftButton);
        // The zeroing ends on the event loop, its error box first.
        if (zeroed.isEmpty())
            zeroed.wait(10000);
        whenBoxShown([&](QMessageBox *box) {
            note(box);
            box->button(QMessageBox::Ok)->click();
        });
        prompts.fileError(QStringLiteral("TALVIK90 v2.2.9"), QStringLiteral("Plik"));
        dialog.reject();
    });
    QTest::mouseClick(windows.mainWindow().findChild<QPushButton *>(QStringLiteral("btnUstawienia"),
                                                                    Qt::FindDirectChildrenOnly),
                      Qt::LeftButton);
    QCOMPARE(boxes, QStringList({QStringLiteral("Wyzerować licznik?: FUstaw"),
                                 QStringLiteral("Licznik nie został wyzerowany!: FUstaw"),
                                 QStringLiteral("Plik: none")}));
}

// Enter on the zeroing question keeps the counter ("Nie" is its default);
// on the close question it stops recording ("Tak"), as it always has.
void TestMessageBoxPrompts::enterTakesTheSafeAnswer()
{
    TempFolder folder;
    folder.writeSettings({});
    ManualClock clock;
    MessageBoxPrompts prompts;
    MonitorWindows windows(clock, prompts, folder.environment(), isoFormat(),
                           [] { return QStringList{QStringLiteral("COM1")}; });
    for (QTimer *t : windows.monitor().findChildren<QTimer *>())
        t->stop();
    prompts.setParent(&windows.mainWindow());
    windows.mainWindow().show();
    SettingsDialog &dialog = windows.settingsDialog();
    QSignalSpy zeroings(&dialog, &SettingsDialog::zeroRequested);

    QString zeroDefault;
    int boxes = 0;
    QTimer::singleShot(0, &dialog, [&] {
        whenBoxShown([&](QMessageBox *question) {
            ++boxes;
            zeroDefault = question->defaultButton()->text().remove(u'&');
            QTest::keyClick(question, Qt::Key_Return);
        });
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnZerowanie")),
                          Qt::LeftButton);
        dialog.reject();
    });
    QTest::mouseClick(windows.mainWindow().findChild<QPushButton *>(QStringLiteral("btnUstawienia"),
                                                                    Qt::FindDirectChildrenOnly),
                      Qt::LeftButton);
    QCOMPARE(boxes, 1); // the question only: no zeroing, so no failure box
    QCOMPARE(zeroDefault, QStringLiteral("Nie"));
    QCOMPARE(zeroings.size(), 0);

    whenBoxShown([](QMessageBox *question) { QTest::keyClick(question, Qt::Key_Return); });
    QVERIFY(prompts.question(QStringLiteral("TALVIK90 v2.2.9"),
                             QStringLiteral("Przerwać rejestrację?")));
}

// A window manager cuts a title wider than the box; the box makes room for it.
void TestMessageBoxPrompts::titleFits()
{
    const QString caption = QStringLiteral("TALVIK90 v2.2.9 : Wejście główne - Ostrzeżenie");
    int width = 0;
    int titleWidth = 0;
    whenBoxShown([&](QMessageBox *box) {
        width = box->width();
        titleWidth = QFontMetrics(box->font()).horizontalAdvance(caption);
        box->button(QMessageBox::No)->click();
    });
    MessageBoxPrompts().question(caption, QStringLiteral("Przerwać rejestrację?"));
    QVERIFY2(width > titleWidth, qPrintable(QStringLiteral("%1 <= %2").arg(width).arg(titleWidth)));
}

int main(int argc, char **argv)
{
    // The program's application object, so that its constructor loads Qt's
    // texts as at a start.
    Application app(argc, argv);
    TestMessageBoxPrompts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_message_box_prompts.moc"
