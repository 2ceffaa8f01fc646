#pragma once

#include <QApplication>

// The application object. An error that no handler caught (a settings file
// that cannot be written) ends in the default error report: a box with the
// error icon, the application title as caption, the error's text and a full
// stop. The program goes on.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    static void reportError(const QString &text);
};
