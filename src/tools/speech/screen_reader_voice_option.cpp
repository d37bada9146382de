#include "tools/speech/screen_reader_voice_option.h"

#include "platform/speech/engine/speech_engine.h"

#include <QCollator>
#include <algorithm>

namespace screen_reader_voice_detail {

class EspeakVoiceSource final : public ScreenReaderVoiceSource {
 public:
  QList<SpeechVoice> voices() const override { return SpeechEngines::availableVoices(); }
  QString systemDefaultVoice() const override { return SpeechEngines::defaultVoice(); }
  std::optional<int> naturalRate(const QString& voice) const override { return SpeechEngines::naturalRate(voice); }
};

}  // namespace screen_reader_voice_detail

using namespace screen_reader_voice_detail;

const ScreenReaderVoiceSource& ScreenReaderVoiceSource::installed() {
  static const EspeakVoiceSource source;
  return source;
}

QString ScreenReaderVoiceOption::menuLabel() const {
  if (localeIdentifier.isEmpty()) return displayName;
  return displayName + QStringLiteral(" \u00B7 ") + localeIdentifier;
}

QList<ScreenReaderVoiceOption> ScreenReaderVoiceOption::availableVoices(const ScreenReaderVoiceSource& source) {
  QList<ScreenReaderVoiceOption> options;
  for (const SpeechVoice& voice : source.voices())
    options.append({voice.identifier, voice.hasName ? voice.name.trimmed() : voice.identifier, voice.language.trimmed()});
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(options.begin(), options.end(), [&collator](const ScreenReaderVoiceOption& a, const ScreenReaderVoiceOption& b) {
    if (a.localeIdentifier == b.localeIdentifier) return collator.compare(a.displayName, b.displayName) < 0;
    return collator.compare(a.localeIdentifier, b.localeIdentifier) < 0;
  });
  return options;
}

std::optional<QString> ScreenReaderVoiceOption::defaultVoiceID(const QList<ScreenReaderVoiceOption>& options,
                                                               const ScreenReaderVoiceSource& source) {
  if (options.isEmpty()) return std::nullopt;
  const QString system = source.systemDefaultVoice();
  for (const ScreenReaderVoiceOption& option : options)
    if (option.id == system) return system;
  for (const ScreenReaderVoiceOption& option : options)
    if (option.localeIdentifier.startsWith(QLatin1String("en"))) return option.id;
  return options.first().id;
}
