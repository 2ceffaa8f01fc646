/*
 * Builds the about window at a fixed size and fills it in two layers. The constructor first
 * creates the controls with built-in title and text, then calls LoadTexts, which puts the language
 * file's title and the text of "info.dat" over them. Either file may be missing without affecting
 * the other, and what it would have replaced then stays.
 */
#include "about_window.h"

#include "core/cp1250.h"
#include "ui/language_file.h"

#include <QFile>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

TFInfo::TFInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FInfo"));
    setWindowTitle(QStringLiteral("TALVIK90 Counter - Informacje"));
    setFixedSize(325, 371);

    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPixelSize(11);
    bold.setBold(true);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(125, 336, 75, 25);
    Button1->setFont(bold);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(18, 12, 289, 313);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setEnabled(false); // nothing inside takes input

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(2, 2, 285, 307);
    Memo1->setReadOnly(true);
    // With no scroll bars and the panel disabled, the reader cannot scroll: only text that fits
    // into 285 by 307 pixels is seen.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setFont(bold);
    QPalette pal = Memo1->palette();
    // The memo sits in a disabled panel and is therefore drawn with the Disabled colours. Setting
    // that group too keeps the text black on pale yellow instead of greyed.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, QColor(255, 255, 192));
        pal.setColor(group, QPalette::Text, Qt::black);
    }
    Memo1->setPalette(pal);
    Memo1->setPlainText(builtInText().join(u'\n'));

    // Comes last because it writes to Memo1, which must exist by then.
    LoadTexts();
}

QStringList TFInfo::builtInText()
{
    return {
        QStringLiteral("TALVIK90 Counter v2.2"),
        QString(),
        QStringLiteral("Program monitorujący licznik osób"),
        QStringLiteral("TALVIK90 na łączu szeregowym:"),
        QStringLiteral("dziennik zdarzeń oraz pomiary"),
        QStringLiteral("w dziennych i miesięcznych plikach CSV."),
        QString(),
        QStringLiteral("Wszelkie prawa zastrzeżone."),
        QStringLiteral("Program jest chroniony prawem autorskim;"),
        QStringLiteral("kopiowanie i rozpowszechnianie bez zgody"),
        QStringLiteral("właściciela jest zabronione."),
        QString(),
        QStringLiteral("Dystrybutor:"),
        QStringLiteral("Quendrix"),
        QStringLiteral("Systemy liczenia osób wchodzących"),
        QStringLiteral("do pomieszczeń i pomiaru frekwencji."),
        QStringLiteral("www.quendrix.example"),
        QString(),
        QStringLiteral("Producent:"),
        QStringLiteral("Quendrix"),
        QStringLiteral("www.quendrix.example"),
    };
}

void TFInfo::LoadTexts()
{
    if (const auto lines = language::readFile()) {
        language::applyLines(*lines, language::kAboutWindowOrder,
                             [this](int, const QString &text) { setWindowTitle(text); });
    }
    QFile info(QStringLiteral("info.dat"));
    if (!info.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = info.readAll();
    // readAll() returns whatever it got before an error, so the error state is checked to keep
    // half a text from replacing the whole one.
    if (info.error() != QFileDevice::NoError)
        return;
    Memo1->setPlainText(language::splitLines(bytes).join(u'\n'));
}
