#include "message_box_prompts.h"

#include <QApplication>
#include <QMessageBox>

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
    return QMessageBox::warning(boxParent(), caption, text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::Yes) == QMessageBox::Yes;
}

void MessageBoxPrompts::error(const QString &caption, const QString &text)
{
    QMessageBox::critical(boxParent(), caption, text, QMessageBox::Ok);
}

void MessageBoxPrompts::fileError(const QString &caption, const QString &text)
{
    // Centred on the screen rather than on the window: no parent.
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.exec();
}
