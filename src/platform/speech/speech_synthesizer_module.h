#pragma once

#include "platform/speech/engine/speech_engine.h"

// The speech module's answers, from the eSpeak NG synthesizer: the speech module hands this out,
// and a program that links the synthesizer itself gives it to SpeechEngines::useBuiltIn.
class SynthesizerSpeechModule : public SpeechEngineModule {
 public:
  SpeechEngine& sharedEngine() override;
  QList<SpeechVoice> availableVoices() override;
  QString defaultVoice(const QLocale& locale) override;
  std::optional<int> naturalRate(const QString& voice) override;
};
