#include "message_box_prompts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace
{

// A message box is as wide as its text; a window manager then cuts a longer
// title ("TALVI… eżenie"). Room for the title and the frame's buttons.
void makeRoomForTitle(QMessageBox &box)
{
    constexpr int kFrameButtonsWidth = 120;
    const int width =
        QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + kFrameButtonsWidth;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

int execBox(QMessageBox &box)
{
    // Texts of the language file with file names in them: never markup.
    box.setTextFormat(Qt::PlainText);
    makeRoomForTitle(box);
    return box.exec();
}

} // namespace

QWidget *MessageBoxPrompts::boxParent() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return m_parent;
}

bool MessageBoxPrompts::question(const QString &caption, const QString &text)
{
    return ask(caption, text, QMessageBox::Yes);
}

bool MessageBoxPrompts::questionDefaultNo(const QString &caption, const QString &text)
{
    return ask(caption, text, QMessageBox::No);
}

bool MessageBoxPrompts::ask(const QString &caption, const QString &text, int defaultButton)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No,
                    boxParent());
    box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    return execBox(box) == QMessageBox::Yes;
}

void MessageBoxPrompts::error(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, boxParent());
    execBox(box);
}

void MessageBoxPrompts::fileError(const QString &caption, const QString &text)
{
    // Centred on the screen rather than on the window: no parent.
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    execBox(box);
}
