/*
 * Takes the three paths from Qt; applicationFilePath needs the application object, so that has to
 * be made first.
 */
#include "environment.h"

#include <QCoreApplication>
#include <QStandardPaths>

Environment Environment::fromSystem()
{
    Environment env;
    env.programPath = QCoreApplication::applicationFilePath();
    env.configBase = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    env.documentsBase = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return env;
}
