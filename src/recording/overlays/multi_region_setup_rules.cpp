#include "recording/overlays/multi_region_setup_rules.h"

#include "recording/overlays/region_selection_geometry.h"

#include <algorithm>

QString MultiRegionSetupRules::informativeText() const {
  QString text = QStringLiteral("Enter 1–") + QString::number(m_maxRegionCount) +
                 QStringLiteral(" regions to record in parallel.");
  if (m_recordMicrophone) text += QStringLiteral("\n\nEnter which region receives the microphone.");
  return text;
}

QString MultiRegionSetupRules::normalizedCount(const QString& text, bool commit) {
  const std::optional<qint64> number = trimmedIntegerValue(text);
  if (!number) return commit ? QString::number(m_lastValidRegionCount) : text;
  qint64 count = std::min(*number, m_maxRegionCount);
  if (count < 2) count = 1;
  m_lastValidRegionCount = count;
  return QString::number(count);
}

MultiRegionSetupRules::MicField MultiRegionSetupRules::refreshedMicField(const QString& micText) {
  MicField field;
  field.upperBound = micUpperBound();
  field.placeholder = QStringLiteral("1–") + QString::number(field.upperBound);
  field.text = micText;
  const qint64 mic = m_lastValidMicIndex < 1 ? 1 : std::min(field.upperBound, m_lastValidMicIndex);
  if (mic != m_lastValidMicIndex) {
    m_lastValidMicIndex = mic;
    field.text = QString::number(mic);
  }
  return field;
}

QString MultiRegionSetupRules::normalizedMic(const QString& text, bool commit) {
  if (!m_recordMicrophone) return text;
  const std::optional<qint64> number = trimmedIntegerValue(text);
  if (!number) return commit ? QString::number(m_lastValidMicIndex) : text;
  const qint64 mic = *number < 1 ? 1 : std::min(*number, micUpperBound());
  m_lastValidMicIndex = mic;
  return QString::number(mic);
}

bool MultiRegionSetupRules::isAnswerValid(const QString& countText, const QString& micText) const {
  const std::optional<qint64> count = trimmedIntegerValue(countText);
  if (!count || *count < 1 || *count > m_maxRegionCount) return false;
  if (!m_recordMicrophone) return true;
  const std::optional<qint64> mic = trimmedIntegerValue(micText);
  return mic && *mic >= 1 && *mic <= *count;
}

std::optional<qint64> MultiRegionSetupRules::resolvedMicIndex() const {
  if (m_maxRegionCount < 1) return std::nullopt;
  if (!m_recordMicrophone) return 1;
  const qint64 count = std::clamp<qint64>(m_lastValidRegionCount, 1, m_maxRegionCount);
  return m_lastValidMicIndex < 1 ? 1 : std::min(count, m_lastValidMicIndex);
}

std::optional<std::pair<qint64, qint64>> MultiRegionSetupRules::answer() const {
  if (m_maxRegionCount < 1) return std::nullopt;
  const std::optional<qint64> mic = resolvedMicIndex();
  if (!mic) return std::nullopt;
  return std::make_pair(std::clamp<qint64>(m_lastValidRegionCount, 1, m_maxRegionCount), *mic);
}
