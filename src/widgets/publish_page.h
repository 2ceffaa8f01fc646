#pragma once

#include "publish/publish_form.h"
#include "publish/publish_status.h"

#include <QDialog>

class BrokerProbe;
class Prompts;
class Publishing;
class QLabel;
class QLineEdit;
class QPushButton;

// The "Publikowanie" page of the settings: the broker, the topic prefix and
// counter id, the login files, the status endpoint, with a light that
// follows the connection and a "Test" of the broker as typed. OK writes
// [Mqtt] and [Http] and publishing starts again with them, without a
// restart; a changed counter id is asked about first.
class PublishPage : public QDialog
{
    Q_OBJECT
public:
    PublishPage(Publishing &publishing, Prompts &prompts, QWidget *parent = nullptr);

    // The form as the settings file holds it now.
    void reload();

protected:
    void showEvent(QShowEvent *event) override;

private:
    PublishForm form() const;
    void showForm(const PublishForm &form);
    void showStatus(const PublishStatus &status);
    void showTestResult(const PublishStatus &result);
    void test();
    void apply();

    Publishing &m_publishing;
    Prompts &m_prompts;
    BrokerProbe *m_probe;
    PublishForm m_inForce;

    QLineEdit *m_host;
    QLineEdit *m_port;
    QLineEdit *m_topic;
    QLineEdit *m_counter;
    QLineEdit *m_user;
    QLineEdit *m_passwordFile;
    QLineEdit *m_caFile;
    QLineEdit *m_httpListen;
    QLineEdit *m_httpPort;
    QLabel *m_status;
    QLabel *m_testResult;
    QPushButton *m_testButton;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};
