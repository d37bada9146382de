#include "recording/manager/recording_display_file_name.h"

#include "platform/capture/screen_descriptions.h"

QString recordingDisplayNameSanitizer(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("Display");
  QString safe;
  safe.reserve(trimmed.size());
  for (const QChar c : trimmed) {
    const bool keep = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
    const QChar next = keep ? c : QLatin1Char('_');
    if (next == QLatin1Char('_') && safe.endsWith(QLatin1Char('_'))) continue;
    safe.append(next);
  }
  // A closing bracket ("Monitor (2)", as same-named displays are told apart) leaves no "_" to run
  // into the "_" before the identifier.
  while (safe.size() > 1 && safe.endsWith(QLatin1Char('_'))) safe.chop(1);
  return safe.left(48);
}

QString recordingDisplayFileNameSegment(quint32 displayID, const std::optional<QString>& fallbackName,
                                        const QList<ScreenDescription>& screens) {
  for (const ScreenDescription& screen : screens)
    if (screen.displayID && *screen.displayID == displayID) return recordingDisplayNameSanitizer(screen.name);
  if (fallbackName) return recordingDisplayNameSanitizer(*fallbackName);
  return QStringLiteral("Display");
}

QString recordingDisplayFileNameSegment(quint32 displayID, const std::optional<QString>& fallbackName) {
  return recordingDisplayFileNameSegment(displayID, fallbackName, ScreenDescriptions::current());
}
