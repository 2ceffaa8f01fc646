#pragma once

#include "base/version.h"

#include <QString>

// The program's version, as published to a broker and the status endpoint.
inline const QString kApplicationVersion = QStringLiteral(TALVIK90_VERSION);
// Application title: window caption prefix and caption of file-error boxes.
inline const QString kApplicationTitle = QStringLiteral("TALVIK90 v") + kApplicationVersion;
// Prefix of the captions of question and zeroing boxes.
inline const QString kBoxCaptionPrefix = QStringLiteral("TALVIK90 ");
