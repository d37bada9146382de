#pragma once

#include "tools/speech/screen_reader_voice_option.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class AppSettings;
class SpeechEngine;
class ToolkitHostedMediaLifecycle;

// The one object that speaks for the text-to-speech window and the toolkit's reader menu: it
// applies the chosen voice and speed, publishes whether it speaks, the installed voices and the
// script text, and reads the front application's selection. Made, it registers with the
// hosted-media lifecycle so that opening another tool window, or closing or minimising a tracked
// one, silences it (on a later turn, and only while the presenter still exists). Interface thread.
class ToolkitScreenReaderPresenter : public QObject {
  Q_OBJECT
 public:
  // What the presenter reaches outside speech; the defaults are the desktop's own.
  struct Desktop {
    std::function<void()> beep;  // the alert sound
    // The selected text of the front application, handed to `done` on the interface thread
    // (none: nothing selected or no answer in time).
    std::function<void(std::function<void(std::optional<QString>)> done)> readSelection;
    std::function<bool(const QUrl&)> openUrl;  // false: nothing could open it
    static Desktop standard();
  };

  ToolkitScreenReaderPresenter(ToolkitHostedMediaLifecycle& lifecycle, AppSettings& settings,
                               SpeechEngine& synthesizer, const ScreenReaderVoiceSource& voices,
                               Desktop desktop, QObject* parent = nullptr);
  static ToolkitScreenReaderPresenter& shared();
  static bool hasShared();

  static QString sampleText();
  // Words per minute for a voice's own rate (none: it could not be read) and a speed factor:
  // the rate scaled, with 80 as the least base, kept within 60…550.
  static int speakingRate(std::optional<int> naturalRate, double multiplier);

  bool isSpeaking() const { return m_speaking; }
  QList<ScreenReaderVoiceOption> availableVoices() const { return m_voices; }
  QString draftText() const { return m_draftText; }
  void setDraftText(const QString& text);

  // The voices again; a stored voice no longer installed gives way to the default one.
  void refreshVoices();
  // The chosen voice (or the first listed one when it is gone) and its rate for the speed factor.
  void applyVoiceSettings();
  // Speaks `text`, replacing what speaks now; blank text only rings the alert.
  void speak(const QString& text);
  void speakSelection();
  void stop();
  // Our help page on adding voices.
  void openSpokenContentSettings();
  // Why the last "More Voices" opened nothing, in plain words; empty once one opened.
  QString moreVoicesProblem() const { return m_moreVoicesProblem; }

 signals:
  void isSpeakingChanged(bool speaking);
  void moreVoicesProblemChanged(const QString& problem);
  void availableVoicesChanged();
  void draftTextChanged(const QString& text);

 private:
  std::optional<QString> resolvedVoiceIdentifier(const QString& identifier) const;
  void setSpeaking(bool speaking);
  void synthesizerFinished(quint64 utterance);

  AppSettings& m_settings;
  SpeechEngine& m_synthesizer;
  const ScreenReaderVoiceSource& m_voiceSource;
  Desktop m_desktop;
  bool m_speaking = false;
  quint64 m_utterance = 0;
  QList<ScreenReaderVoiceOption> m_voices;
  QString m_draftText;
  QString m_moreVoicesProblem;
};
