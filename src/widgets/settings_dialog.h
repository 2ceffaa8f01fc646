#pragma once

#include "base/language_file.h"
#include "link/port_list.h"
#include "monitor/counter_poller.h"
#include "settings/settings.h"
#include "widgets/count_font_dialog.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QStringList>
#include <functional>
#include <optional>

class PortComboBox;
class Prompts;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The settings dialog: edits a copy of the settings and hands it back with
// OK. Cancel (and Esc) restores the port, font, period and folder controls;
// the close box neither applies nor restores. Created once at start.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // What the font dialog works on: a font and its colour.
    using FontChoice = CountFont;
    // The modal boxes, replaceable so that tests can answer them.
    using FontChooser =
        std::function<std::optional<FontChoice>(QWidget *parent, const FontChoice &initial)>;
    using FolderChooser =
        std::function<QString(QWidget *parent, const QString &title, const QString &initial)>;
    // The port names of the list, asked at creation, whenever the dialog is
    // shown and whenever the list opens, so that an adapter plugged in later
    // appears.
    using PortLister = std::function<QStringList()>;

    // `texts`: the language file as read once for the program.
    SettingsDialog(const Settings &initial, Prompts &prompts, QWidget *parent = nullptr,
                   PortLister ports = {}, const language::Texts &texts = language::Texts::load());

    void setFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    // The settings in force, which Cancel restores.
    void setSettingsInForce(const Settings &settings) { m_inForce = settings; }
    // The port state label: none chosen, failed (with the reason as its
    // tooltip), or open.
    void showPortStatus(const PortStatus &status);
    // The count display's font and colour, which the font dialog opens on.
    void showCountFont(const FontChoice &shown) { m_countFont = shown; }

    // What the "Publikowanie…" button does: publishing and its page live in
    // a piece of their own, loaded when they are first used. The button is
    // off until this is set.
    void setPublishingOpener(std::function<void()> open);

    // Whether a key typed into the location passes its filter.
    static bool locationKeyPasses(const QKeyEvent *event);

signals:
    // OK: the settings as edited.
    void settingsChosen(const Settings &settings);
    // A font and colour for the count's digits, chosen in the font dialog.
    void countFontChosen(const QFont &font, const QColor &colour);
    // The person asked for the counter to be zeroed and said Yes.
    void zeroRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Texts {
        QString portError;
        QString selectPort;
        QString portOpen;
        QString zeroQuestion;
        QString warning;
    };

    void createControls();
    void showTexts(const language::Texts &texts);
    void fillPortList();
    void showPortEntries(const QList<portlist::Entry> &entries);
    void selectPort(const QString &name);
    void showSettings(const Settings &settings);
    void acceptSettings();
    void cancel();
    void chooseCountFont();
    void chooseFolder();
    void askToZero();

    Prompts &m_prompts;
    PortLister m_ports;
    FontChooser m_chooseFont;
    FolderChooser m_chooseFolder;
    Settings m_inForce;
    PortStatus m_portStatus;
    // The port the dialog last handed back: choosing it again changes nothing.
    QString m_currentPort;
    QList<portlist::Entry> m_portEntries; // what the port list shows
    FontChoice m_countFont;               // what the font dialog opens on
    Texts m_texts;

    QLabel *m_portState = nullptr;
    QLabel *m_portLabel = nullptr;
    PortComboBox *m_portList = nullptr;
    QPushButton *m_zeroButton = nullptr;
    QPushButton *m_fontButton = nullptr;
    QComboBox *m_fontList = nullptr;
    QGroupBox *m_periodBox = nullptr;
    QLineEdit *m_periodEdit = nullptr;
    QRadioButton *m_secondsButton = nullptr;
    QRadioButton *m_minutesButton = nullptr;
    QRadioButton *m_hoursButton = nullptr;
    QLabel *m_fontLabel = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_locationLabel = nullptr;
    QLineEdit *m_locationEdit = nullptr;
    QCheckBox *m_insertCheck = nullptr;
    QLabel *m_folderLabel = nullptr;
    QLineEdit *m_folderEdit = nullptr;
    QPushButton *m_folderButton = nullptr;
    QPushButton *m_publishButton = nullptr;
    std::function<void()> m_openPublishing;
};
