#include "platform/testing/test_registry.h"
#include "platform/media/named_sound_player.h"

#include "platform/testing/test_environment.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QtEndian>
#include <QtTest>

#include <pulse/pulseaudio.h>

namespace {

// The playback streams the session's sound server has had since the watcher started, by their
// media names, and those still playing. The server tells of each stream as it comes and goes, so a
// sound shorter than a poll of `pactl` on a busy machine is still seen.
class SinkInputWatcher {
 public:
  SinkInputWatcher() : m_loop(pa_threaded_mainloop_new()) {
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "quillora-test-sink-input-watcher");
    pa_context_set_state_callback(m_context, &SinkInputWatcher::onState, this);
    pa_context_set_subscribe_callback(m_context, &SinkInputWatcher::onEvent, this);
    pa_threaded_mainloop_lock(m_loop);
    pa_threaded_mainloop_start(m_loop);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) {
      pa_context_state_t state;
      while ((state = pa_context_get_state(m_context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
        pa_threaded_mainloop_wait(m_loop);
      // Subscribed before anything is played: no stream can come and go unseen.
      if (state == PA_CONTEXT_READY) {
        pa_operation* subscribing =
            pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SINK_INPUT, &SinkInputWatcher::onDone, this);
        while (subscribing && pa_operation_get_state(subscribing) == PA_OPERATION_RUNNING)
          pa_threaded_mainloop_wait(m_loop);
        m_connected = subscribing && pa_operation_get_state(subscribing) == PA_OPERATION_DONE;
        if (subscribing) pa_operation_unref(subscribing);
      }
    }
    pa_threaded_mainloop_unlock(m_loop);
  }
  ~SinkInputWatcher() {
    pa_threaded_mainloop_lock(m_loop);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
  }
  SinkInputWatcher(const SinkInputWatcher&) = delete;
  SinkInputWatcher& operator=(const SinkInputWatcher&) = delete;

  bool isConnected() const { return m_connected; }
  QStringList seen() {
    QMutexLocker lock(&m_mutex);
    return m_seen;
  }
  QStringList playing() {
    QMutexLocker lock(&m_mutex);
    return m_playing.values();
  }

 private:
  static void onState(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<SinkInputWatcher*>(self)->m_loop, 0);
  }
  static void onDone(pa_context*, int, void* self) { pa_threaded_mainloop_signal(static_cast<SinkInputWatcher*>(self)->m_loop, 0); }
  static void onEvent(pa_context* context, pa_subscription_event_type_t event, uint32_t index, void* self) {
    auto* watcher = static_cast<SinkInputWatcher*>(self);
    if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
    const int type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (type == PA_SUBSCRIPTION_EVENT_NEW) {
      // Asked at once: a stream plays in real time, far longer than the server takes to answer.
      if (pa_operation* asking = pa_context_get_sink_input_info(context, index, &SinkInputWatcher::onInfo, self))
        pa_operation_unref(asking);
    } else if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
      QMutexLocker lock(&watcher->m_mutex);
      watcher->m_playing.remove(index);
    }
  }
  static void onInfo(pa_context*, const pa_sink_input_info* info, int eol, void* self) {
    if (eol || !info) return;
    auto* watcher = static_cast<SinkInputWatcher*>(self);
    const char* name = pa_proplist_gets(info->proplist, PA_PROP_MEDIA_NAME);
    QMutexLocker lock(&watcher->m_mutex);
    watcher->m_seen.append(QString::fromUtf8(name ? name : ""));
    watcher->m_playing.insert(info->index, watcher->m_seen.last());
  }

  pa_threaded_mainloop* m_loop;
  pa_context* m_context = nullptr;
  bool m_connected = false;
  QMutex m_mutex;
  QStringList m_seen;
  QHash<uint32_t, QString> m_playing;
};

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
    SinkInputWatcher server;
    QVERIFY(server.isConnected());
    NamedSoundPlayer player;
    QStringList started;
    player.setPlayObserver([&started](const QString& name) { started.append(name); });
    QVERIFY(!player.play(QStringLiteral("Basso")));
    QVERIFY(started.isEmpty());
    QVERIFY(player.play(QStringLiteral("Submarine")));
    QCOMPARE(started, QStringList{QStringLiteral("Submarine")});
    QTRY_COMPARE_WITH_TIMEOUT(server.seen(), QStringList{QStringLiteral("Submarine")}, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(server.playing().isEmpty(), 5000);
    QCOMPARE(server.seen(), QStringList{QStringLiteral("Submarine")});
  }

  void stopAllCutsPlayingSoundsShort() {
    QUILLORA_REQUIRE_SESSION();
    SinkInputWatcher server;
    QVERIFY(server.isConnected());
    const QByteArray tone = longToneWav(8);
    NamedSoundPlayer player([&tone](const QString& name) { return name == QStringLiteral("Long") ? tone : QByteArray(); });
    QVERIFY(player.play(QStringLiteral("Long")));
    QTRY_VERIFY_WITH_TIMEOUT(server.playing().contains(QStringLiteral("Long")), 3000);
    QElapsedTimer clock;
    clock.start();
    player.stopAll();
    QTRY_VERIFY_WITH_TIMEOUT(!server.playing().contains(QStringLiteral("Long")), 6000);
    QVERIFY(clock.elapsed() < 7000);  // before the tone's own end

    // Sounds started after the stop play as usual.
    QVERIFY(player.play(QStringLiteral("Long")));
    QTRY_VERIFY_WITH_TIMEOUT(server.playing().contains(QStringLiteral("Long")), 3000);
    player.stopAll();
    QTRY_VERIFY_WITH_TIMEOUT(!server.playing().contains(QStringLiteral("Long")), 3000);
  }
};

QUILLORA_TEST_MAIN(NamedSoundPlayerSessionTest)
#include "test_named_sound_player_session.moc"
