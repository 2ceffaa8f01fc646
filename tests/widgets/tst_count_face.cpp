// The count's face on a desktop without Arial: "Arial" (the settings' default
// and what older settings files name) must reach fontconfig's stand-in for it,
// and a face this desktop lacks altogether its ordinary proportional face:
// never a monospace one with a dot in every zero.
#include "widgets/windows_fixture.h"

#include <QFontInfo>
#include <QLabel>
#include <QProcess>
#include <QtTest>

namespace
{

// The face fontconfig gives for "Arial", empty when fc-match cannot say.
QString fontconfigArial()
{
    QProcess match;
    match.start(QStringLiteral("fc-match"),
                {QStringLiteral("--format=%{family[0]}"), QStringLiteral("Arial")});
    if (!match.waitForFinished(30000) || match.exitCode() != 0)
        return QString();
    return QString::fromUtf8(match.readAllStandardOutput()).trimmed();
}

} // namespace

class TestCountFace : public QObject
{
    Q_OBJECT
private slots:
    void arialIsDrawnWithItsStandIn_data();
    void arialIsDrawnWithItsStandIn();
    void missingFaceFallsBackToAProportionalOne();
};

void TestCountFace::arialIsDrawnWithItsStandIn_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::newRow("Font=Arial") << QStringList{QStringLiteral("Font=Arial")};
    QTest::newRow("no Font line (default Arial)") << QStringList{};
    QTest::newRow("Font=arial, another case") << QStringList{QStringLiteral("Font=arial")};
}

void TestCountFace::arialIsDrawnWithItsStandIn()
{
    QFETCH(QStringList, settings);
    const QString standIn = fontconfigArial();
    if (standIn != QStringLiteral("Liberation Sans") && standIn != QStringLiteral("Arial"))
        QSKIP(qPrintable(QStringLiteral("fontconfig has no Arial nor Liberation Sans for it "
                                        "(fc-match Arial: \"%1\"); install fonts-liberation2")
                             .arg(standIn)));
    WindowsFixture f;
    f.writeSettings(settings);
    f.start();
    auto *count = f.mainControl<QLabel>("laCount");
    QVERIFY(count);
    QCOMPARE(count->font().family(), QStringLiteral("Arial"));
    const QFontInfo drawn(count->font());
    QCOMPARE(drawn.family(), standIn);
    QVERIFY2(!drawn.fixedPitch(), qPrintable(drawn.family()));
    QVERIFY(drawn.bold());
}

void TestCountFace::missingFaceFallsBackToAProportionalOne()
{
    WindowsFixture f;
    // Not a face the list offers: the display keeps its own, "Arial Black",
    // which fontconfig has no stand-in for.
    f.writeSettings({QStringLiteral("Font=Tahoma")});
    f.start();
    auto *count = f.mainControl<QLabel>("laCount");
    QVERIFY(count);
    QCOMPARE(count->font().family(), QStringLiteral("Arial Black"));
    const QFontInfo drawn(count->font());
    QVERIFY2(!drawn.fixedPitch(), qPrintable(drawn.family()));
}

QTEST_MAIN(TestCountFace)
#include "tst_count_face.moc"
