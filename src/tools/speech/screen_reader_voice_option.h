#pragma once

#include "platform/speech/speech_voice.h"

#include <QList>
#include <QString>
#include <optional>

// Where the reader's voices come from: the installed speech library, or a fixed list in tests.
class ScreenReaderVoiceSource {
 public:
  virtual ~ScreenReaderVoiceSource() = default;
  // The installed voices, in the library's order.
  virtual QList<SpeechVoice> voices() const = 0;
  // The library's own choice for this computer's language.
  virtual QString systemDefaultVoice() const = 0;
  // The voice's own speaking rate in words per minute; none when it cannot be read.
  virtual std::optional<int> naturalRate(const QString& voice) const = 0;

  // eSpeak NG's voices.
  static const ScreenReaderVoiceSource& installed();
};

// One installed voice as the reader offers it.
struct ScreenReaderVoiceOption {
  QString id;
  QString displayName;
  QString localeIdentifier;

  // "name · locale", or the name alone without a locale.
  QString menuLabel() const;
  friend bool operator==(const ScreenReaderVoiceOption&, const ScreenReaderVoiceOption&) = default;

  // Every voice of `source`, those without a locale first, then by locale and, within one locale,
  // by name (both without regard to case); ties keep the library's order.
  static QList<ScreenReaderVoiceOption> availableVoices(
      const ScreenReaderVoiceSource& source = ScreenReaderVoiceSource::installed());
  // The source's default voice when listed, else the first English one, else the first; none for
  // an empty list.
  static std::optional<QString> defaultVoiceID(
      const QList<ScreenReaderVoiceOption>& options,
      const ScreenReaderVoiceSource& source = ScreenReaderVoiceSource::installed());
};
