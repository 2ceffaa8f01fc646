#pragma once

#include <QString>

// Application title: window caption prefix and caption of file-error boxes.
inline const QString kApplicationTitle = QStringLiteral("TALVIK90 v2.2.9");
// Prefix of the captions of question and zeroing boxes.
inline const QString kBoxCaptionPrefix = QStringLiteral("TALVIK90 ");
