#pragma once

#include <QDialog>

class Monitor;
class QLabel;
class QPushButton;

// The settings dialog. Created once at start: its creation opens the
// configured port and logs the port's state.
class TFUstaw : public QDialog
{
    Q_OBJECT
public:
    TFUstaw(Monitor &monitor, QWidget *parent = nullptr);

    void LoadTexts();
    void ShowPortState();

    QString FCurrentPort;
    QString MsgPortError;
    QString MsgSelectPort;
    QString MsgPortOpen;
    QString MsgZeroQuestion;
    QString MsgWarning;

    QLabel *Label1 = nullptr;
    QPushButton *btnZerowanie = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void FormCreate();

    Monitor &m_monitor;
};
