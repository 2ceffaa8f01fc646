#pragma once

#include <QString>

class QLineEdit;

// A typing limit that, unlike QLineEdit's maximum length, never cuts text
// that the program puts into the edit: a location or period read from the
// settings file is shown and applied in full. The user can shorten such a
// text but not lengthen it.
void limitTyping(QLineEdit *edit, int limit);
void setUncutText(QLineEdit *edit, const QString &text);
