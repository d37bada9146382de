#include "platform/media/named_sound_player.h"

#include <QFile>

NamedSoundPlayer& NamedSoundPlayer::shared() {
  static NamedSoundPlayer* player = new NamedSoundPlayer();  // lives as long as the process
  return *player;
}

QStringList NamedSoundPlayer::builtInNames() {
  return {QStringLiteral("Ping"), QStringLiteral("Glass"), QStringLiteral("Hero"),  QStringLiteral("Submarine"),
          QStringLiteral("Funk"), QStringLiteral("Blow"),  QStringLiteral("Bottle"), QStringLiteral("Frog"),
          QStringLiteral("Pop"),  QStringLiteral("Purr"),  QStringLiteral("Sosumi"), QStringLiteral("Tink")};
}

QByteArray NamedSoundPlayer::builtInSound(const QString& name) {
  // Only the listed names: a name is never turned into some other resource path.
  if (!builtInNames().contains(name)) return {};
  QFile file(QStringLiteral(":/named-sounds/%1.wav").arg(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

NamedSoundPlayer::NamedSoundPlayer(SoundSource source)
    : m_source(std::move(source)), m_stop(std::make_shared<std::atomic<bool>>(false)) {}

bool NamedSoundPlayer::play(const QString& name) {
  const QByteArray wav = m_source ? m_source(name) : QByteArray();
  if (wav.isEmpty()) return false;
  if (!PulseAudioSoundPlayer::play(wav, 1.0, name, m_stop)) return false;
  if (m_observer) m_observer(name);
  return true;
}

void NamedSoundPlayer::stopAll() {
  m_stop->store(true, std::memory_order_release);
  m_stop = std::make_shared<std::atomic<bool>>(false);
}
