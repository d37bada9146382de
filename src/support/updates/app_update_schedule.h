#pragma once

#include <QList>
#include <QString>
#include <optional>

// How often automatic checks run.
enum class AppUpdateSchedule { never, daily, weekly, monthly, automatic };

namespace AppUpdateSchedules {

inline QList<AppUpdateSchedule> all() {
  return {AppUpdateSchedule::never, AppUpdateSchedule::daily, AppUpdateSchedule::weekly, AppUpdateSchedule::monthly,
          AppUpdateSchedule::automatic};
}

inline QString rawValue(AppUpdateSchedule schedule) {
  switch (schedule) {
    case AppUpdateSchedule::never: return QStringLiteral("never");
    case AppUpdateSchedule::daily: return QStringLiteral("daily");
    case AppUpdateSchedule::weekly: return QStringLiteral("weekly");
    case AppUpdateSchedule::monthly: return QStringLiteral("monthly");
    case AppUpdateSchedule::automatic: break;
  }
  return QStringLiteral("automatic");
}

// The case a raw value names exactly, if any.
inline std::optional<AppUpdateSchedule> fromRawValue(const QString& raw) {
  for (AppUpdateSchedule schedule : all())
    if (rawValue(schedule) == raw) return schedule;
  return std::nullopt;
}

// Seconds between automatic checks; none for `never`.
inline std::optional<qint64> intervalSeconds(AppUpdateSchedule schedule) {
  switch (schedule) {
    case AppUpdateSchedule::never: return std::nullopt;
    case AppUpdateSchedule::daily: return 86400;
    case AppUpdateSchedule::weekly: return 604800;
    case AppUpdateSchedule::monthly: return 2592000;
    case AppUpdateSchedule::automatic: break;
  }
  return 43200;
}

}  // namespace AppUpdateSchedules
