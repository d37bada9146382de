#include "platform/testing/test_registry.h"
#include "platform/media/named_sound_player.h"

#include "platform/testing/test_environment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

namespace {

// The sound server's playing streams, by their media names.
QStringList playingSoundNames() {
  QProcess pactl;
  pactl.start(QStringLiteral("/usr/bin/pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
  if (!pactl.waitForFinished(5000)) return {};
  QStringList names;
  for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QStringLiteral("media.name = \"")))
      names.append(trimmed.mid(14).chopped(1));
  }
  return names;
}

// A plain 16-bit mono WAV of a 440 Hz tone.
QByteArray longToneWav(int seconds) {
  const int rate = 8000;
  QByteArray samples(rate * seconds * 2, Qt::Uninitialized);
  for (int i = 0; i < rate * seconds; ++i)
    qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), samples.data() + 2 * i);
  QByteArray wav("RIFF");
  auto u32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
  auto u16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
  u32(36 + quint32(samples.size()));
  wav.append("WAVEfmt ");
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  wav.append("data");
  u32(quint32(samples.size()));
  return wav + samples;
}

}  // namespace

class NamedSoundPlayerSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void everyOfferedNameIsAPlayableSound() {
    QCOMPARE(NamedSoundPlayer::builtInNames().size(), 12);
    for (const QString& name : NamedSoundPlayer::builtInNames()) {
      const auto pcm = PulseAudioSoundPlayer::decodeWav(NamedSoundPlayer::builtInSound(name));
      QVERIFY2(pcm && !pcm->samples.isEmpty(), qPrintable(name));
    }
    // Lookups are by exact name only.
    for (const char* other : {"ping", "Basso", "", "../Ping", "Ping.wav"})
      QVERIFY2(NamedSoundPlayer::builtInSound(QString::fromLatin1(other)).isEmpty(), other);
  }

  void playsKnownNamesOnTheSoundServerAndNothingForOthers() {
    QUILLORA_REQUIRE_SESSION();
    NamedSoundPlayer player;
    QStringList started;
    player.setPlayObserver([&started](const QString& name) { started.append(name); });
    QVERIFY(!player.play(QStringLiteral("Basso")));
    QVERIFY(started.isEmpty());
    QVERIFY(player.play(QStringLiteral("Submarine")));
    QCOMPARE(started, QStringList{QStringLiteral("Submarine")});
    QTRY_VERIFY_WITH_TIMEOUT(playingSoundNames().contains(QStringLiteral("Submarine")), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!playingSoundNames().contains(QStringLiteral("Submarine")), 5000);
  }

  void stopAllCutsPlayingSoundsShort() {
    QUILLORA_REQUIRE_SESSION();
    const QByteArray tone = longToneWav(8);
    NamedSoundPlayer player([&tone](const QString& name) { return name == QStringLiteral("Long") ? tone : QByteArray(); });
    QVERIFY(player.play(QStringLiteral("Long")));
    QTRY_VERIFY_WITH_TIMEOUT(playingSoundNames().contains(QStringLiteral("Long")), 3000);
    QElapsedTimer clock;
    clock.start();
    player.stopAll();
    QTRY_VERIFY_WITH_TIMEOUT(!playingSoundNames().contains(QStringLiteral("Long")), 3000);
    QVERIFY(clock.elapsed() < 3000);  // far before the tone's own end

    // Sounds started after the stop play as usual.
    QVERIFY(player.play(QStringLiteral("Long")));
    QTRY_VERIFY_WITH_TIMEOUT(playingSoundNames().contains(QStringLiteral("Long")), 3000);
    player.stopAll();
    QTRY_VERIFY_WITH_TIMEOUT(!playingSoundNames().contains(QStringLiteral("Long")), 3000);
  }
};

QUILLORA_TEST_MAIN(NamedSoundPlayerSessionTest)
#include "test_named_sound_player_session.moc"
