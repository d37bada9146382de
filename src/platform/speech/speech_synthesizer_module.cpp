#include "platform/speech/speech_synthesizer_module.h"

#include "platform/speech/speech_synthesizer.h"

SpeechEngine& SynthesizerSpeechModule::sharedEngine() { return SpeechSynthesizer::shared(); }

QList<SpeechVoice> SynthesizerSpeechModule::availableVoices() { return SpeechSynthesizer::availableVoices(); }

QString SynthesizerSpeechModule::defaultVoice(const QLocale& locale) { return SpeechSynthesizer::defaultVoice(locale); }

std::optional<int> SynthesizerSpeechModule::naturalRate(const QString& voice) {
  return SpeechSynthesizer::naturalRate(voice);
}
