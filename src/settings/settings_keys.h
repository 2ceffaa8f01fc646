#pragma once

#include <QString>

// The settings file's section and keys, named in one place.
namespace keys
{
inline const QString kSection = QStringLiteral("Params");
inline const QString kPort = QStringLiteral("COM");
inline const QString kPeriod = QStringLiteral("Okres");
inline const QString kPeriodUnit = QStringLiteral("OkresJedn");
inline const QString kFont = QStringLiteral("Font");
inline const QString kLocation = QStringLiteral("Lokalizacja");
inline const QString kInsertLocation = QStringLiteral("WstawLokal");
inline const QString kFolder = QStringLiteral("Folder");
} // namespace keys

// Folder under the per-user configuration and documents folders.
inline const QString kVendorFolder = QStringLiteral("Quendrix/TALVIK90/2.2/");
