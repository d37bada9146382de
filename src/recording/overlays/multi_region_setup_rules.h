#pragma once

#include <QString>
#include <optional>
#include <utility>

// The two number fields of the multi-region setup dialog: how many regions (1 to the maximum)
// and which of them takes the microphone (1 to that count). Typing is corrected at once where it
// reads as a number (9 with the maximum 5 shows 5, 0 shows 1); anything else stays as typed and
// disables Continue until the field is left, which puts the last accepted value back.
class MultiRegionSetupRules {
 public:
  struct MicField {
    QString text;
    QString placeholder;  // "1–<count>"
    qint64 upperBound = 1;
  };

  MultiRegionSetupRules(qint64 maxRegionCount, bool recordMicrophone)
      : m_maxRegionCount(maxRegionCount), m_recordMicrophone(recordMicrophone) {}

  qint64 maxRegionCount() const { return m_maxRegionCount; }
  bool recordsMicrophone() const { return m_recordMicrophone; }
  qint64 lastValidRegionCount() const { return m_lastValidRegionCount; }
  qint64 lastValidMicIndex() const { return m_lastValidMicIndex; }

  // "Enter 1–5 regions to record in parallel." and, with the microphone, its sentence.
  QString informativeText() const;
  QString countPlaceholder() const { return QStringLiteral("1–") + QString::number(m_maxRegionCount); }

  // The count field's text after an edit (commit: the field was left).
  QString normalizedCount(const QString& text, bool commit);
  // The microphone field after the count changed.
  MicField refreshedMicField(const QString& micText);
  QString normalizedMic(const QString& text, bool commit);
  bool isAnswerValid(const QString& countText, const QString& micText) const;
  std::optional<qint64> resolvedMicIndex() const;
  // The answer of Continue: (count, microphone region); none when the maximum is below 1.
  std::optional<std::pair<qint64, qint64>> answer() const;

 private:
  qint64 micUpperBound() const { return m_lastValidRegionCount < 2 ? 1 : m_lastValidRegionCount; }

  qint64 m_maxRegionCount;
  bool m_recordMicrophone;
  qint64 m_lastValidRegionCount = 1;
  qint64 m_lastValidMicIndex = 1;
};
