#pragma once

#include <QString>

// Where the program lies and which per-user folders stand in for the
// machine-wide ones. Tests point these at temporary folders.
struct Environment {
    QString programPath;   // the program file's full path
    QString configBase;    // base of the settings folder (GenericConfigLocation)
    QString documentsBase; // base of the default destination (DocumentsLocation)

    static Environment fromSystem();
};
