#pragma once

#include <QString>
#include <QStringList>

// Which recording targets each engine can record, given the display mode ("single" means one
// display; anything else several) and the AppCore audio mode ("perAppAudio" or
// "fullSystemAudio"). Pure functions, shared by the settings store, the menus and the pickers
// (recording/manager/recording_target_catalog.h adds the labels and sets).
namespace RecordingTargetCatalog {

inline QStringList allowedTargets(const QString& engine, const QString& displayMode,
                                  const QString& appCoreAudioMode, bool admitWebTarget) {
  const bool singleDisplay = displayMode == QLatin1String("single");
  if (engine == QLatin1String("sc")) {
    QStringList list = singleDisplay
        ? QStringList{QStringLiteral("main"), QStringLiteral("window"), QStringLiteral("multiWindow"),
                      QStringLiteral("region"), QStringLiteral("multiRegion")}
        : QStringList{QStringLiteral("main"), QStringLiteral("current"), QStringLiteral("active"),
                      QStringLiteral("all"), QStringLiteral("window"), QStringLiteral("multiWindow"),
                      QStringLiteral("region"), QStringLiteral("multiRegion")};
    if (admitWebTarget) list.append(QStringLiteral("webRecording"));
    return list;
  }
  if (engine == QLatin1String("appcore")) {
    QStringList list{QStringLiteral("main")};
    if (!singleDisplay) list.append(QStringLiteral("current"));
    if (appCoreAudioMode == QLatin1String("perAppAudio")) list.append(QStringLiteral("window"));
    return list;
  }
  // "cameracore" and any engine text we do not know record the main display only.
  return {QStringLiteral("main")};
}

// The target itself when allowed; else the first of "main", "current", the list's first entry,
// that is available; "main" for an empty list.
inline QString normalizedTarget(const QString& target, const QStringList& allowed) {
  if (allowed.contains(target)) return target;
  if (allowed.contains(QLatin1String("main"))) return QStringLiteral("main");
  if (allowed.contains(QLatin1String("current"))) return QStringLiteral("current");
  if (!allowed.isEmpty()) return allowed.first();
  return QStringLiteral("main");
}

// Targets chosen by picking something on screen; choosing one switches the overlay camera off.
inline bool isSelectionTarget(const QString& target) {
  static const QStringList selection{QStringLiteral("webRecording"), QStringLiteral("active"),
                                     QStringLiteral("window"), QStringLiteral("region"),
                                     QStringLiteral("multiWindow"), QStringLiteral("multiRegion")};
  return selection.contains(target);
}

}  // namespace RecordingTargetCatalog
