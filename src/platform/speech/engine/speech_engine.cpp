#include "platform/speech/engine/speech_engine.h"

#include "platform/foundation/module_location.h"

namespace speech_engine_detail {

// Speaks nothing: what the reader gets when the module cannot be loaded.
class MuteSpeechEngine final : public SpeechEngine {
 public:
  void setVoice(const QString&) override {}
  void setRate(int) override {}
  quint64 startSpeaking(const QString&) override { return 0; }
  void stopSpeaking() override {}
};

using Module = OnDemandModule<SpeechEngineModule>;

SpeechEngineModule* module() {
  return Module::get(QStringLiteral("quillora_speech"), QStringLiteral("Speech"), QStringLiteral("🔊"));
}

}  // namespace speech_engine_detail

using namespace speech_engine_detail;

SpeechEngine& SpeechEngines::shared() {
  if (SpeechEngineModule* speech = module()) return speech->sharedEngine();
  static MuteSpeechEngine* mute = new MuteSpeechEngine;
  return *mute;
}

QList<SpeechVoice> SpeechEngines::availableVoices() {
  SpeechEngineModule* speech = module();
  return speech ? speech->availableVoices() : QList<SpeechVoice>{};
}

QString SpeechEngines::defaultVoice(const QLocale& locale) {
  SpeechEngineModule* speech = module();
  return speech ? speech->defaultVoice(locale) : QString();
}

std::optional<int> SpeechEngines::naturalRate(const QString& voice) {
  SpeechEngineModule* speech = module();
  return speech ? speech->naturalRate(voice) : std::nullopt;
}

bool SpeechEngines::isLoaded() { return Module::isLoaded(); }

void SpeechEngines::useBuiltIn(SpeechEngineModule* module) { Module::useBuiltIn(module); }
