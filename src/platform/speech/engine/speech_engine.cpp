#include "platform/speech/engine/speech_engine.h"

#include "platform/foundation/log.h"
#include "platform/foundation/module_location.h"

#include <QElapsedTimer>
#include <QPluginLoader>

namespace speech_engine_detail {

// Speaks nothing: what the reader gets when the module cannot be loaded.
class MuteSpeechEngine final : public SpeechEngine {
 public:
  void setVoice(const QString&) override {}
  void setRate(int) override {}
  quint64 startSpeaking(const QString&) override { return 0; }
  void stopSpeaking() override {}
};

SpeechEngineModule*& builtIn() {
  static SpeechEngineModule* module = nullptr;
  return module;
}

bool& loaded() {
  static bool done = false;
  return done;
}

SpeechEngineModule* module() {
  static SpeechEngineModule* found = [] () -> SpeechEngineModule* {
    loaded() = true;
    if (SpeechEngineModule* given = builtIn()) return given;
    QElapsedTimer loading;
    loading.start();
    const QString path = ModuleLocation::pathOf(QStringLiteral("quillora_speech"));
    // Kept for the life of the process: the synthesizer it made is shared until the end.
    auto* loader = new QPluginLoader(path);
    auto* speech = qobject_cast<SpeechEngineModule*>(loader->instance());
    if (!speech) qlog(QStringLiteral("⚠️ Speech: the speech module could not be loaded from %1: %2")
                           .arg(path, loader->errorString()));
    else qlog(QStringLiteral("🔊 Speech: module loaded in %1 ms").arg(loading.elapsed()));
    return speech;
  }();
  return found;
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

bool SpeechEngines::isLoaded() { return loaded(); }

void SpeechEngines::useBuiltIn(SpeechEngineModule* module) { builtIn() = module; }
