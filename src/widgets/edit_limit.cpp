/*
 * Stores the limit as a property of the edit and refits its maximum length after typing.
 */
#include "edit_limit.h"

#include <QLineEdit>
#include <QVariant>

#include <algorithm>

namespace
{
const char *const kLimitProperty = "typingLimit";

void fitMaxLength(QLineEdit *edit)
{
    const int limit = edit->property(kLimitProperty).toInt();
    // With a limit of 10, a 14-character text gets 14; shortened to 12, it gets 12.
    if (limit > 0)
        edit->setMaxLength(std::max(limit, int(edit->text().size())));
}
} // namespace

void limitTyping(QLineEdit *edit, int limit)
{
    edit->setProperty(kLimitProperty, limit);
    fitMaxLength(edit);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { fitMaxLength(edit); });
}

void setUncutText(QLineEdit *edit, const QString &text)
{
    // Raised first, as setText() would cut at the old maximum.
    edit->setMaxLength(32767);
    edit->setText(text);
    fitMaxLength(edit);
}
