#pragma once

#include <QList>
#include <QString>

// The release channel checks ask for; its raw value is what the request sends.
enum class AppUpdateChannel { stable, beta };

namespace AppUpdateChannels {

inline QList<AppUpdateChannel> all() { return {AppUpdateChannel::stable, AppUpdateChannel::beta}; }

inline QString rawValue(AppUpdateChannel channel) {
  return channel == AppUpdateChannel::beta ? QStringLiteral("beta") : QStringLiteral("stable");
}

// Only exactly "beta" follows the beta channel; anything else stored is stable.
inline AppUpdateChannel fromStored(const QString& raw) {
  return raw == QLatin1String("beta") ? AppUpdateChannel::beta : AppUpdateChannel::stable;
}

}  // namespace AppUpdateChannels
