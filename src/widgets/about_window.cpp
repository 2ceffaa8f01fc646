/*
 * Builds a fixed-size dialog from a read-only text panel and an OK button that accepts it. The
 * constructor fills the panel with the built-in text and then calls showTexts(), which sets the
 * title and may put the content of info.dat in its place. That order matters: showTexts() writes
 * through m_text, and when it returns early the panel must already hold its text.
 */
#include "about_window.h"

#include "base/cp1250.h"
#include "base/language_file.h"
#include "base/regular_file.h"
#include "widgets/window_placement.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

AboutWindow::AboutWindow(QWidget *parent, const language::Texts &texts) : QDialog(parent)
{
    setObjectName(QStringLiteral("FInfo"));
    setFixedSize(325, 371);
    keepCentredOnScreen(this);

    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPixelSize(11);
    bold.setBold(true);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    // Centred by hand in the fixed width: 125 + 75 + 125 = 325, as the panel is with 18 + 289 +
    // 18.
    ok->setGeometry(125, 336, 75, 25);
    ok->setFont(bold);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(18, 12, 289, 313);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setEnabled(false); // nothing inside takes input

    m_text = new QPlainTextEdit(panel);
    m_text->setObjectName(QStringLiteral("Memo1"));
    m_text->setGeometry(2, 2, 285, 307);
    m_text->setReadOnly(true);
    // With both bars hidden and the panel disabled the user cannot scroll, so only what fits into
    // 285 by 307 pixels is seen.
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setFont(bold);
    QPalette pal = m_text->palette();
    // The editor is disabled along with its parent panel and so paints from the Disabled group;
    // without that entry the text would take the style's greyed colours.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, QColor(255, 255, 192));
        pal.setColor(group, QPalette::Text, Qt::black);
    }
    m_text->setPalette(pal);
    m_text->setPlainText(builtInText().join(u'\n'));

    showTexts(texts);
}

QStringList AboutWindow::builtInText()
{
    // Each entry becomes a line of its own when the constructor joins the list with newlines.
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

void AboutWindow::showTexts(const language::Texts &texts)
{
    // Set before the file is read, so the title follows the language texts even when the built-in
    // text stays.
    setWindowTitle(texts.forWindow(language::kAboutWindowOrder)[language::Line::AboutCaption]);
    // Anything but a regular file within the cap keeps the built-in text.
    const std::optional<QByteArray> bytes =
        readRegularFile(QStringLiteral("info.dat"), kMaxTextFileBytes);
    if (!bytes)
        return;
    m_text->setPlainText(language::splitLines(*bytes).join(u'\n'));
}
