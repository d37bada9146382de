#include "recording/overlays/recording_control_bar_text.h"

#include <QLatin1String>
#include <QStringLiteral>

namespace RecordingControlBarText {

QString targetLabel(const QString& target, const QString& engine, bool isSizePreview,
                    const std::optional<QString>& activeDisplayName, const std::optional<QString>& memoryPressureHint) {
  if (isSizePreview) return QStringLiteral("Sample");
  const bool appCore = engine == QLatin1String("appcore");
  if (target == QLatin1String("region") || target == QLatin1String("multiRegion")) return {};
  if (target == QLatin1String("window")) return QStringLiteral("Window Recording");
  if (target == QLatin1String("multiWindow")) return QStringLiteral("Multi-Window Recording");
  if (target == QLatin1String("main"))
    return appCore ? QStringLiteral("AppCore: Main Display") : QStringLiteral("MobilityCore: Main Display");
  if (target == QLatin1String("current"))
    return appCore ? QStringLiteral("AppCore: Focus Display") : QStringLiteral("MobilityCore: Focus Display");
  if (target == QLatin1String("all")) return QStringLiteral("MobilityCore: All Displays");
  if (target == QLatin1String("active")) {
    QString label = QStringLiteral("MobilityCore: Active Display");
    if (activeDisplayName) label += QStringLiteral(" \u00B7 ") + *activeDisplayName;
    if (memoryPressureHint) label += QStringLiteral(" (") + *memoryPressureHint + QLatin1Char(')');
    return label;
  }
  return QStringLiteral("Recording");
}

QString formattedDuration(double seconds) {
  const qint64 s = seconds > 0 ? qint64(seconds) : 0;
  const qint64 minutes = (s % 3600) / 60, secs = s % 60;
  if (s < 3600) return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
}

QString pausedDuration(double seconds) {
  const qint64 s = seconds > 0 ? qint64(seconds) : 0;
  const qint64 minutes = (s % 3600) / 60, secs = s % 60;
  if (s < 3600) return QStringLiteral("%1:%2").arg(s / 60).arg(secs, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
}

std::optional<bool> microphoneState(const QString& engine, bool recordMicrophone, bool appCoreMicrophoneEnabled) {
  if (engine == QLatin1String("sc")) return recordMicrophone;
  if (engine == QLatin1String("appcore")) return appCoreMicrophoneEnabled;
  return std::nullopt;
}

}  // namespace RecordingControlBarText

void RecordingControlBarClock::start(qint64 nowMs) {
  m_startMs = nowMs;
  m_pausedAccumulatedMs = 0;
  m_pauseBeganMs.reset();
}

void RecordingControlBarClock::handleEngineStateChange(MobilityCoreState state, qint64 nowMs) {
  if (state == MobilityCoreState::paused) {
    if (!m_pauseBeganMs) m_pauseBeganMs = nowMs;
  } else if (m_pauseBeganMs) {
    m_pausedAccumulatedMs += nowMs - *m_pauseBeganMs;
    m_pauseBeganMs.reset();
  }
}

double RecordingControlBarClock::elapsedSeconds(qint64 nowMs) const {
  if (!m_startMs) return 0;
  qint64 elapsed = nowMs - *m_startMs - m_pausedAccumulatedMs;
  if (m_pauseBeganMs) elapsed -= nowMs - *m_pauseBeganMs;
  return elapsed > 0 ? double(elapsed) / 1000.0 : 0;
}
