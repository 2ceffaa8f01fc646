#pragma once

#include <QComboBox>
#include <functional>

// The settings dialog's port list: editable, so that a device path can be
// typed, and read again just before its list opens, so that an adapter
// plugged in while the dialog is open appears.
class PortComboBox : public QComboBox
{
public:
    explicit PortComboBox(QWidget *parent = nullptr);

    void setBeforePopup(std::function<void()> refill) { m_beforePopup = std::move(refill); }
    // Shows entry `index`, or with -1 the text `typed`.
    void showChoice(int index, const QString &typed = QString());
    void showPopup() override;

private:
    std::function<void()> m_beforePopup;
};
