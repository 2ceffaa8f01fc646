#include "settings_dialog.h"

#include "core/monitor.h"
#include "ui/language_file.h"

#include <QLabel>
#include <QPushButton>

TFUstaw::TFUstaw(Monitor &monitor, QWidget *parent) : QDialog(parent), m_monitor(monitor)
{
    setObjectName(QStringLiteral("FUstaw"));
    setWindowTitle(QStringLiteral("Ustawienia"));
    setFixedSize(448, 259);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(39, 8, 117, 13);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAutoFillBackground(true);

    btnZerowanie = new QPushButton(QStringLiteral("Zerowanie"), this);
    btnZerowanie->setObjectName(QStringLiteral("btnZerowanie"));
    btnZerowanie->setGeometry(357, 12, 75, 25);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(135, 220, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Anuluj"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(239, 220, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TFUstaw::FormCreate()
{
    MsgPortOpen = QStringLiteral("Port otwarty");
    MsgPortError = QStringLiteral("Błąd portu");
    MsgSelectPort = QStringLiteral("Wybierz port");
    MsgZeroQuestion = QStringLiteral("Wyzerować licznik?");
    MsgWarning = QStringLiteral("Ostrzeżenie");
    LoadTexts();
    Label1->setText(QString());
    if (!m_monitor.FPortName.isEmpty()) {
        FCurrentPort = m_monitor.FPortName;
        m_monitor.OpenConfiguredPort();
    }
    ShowPortState();
    m_monitor.LogPortState();
}

void TFUstaw::LoadTexts()
{
    const auto lines = language::readFile();
    if (!lines)
        return;
    language::applyLines(*lines, language::kSettingsDialogOrder, [this](int slot, const QString &t) {
        switch (slot) {
        case 0: setWindowTitle(t); break;
        case 2: btnZerowanie->setText(t); break;
        case 3: btnOK->setText(t); break;
        case 4: btnCancel->setText(t); break;
        case 10: MsgPortError = t; break;
        case 11: MsgPortOpen = t; break;
        case 12: MsgSelectPort = t; break;
        case 13: MsgZeroQuestion = t; break;
        case 14: MsgWarning = t; break;
        default: break;
        }
    });
}

void TFUstaw::ShowPortState()
{
    QColor colour;
    if (m_monitor.FPortName.isEmpty()) {
        Label1->setText(MsgSelectPort);
        colour = QColor(255, 255, 160);
    } else if (m_monitor.FPort == kInvalidHandle) {
        Label1->setText(MsgPortError);
        colour = QColor(255, 160, 160);
    } else {
        Label1->setText(MsgPortOpen);
        colour = QColor(160, 255, 160);
    }
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::Window, colour);
    Label1->setPalette(pal);
}
