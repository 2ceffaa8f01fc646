#include "message_box_prompts.h"

#include <QMessageBox>

bool MessageBoxPrompts::question(const QString &caption, const QString &text)
{
    return QMessageBox::warning(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::Yes) == QMessageBox::Yes;
}

void MessageBoxPrompts::error(const QString &caption, const QString &text)
{
    QMessageBox::critical(m_parent, caption, text, QMessageBox::Ok);
}

void MessageBoxPrompts::fileError(const QString &caption, const QString &text)
{
    // Centred on the screen rather than on the window: no parent.
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.exec();
}
