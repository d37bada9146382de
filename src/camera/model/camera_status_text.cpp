#include "camera/model/camera_status_text.h"

std::optional<QString> cameraStatusText(const std::optional<QString>& errorText) {
  if (!errorText) return std::nullopt;
  const QString trimmed = errorText->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QString lower = trimmed.toLower();
  for (const char* phrase : {"not configured", "choose a camera in settings", "choose a default camera",
                             "no camera available"})
    if (lower.contains(QLatin1String(phrase))) return std::nullopt;
  return trimmed;
}
