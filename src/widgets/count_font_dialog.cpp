#include "count_font_dialog.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

CountFontDialog::CountFontDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("countFontDialog"));

    // Qt's own dialog, not the desktop's, embedded as a plain widget.
    m_fonts = new QFontDialog(this);
    m_fonts->setObjectName(QStringLiteral("fontChooser"));
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_fonts->setWindowFlags(Qt::Widget);
    // As a dialog of its own it takes Esc and Enter typed into its lists:
    // Esc would close only the embedded part, Enter would do nothing.
    connect(m_fonts, &QDialog::rejected, this, &QDialog::reject);
    m_fonts->installEventFilter(this);
    // Its sample, the only line edit in a group box, shows the digits'
    // colour on the display's black.
    for (QLineEdit *edit : m_fonts->findChildren<QLineEdit *>()) {
        if (qobject_cast<QGroupBox *>(edit->parentWidget()))
            m_sample = edit;
    }

    // Named with the colour dialog's title, in the language of Qt's texts
    // like the rest of this dialog.
    m_colourButton =
        new QPushButton(QCoreApplication::translate("QColorDialog", "Select Color"), this);
    m_colourButton->setObjectName(QStringLiteral("colourButton"));
    m_colourButton->setAutoDefault(false);
    connect(m_colourButton, &QPushButton::clicked, this, &CountFontDialog::chooseColour);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(m_colourButton);
    row->addStretch();
    row->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(row);
    m_fonts->show();
    showColour(Qt::black);
}

void CountFontDialog::setChoice(const CountFont &shown)
{
    // The face and style the display draws. Qt's dialog looks the style up
    // by a name that Qt's translations change ("Pogrubiony" for "Bold"), and
    // would then show the face's first style: it gets the font file's name.
    const QFontInfo drawn(shown.font);
    QFont font = shown.font;
    font.setFamily(drawn.family());
    font.setStyleName(drawn.styleName());
    m_fonts->setCurrentFont(font);
    showColour(shown.colour);
}

bool CountFontDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fonts && event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        const bool plain = (press->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter)) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

CountFont CountFontDialog::choice() const
{
    return {m_fonts->currentFont(), m_colour};
}

std::optional<CountFont> CountFontDialog::choose(QWidget *parent, const QString &title,
                                                 const CountFont &initial)
{
    CountFontDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setChoice(initial);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

void CountFontDialog::chooseColour()
{
    const QColor colour = QColorDialog::getColor(m_colour, this);
    if (colour.isValid())
        showColour(colour);
}

void CountFontDialog::showColour(const QColor &colour)
{
    m_colour = colour;
    // The button shows the colour as a swatch with a dark edge, which a
    // light colour on a light button still shows.
    QPixmap swatch(32, 16);
    swatch.fill(colour);
    QPainter edge(&swatch);
    edge.setPen(Qt::darkGray);
    edge.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    edge.end();
    m_colourButton->setIcon(swatch);
    m_colourButton->setIconSize(swatch.size());
    m_colourButton->setToolTip(colour.name());
    if (m_sample) {
        QPalette pal = m_sample->palette();
        pal.setColor(QPalette::Base, Qt::black);
        pal.setColor(QPalette::Text, colour);
        m_sample->setPalette(pal);
    }
}
