#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QStringList>
#include <functional>
#include <optional>

class Monitor;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The settings dialog. Created once at start: its creation gives the count
// display its font, opens the configured port and logs the port's state. It
// keeps no settings of its own; it works on the monitor's settings in force.
class TFUstaw : public QDialog
{
    Q_OBJECT
public:
    // What the font dialog works on: a font and its colour.
    struct FontChoice {
        QFont font;
        QColor colour;
    };
    // The modal boxes, replaceable so that tests can answer them.
    using FontChooser =
        std::function<std::optional<FontChoice>(QWidget *parent, const FontChoice &initial)>;
    using FolderChooser =
        std::function<QString(QWidget *parent, const QString &title, const QString &initial)>;
    using ErrorReport = std::function<void(const QString &text)>;
    // The entries of the port list, asked at creation and whenever the dialog
    // is shown, so that an adapter plugged in later appears.
    using PortLister = std::function<QStringList()>;

    TFUstaw(Monitor &monitor, QLabel *countDisplay, QWidget *parent = nullptr,
            PortLister ports = {});

    FontChooser chooseFont;
    FolderChooser chooseFolder;
    ErrorReport reportError;

    void btnOKClick();
    void btnCancelClick();
    void Button2Click();
    void Button1Click();
    void btnZerowanieClick();
    // True when the key passes; a refused key is discarded.
    bool edLokalKeyPress(const QKeyEvent *event) const;

    void ShowPortState();
    void ApplyPort();
    void ApplySettings();
    void ShowSettings();
    void LoadTexts();
    QString BrowseForFolder(const QString &title, const QString &initialFolder);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *btnZerowanie = nullptr;
    QPushButton *Button2 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QGroupBox *gbOkres = nullptr;
    QLineEdit *Edit1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    FontChoice FontDialog1; // the font the font dialog opens on
    QLabel *Label3 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *edLokal = nullptr;
    QCheckBox *ckInsert = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *edDestFolder = nullptr;
    QPushButton *Button1 = nullptr;

    QString FCurrentPort;
    QString MsgPortError;
    QString MsgSelectPort;
    QString MsgPortOpen;
    QString MsgZeroQuestion;
    QString MsgWarning;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void FormCreate();
    void fillPortList();
    void openPort();

    Monitor &m_monitor;
    QLabel *m_countDisplay;
    PortLister m_ports;
};
