#pragma once

#include "platform/media/pulse_audio_sound_player.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

// Plays short notice sounds chosen by name ("Ping", "Glass", …): our own twelve, compiled in,
// through the sound server's default output. A name that matches no sound plays nothing.
// Interface thread only; playing returns at once.
class NamedSoundPlayer {
 public:
  // The sound's WAV bytes, or empty when there is no sound of that name.
  using SoundSource = std::function<QByteArray(const QString& name)>;

  static NamedSoundPlayer& shared();
  // The built-in names, in the order the completion options offer them.
  static QStringList builtInNames();
  static QByteArray builtInSound(const QString& name);

  explicit NamedSoundPlayer(SoundSource source = &NamedSoundPlayer::builtInSound);
  NamedSoundPlayer(const NamedSoundPlayer&) = delete;
  NamedSoundPlayer& operator=(const NamedSoundPlayer&) = delete;

  // True when a sound of that name exists and was started.
  bool play(const QString& name);
  // Cuts short every sound this player started.
  void stopAll();

  // Tests: told the name of each sound as it starts.
  void setPlayObserver(std::function<void(const QString& name)> observer) { m_observer = std::move(observer); }

 private:
  SoundSource m_source;
  std::shared_ptr<std::atomic<bool>> m_stop;  // shared by the sounds started since the last stopAll
  std::function<void(const QString&)> m_observer;
};
