#include "port_combo_box.h"

#include <QLineEdit>

PortComboBox::PortComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // What is typed is the port; it never becomes a list entry.
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would put an entry's longer name in place of a typed
    // path that begins it.
    setCompleter(nullptr);
    // Entries are longer than the field: a chosen one shows from its start,
    // and the tooltip shows it whole.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { lineEdit()->home(false); });
    connect(this, &QComboBox::currentTextChanged, this, &QWidget::setToolTip);
}

void PortComboBox::showChoice(int index, const QString &typed)
{
    setCurrentIndex(index);
    // Also when the index stays and only the text was typed over.
    setEditText(index >= 0 ? itemText(index) : typed);
    if (index >= 0)
        lineEdit()->home(false);
}

void PortComboBox::showPopup()
{
    if (m_beforePopup)
        m_beforePopup();
    QComboBox::showPopup();
}
