// The speech module: eSpeak NG and the synthesizer, loaded by SpeechEngines on first use. What it
// needs of the application below the synthesizer (the scheduler, the log) it takes from the
// executable that loads it.
#include "platform/speech/speech_synthesizer_module.h"

#include <QObject>

class SpeechModulePlugin final : public QObject, public SynthesizerSpeechModule {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID SpeechEngineModule_iid)
  Q_INTERFACES(SpeechEngineModule)
};

#include "speech_module_plugin.moc"
