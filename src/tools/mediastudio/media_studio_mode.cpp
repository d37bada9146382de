#include "tools/mediastudio/media_studio_mode.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/system_colors.h"

QString MediaStudioMode::rawValue() const {
  switch (m_value) {
    case batch: return QStringLiteral("batch");
    case archive: return QStringLiteral("archive");
    case lastUsed: return QStringLiteral("lastUsed");
  }
  return {};
}

QString MediaStudioMode::title() const {
  switch (m_value) {
    case batch: return QStringLiteral("Batch");
    case archive: return QStringLiteral("Archive");
    case lastUsed: return QStringLiteral("Last Used");
  }
  return {};
}

QColor MediaStudioMode::accent() const {
  return colorblindAdjustedColor(m_value == archive ? SystemColors::indigo() : SystemColors::teal());
}

MediaStudioMode MediaStudioMode::storedLastMode(UserDefaults& defaults) {
  const QString key = QString::fromLatin1(kLastModeKey);
  const std::optional<QString> stored = defaults.stringValue(key);
  if (!stored) return batch;
  if (*stored == QLatin1String("edit")) {
    defaults.set(key, QStringLiteral("batch"));
    return batch;
  }
  return *stored == QLatin1String("archive") ? archive : batch;
}

void MediaStudioMode::rememberAsLastMode(UserDefaults& defaults) const {
  if (m_value == lastUsed) return;
  defaults.set(QString::fromLatin1(kLastModeKey), rawValue());
}
