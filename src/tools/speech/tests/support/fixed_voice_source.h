#pragma once

#include "tools/speech/screen_reader_voice_option.h"

#include <QHash>

// Voices as a test lists them, with a chosen default and natural rates.
class FixedVoiceSource final : public ScreenReaderVoiceSource {
 public:
  QList<SpeechVoice> list;
  QString systemDefault;
  QHash<QString, int> rates;

  QList<SpeechVoice> voices() const override { return list; }
  QString systemDefaultVoice() const override { return systemDefault; }
  std::optional<int> naturalRate(const QString& voice) const override {
    if (!rates.contains(voice)) return std::nullopt;
    return rates.value(voice);
  }
  static SpeechVoice voice(const QString& id, const QString& name, const QString& language) {
    return {id, name, true, language};
  }
};
