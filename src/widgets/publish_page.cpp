/*
 * A dialog that edits the broker and HTTP settings kept in the settings file and shows the live
 * state of publishing. Values travel as a PublishForm of plain strings: read from the file into
 * the fields, collected again by form(), and checked through publishSettingsOf() before a test or
 * a save. The last form read or saved stays in m_inForce, against which a changed counter id is
 * noticed. Testing probes the typed values without saving them; OK writes the file first and then
 * has the running publisher reload.
 */
#include "publish_page.h"

#include "base/app_info.h"
#include "monitor/prompts.h"
#include "publish/broker_probe.h"
#include "publish/publish_texts.h"
#include "publish/publishing.h"
#include "settings/profile_file.h"
#include "wire/topics.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Backgrounds of the status label; the refused colour also serves for a counter taken over by
// another monitor.
const QColor kOffColour(220, 220, 220);
const QColor kConnectingColour(255, 255, 160);
const QColor kConnectedColour(160, 255, 160);
const QColor kRefusedColour(255, 160, 160);

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Sets the Window role, which a label paints by itself only with autoFillBackground on, as the
// constructor sets it for the status label.
void paint(QLabel *label, const QColor &colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, colour);
    label->setPalette(pal);
}

} // namespace

// The publisher and the prompts are held by reference and must outlive the page; the probe is its
// child and is deleted with it.
PublishPage::PublishPage(Publishing &publishing, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_publishing(publishing), m_prompts(prompts), m_probe(new BrokerProbe(this))
{
    installPublishTexts();
    setObjectName(QStringLiteral("FPublikowanie"));
    setWindowTitle(tr("Publikowanie"));

    auto *mqttBox = new QGroupBox(tr("Broker MQTT"), this);
    auto *mqtt = new QFormLayout(mqttBox);
    m_host = edit(mqttBox, "edMqttHost");
    m_host->setPlaceholderText(tr("puste: nic nie jest publikowane"));
    m_port = edit(mqttBox, "edMqttPort");
    m_topic = edit(mqttBox, "edMqttTopic");
    m_counter = edit(mqttBox, "edMqttCounter");
    m_user = edit(mqttBox, "edMqttUser");
    m_passwordFile = edit(mqttBox, "edMqttPasswordFile");
    m_caFile = edit(mqttBox, "edMqttCaFile");
    m_caFile->setPlaceholderText(tr("ustawiony: TLS"));
    mqtt->addRow(tr("Adres brokera"), m_host);
    mqtt->addRow(tr("Port"), m_port);
    mqtt->addRow(tr("Prefiks tematów"), m_topic);
    mqtt->addRow(tr("Identyfikator licznika"), m_counter);
    mqtt->addRow(tr("Użytkownik"), m_user);
    mqtt->addRow(tr("Plik z hasłem"), m_passwordFile);
    mqtt->addRow(tr("Plik CA"), m_caFile);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblMqttStatus"));
    m_status->setAutoFillBackground(true);
    m_status->setMargin(4);
    m_status->setWordWrap(true);
    m_testButton = new QPushButton(tr("Test"), this);
    m_testButton->setObjectName(QStringLiteral("btnMqttTest"));
    m_testResult = new QLabel(this);
    m_testResult->setObjectName(QStringLiteral("lblMqttTest"));
    m_testResult->setWordWrap(true);
    mqtt->addRow(tr("Stan"), m_status);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_testButton);
    testRow->addWidget(m_testResult, 1);
    mqtt->addRow(testRow);

    auto *httpBox = new QGroupBox(tr("Punkt stanu HTTP"), this);
    auto *http = new QFormLayout(httpBox);
    m_httpListen = edit(httpBox, "edHttpListen");
    m_httpPort = edit(httpBox, "edHttpPort");
    m_httpPort->setPlaceholderText(tr("puste: wyłączony"));
    http->addRow(tr("Adres nasłuchu"), m_httpListen);
    http->addRow(tr("Port"), m_httpPort);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("btnOK"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(tr("Anuluj"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_okButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancelButton, QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mqttBox);
    layout->addWidget(httpBox);
    layout->addWidget(buttons);
    setMinimumWidth(460);

    // OK leads to apply() and not straight to accept(), so that a rejected form or a failed write
    // leaves the dialog open with the typed values.
    connect(m_okButton, &QPushButton::clicked, this, &PublishPage::apply);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_testButton, &QPushButton::clicked, this, &PublishPage::test);
    connect(m_probe, &BrokerProbe::finished, this, &PublishPage::showTestResult);
    connect(&m_publishing, &Publishing::statusChanged, this, &PublishPage::showStatus);
    // The signal reports changes from now on; the state already reached has to be fetched once.
    showStatus(m_publishing.status());
    reload();
}

// Replaces whatever is in the fields with the file's values and makes them the baseline for the id
// question in apply().
void PublishPage::reload()
{
    m_inForce = readPublishForm(m_publishing.settingsPath(), m_publishing.location());
    showForm(m_inForce);
}

// The page can be shown again after a cancel, so the fields are read anew, dropping abandoned
// edits, and the result of an earlier test is cleared.
void PublishPage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    reload();
    showStatus(m_publishing.status());
    m_testResult->clear();
}

PublishForm PublishPage::form() const
{
    PublishForm f;
    f.host = m_host->text().trimmed();
    f.port = m_port->text().trimmed();
    f.topic = m_topic->text().trimmed();
    const QString counter = m_counter->text().trimmed();
    // An empty id stays empty instead of being converted. Other text is turned into an id here, so
    // tests, the comparison in apply() and the saved file all use the converted form, not the raw
    // typing.
    f.counter = counter.isEmpty() ? counter : wire::counterIdFromLocation(counter);
    f.user = m_user->text().trimmed();
    f.passwordFile = m_passwordFile->text().trimmed();
    f.caFile = m_caFile->text().trimmed();
    f.httpListen = m_httpListen->text().trimmed();
    f.httpPort = m_httpPort->text().trimmed();
    return f;
}

void PublishPage::showForm(const PublishForm &f)
{
    m_host->setText(f.host);
    m_port->setText(f.port);
    m_topic->setText(f.topic);
    m_counter->setText(f.counter);
    m_user->setText(f.user);
    m_passwordFile->setText(f.passwordFile);
    m_caFile->setText(f.caFile);
    m_httpListen->setText(f.httpListen);
    m_httpPort->setText(f.httpPort);
}

void PublishPage::showStatus(const PublishStatus &status)
{
    using S = PublishStatus::State;
    QString text;
    QColor colour;
    // Without a default label, a compiler that warns about unhandled enum values points here when
    // a state is added.
    switch (status.state) {
    case S::Off:
        text = status.detail.isEmpty() ? tr("Wyłączone") : tr("Wyłączone: %1").arg(status.detail);
        colour = kOffColour;
        break;
    case S::Connecting:
        text = status.detail.isEmpty() ? tr("Łączenie…") : tr("Łączenie… (%1)").arg(status.detail);
        colour = kConnectingColour;
        break;
    case S::Connected:
        text = tr("Połączono z %1").arg(status.detail);
        colour = kConnectedColour;
        break;
    case S::Refused:
        text = tr("Odmowa: %1").arg(status.detail);
        colour = kRefusedColour;
        break;
    case S::TakenOver:
        text = tr("Inny monitor publikuje jako %1").arg(status.detail);
        colour = kRefusedColour;
        break;
    }
    m_status->setText(text);
    paint(m_status, colour);
}

void PublishPage::showTestResult(const PublishStatus &result)
{
    using S = PublishStatus::State;
    // Undoes the disabling in test(), whatever the outcome, so that another try is possible.
    m_testButton->setEnabled(true);
    switch (result.state) {
    case S::Connected:
        m_testResult->setText(tr("Broker przyjął połączenie."));
        break;
    case S::Refused:
        m_testResult->setText(tr("Broker odmówił: %1").arg(result.detail));
        break;
    // As the outcome of a probe, these states all mean that no connection came about.
    case S::Off:
    case S::Connecting:
    case S::TakenOver:
        m_testResult->setText(tr("Brak połączenia: %1").arg(result.detail));
        break;
    }
}

// Both early returns come before the button is disabled, because it is enabled again only when the
// probe reports its result.
void PublishPage::test()
{
    const PublishSettings s = publishSettingsOf(form());
    if (!s.mqtt.enabled()) {
        m_testResult->setText(tr("Podaj adres brokera."));
        return;
    }
    if (!s.mqttProblem.isEmpty()) {
        m_testResult->setText(s.mqttProblem);
        return;
    }
    // Disabled before the probe starts: a second click cannot start another one meanwhile, and a
    // result delivered during start() would still leave the button enabled.
    m_testButton->setEnabled(false);
    m_testResult->setText(tr("Próba połączenia…"));
    m_probe->start(s.mqtt);
}

// Checks, asks, writes, then applies; a return at an earlier step skips the later ones and keeps
// the dialog open. The id question needs a former id: going from empty to "a" asks nothing, while
// "a" to "b", or "a" to empty, does.
void PublishPage::apply()
{
    const PublishForm f = form();
    const PublishSettings s = publishSettingsOf(f);
    // With the broker disabled its problem is ignored, so a leftover bad field there does not
    // block saving. An HTTP problem blocks in either case, and when both exist the broker's is the
    // one shown.
    const QString problem = s.mqtt.enabled() ? s.mqttProblem : QString();
    if (!problem.isEmpty() || !s.httpProblem.isEmpty()) {
        m_prompts.error(kBoxCaptionPrefix + tr("Błąd"),
                        problem.isEmpty() ? s.httpProblem : problem);
        return;
    }
    // A new id is a new counter to everyone who reads the broker.
    if (!m_inForce.counter.isEmpty() && f.counter != m_inForce.counter &&
        !m_prompts.question(kBoxCaptionPrefix + tr("Ostrzeżenie"),
                            tr("Zmiana identyfikatora licznika z %1 na %2: Home Assistant i "
                               "centralna baza zobaczą nowy licznik, a dotychczasowy zostanie "
                               "bez nowych danych. Zmienić?")
                                .arg(m_inForce.counter, f.counter)))
        return;
    // The write precedes the two steps that take the form over: if it throws, m_inForce and the
    // running publisher are left as they were and the person can correct or cancel.
    try {
        writePublishForm(m_publishing.settingsPath(), f);
    } catch (const profile::WriteError &e) {
        m_prompts.error(kBoxCaptionPrefix + tr("Błąd"), e.text());
        return;
    }
    m_inForce = f;
    // The deadline passed along expires 1000 ms, one second, from this call.
    m_publishing.reload(QDeadlineTimer(1000));
    accept();
}
