// The count's font dialog as a person uses it: it opens on the display's
// font and colour, a colour and an effect are chosen, and OK, Enter, Cancel
// or Esc end it.
#include "widgets/count_font_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

#include <functional>

namespace
{

// Runs `act`, which must close it, on the modal dialog of type T once it
// shows; a dialog left open is closed, so that a fault fails and never hangs.
template <typename T> void whenShown(std::function<void(T *)> act)
{
    // The zero timer fires only once an event loop runs, so this has to be called before the step
    // that opens the dialog: that step blocks, and the timer then fires inside the dialog's own
    // loop. A failed check in `act` returns from `act` alone, leaving the dialog visible, and the
    // check after it then rejects it.
    QTimer::singleShot(0, [act] {
        auto *shown = qobject_cast<T *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        act(shown);
        if (shown->isVisible()) {
            shown->reject();
            QFAIL("the dialog stayed open");
        }
    });
}

// Sized in pixels, so pointSize() of the result is -1; a size in points has to come from
// QFontInfo.
QFont font(const QString &family, int pixels, bool bold, bool italic)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace

class TestCountFontDialog : public QObject
{
    Q_OBJECT
private slots:
    void opensOnTheFont_data();
    void opensOnTheFont();
    void choosing_data();
    void choosing();
};

void TestCountFontDialog::opensOnTheFont_data()
{
    QTest::addColumn<QFont>("shown");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("polishQtTexts"); // as the program loads them without "lang.dat"
    const QFont atStart = font(QStringLiteral("Arial Black"), 93, true, false);
    QTest::newRow("an installed face, bold")
        << font(QStringLiteral("DejaVu Serif"), 93, true, false) << QColor(Qt::red) << false;
    QTest::newRow("italic, in another colour")
        << font(QStringLiteral("DejaVu Sans Mono"), 40, false, true) << QColor(0, 128, 255)
        << false;
    // The display's face at start, which Debian lacks: the face drawn instead.
    QTest::newRow("a face the system lacks") << atStart << QColor(Qt::red) << false;
    // Same font and colour as the row above, so only the language of Qt's texts differs.
    QTest::newRow("Qt's texts in Polish") << atStart << QColor(Qt::red) << true;
}

void TestCountFontDialog::opensOnTheFont()
{
    QFETCH(QFont, shown);
    QFETCH(QColor, colour);
    QFETCH(bool, polishQtTexts);
    QTranslator qtTexts;
    if (polishQtTexts) {
        // Polish texts must be installed before the dialog is built below, since widgets take
        // their texts as they are made.
        QVERIFY(qtTexts.load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"),
                             QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&qtTexts);
    }
    // A failed QVERIFY or QCOMPARE returns at once, so removal is left to a guard. The texts must
    // not outlast the row: choosing() finds "Underline", "OK" and "Cancel" by their English names.
    // Removing a translator that was not installed does nothing.
    const auto removeTexts = qScopeGuard([&] { QCoreApplication::removeTranslator(&qtTexts); });
    CountFontDialog dialog;
    dialog.setChoice({shown, colour});
    auto *fonts = dialog.findChild<QFontDialog *>(QStringLiteral("fontChooser"));
    QVERIFY(fonts);
    // Describes the face really used for drawing, so a missing family is compared by its
    // substitute.
    const QFontInfo drawn(shown);
    QCOMPARE(fonts->currentFont().family(), drawn.family());
    QCOMPARE(fonts->currentFont().bold(), shown.bold());
    QCOMPARE(fonts->currentFont().italic(), shown.italic());
    // 93 pixels at 96 dpi are 69.75 points, hence about 70 here.
    QCOMPARE(fonts->currentFont().pointSize(), drawn.pointSize());

    // OK at once hands back the font the display draws, in its colour.
    const CountFont chosen = dialog.choice();
    QCOMPARE(QFontInfo(chosen.font).family(), drawn.family());
    QCOMPARE(chosen.font.bold(), shown.bold());
    QCOMPARE(chosen.font.italic(), shown.italic());
    QCOMPARE(chosen.colour, colour);
}

void TestCountFontDialog::choosing_data()
{
    // For OK and Cancel this is also the label of the button to click; the other two rows send a
    // key.
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("taken");
    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("Enter in the font list") << "Enter" << true;
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("Esc in the font list") << "Esc" << false;
}

void TestCountFontDialog::choosing()
{
    QFETCH(QString, end);
    QFETCH(bool, taken);
    const QFont shown = font(QStringLiteral("DejaVu Serif"), 93, true, false);
    // Checks that fail inside the lambda leave only the lambda. This stays false then, so the test
    // body can tell that the steps did not run to their end.
    bool endedShown = false;
    whenShown<CountFontDialog>([&](CountFontDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Czcionka Cyfr Wyświetlacza"));
        auto *colourButton = dialog->findChild<QPushButton *>(QStringLiteral("colourButton"));
        QVERIFY(colourButton);
        QCOMPARE(colourButton->toolTip(), QStringLiteral("#ff0000"));
        // Qt's colour dialog, on the colour shown.
        whenShown<QColorDialog>([](QColorDialog *colours) {
            QCOMPARE(colours->currentColor(), QColor(Qt::red));
            colours->setCurrentColor(QColor(0, 0, 255));
            colours->accept();
        });
        // The colour steps are queued before this click, which returns after the colour dialog has
        // closed; the new tooltip can therefore be read straight away.
        QTest::mouseClick(colourButton, Qt::LeftButton);
        QCOMPARE(colourButton->toolTip(), QStringLiteral("#0000ff"));
        // The sample shows it too, as the display would.
        QLineEdit *sample = nullptr;
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            if (edit->text() == u"AaBbYyZz")
                sample = edit;
        }
        QVERIFY(sample);
        QCOMPARE(sample->palette().color(QPalette::Text), QColor(0, 0, 255));

        auto *fonts = dialog->findChild<QFontDialog *>(QStringLiteral("fontChooser"));
        for (QCheckBox *effect : fonts->findChildren<QCheckBox *>()) {
            // Labels may carry a mnemonic mark, as in "&Underline"; text() returns a copy, so the
            // box keeps its own.
            if (effect->text().remove(u'&') == u"Underline")
                effect->click();
        }
        // Also catches a loop that found no such box and clicked nothing.
        QVERIFY(fonts->currentFont().underline());
        auto *familyField = fonts->findChild<QLineEdit *>();
        QVERIFY(familyField);
        // Read before the ending step: choosing a colour and an effect must not have closed the
        // dialog.
        endedShown = dialog->isVisible();
        if (end == u"OK" || end == u"Cancel") {
            for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
                // The search reaches nested widgets too, so hidden buttons with the same label are
                // passed over. Once the click closes the dialog, the remaining buttons are no
                // longer visible either.
                if (b->isVisible() && b->text().remove(u'&') == end)
                    QTest::mouseClick(b, Qt::LeftButton);
            }
        } else {
            // Sent to a field within the font chooser, not to the dialog, so the key has to end
            // the outer dialog from there.
            QTest::keyClick(familyField, end == u"Enter" ? Qt::Key_Return : Qt::Key_Escape);
        }
    });
    // Blocks until the dialog ends, with the lambda above running meanwhile; the locals it
    // captures by reference are still alive.
    const std::optional<CountFont> chosen = CountFontDialog::choose(
        nullptr, QStringLiteral("Czcionka Cyfr Wyświetlacza"), {shown, QColor(Qt::red)});
    QVERIFY(endedShown);
    // Cancel and Esc give an empty optional, even though a colour and an effect had been chosen.
    QCOMPARE(chosen.has_value(), taken);
    if (taken) {
        QCOMPARE(chosen->colour, QColor(0, 0, 255));
        QCOMPARE(chosen->font.family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(chosen->font.bold());
        QVERIFY(chosen->font.underline());
        // Only the effect that was clicked is set.
        QVERIFY(!chosen->font.strikeOut());
    }
    // Nothing is left open.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestCountFontDialog)
#include "tst_count_font_dialog.moc"
