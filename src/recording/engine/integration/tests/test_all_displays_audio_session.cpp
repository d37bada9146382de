#include "platform/testing/test_registry.h"
#include "platform/capture/screen_descriptions.h"
#include "platform/testing/log_capture.h"
#include "recording/engine/integration/all_displays_audio_choice.h"
#include "recording/engine/integration/tests/fixtures/integration_rig.h"

#include <QtTest>

namespace {

// The session's two monitors by position: M-1 at the origin, M-2 to its right.
struct SessionMonitors {
  quint32 left = 0;
  quint32 right = 0;
  QString rightName;
};

SessionMonitors sessionMonitors() {
  SessionMonitors m;
  for (const ScreenDescription& screen : ScreenDescriptions::current()) {
    if (!screen.displayID) continue;
    if (screen.frame.left() == 0) m.left = *screen.displayID;
    else {
      m.right = *screen.displayID;
      m.rightName = screen.name;
    }
  }
  return m;
}

}  // namespace

class AllDisplaysAudioSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void theIntegrationResolvesTheStoredDisplay() {
    QUILLORA_REQUIRE_SESSION();
    const SessionMonitors monitors = sessionMonitors();
    QVERIFY(monitors.left && monitors.right);
    IntegrationRig rig([](ShareableContent::Completion completion) { ShareableContent::fetch(std::move(completion)); });
    AppSettings& settings = *rig.settings;
    settings.setDisplayMode(QStringLiteral("multi"));
    settings.setRecordingTarget(QStringLiteral("all"));
    settings.setRecordMicrophone(true);
    QCOMPARE(settings.recordingTarget(), QStringLiteral("all"));
    const auto prepare = [&]() -> std::optional<quint32> {
      bool done = false;
      rig.integration->prepareAllDisplaysAudio(MobilityCoreCaptureMode::allDisplays(), [&] { done = true; });
      if (!QTest::qWaitFor([&] { return done; }, 5000)) return 123456789u;  // never a session display
      return rig.integration->engine().options().allDisplaysPrimaryDisplayID;
    };

    settings.setAllDisplaysAudioDisplayID(monitors.right);
    QCOMPARE(prepare(), std::optional(monitors.right));

    LogCapture log;
    settings.setAllDisplaysAudioDisplayID(999999u);
    QCOMPARE(prepare(), std::optional(monitors.left));
    QVERIFY(log.hasLine(QStringLiteral("⚠️ Quillora: All-displays audio primary 999999 not in SCShareableContent; using fallback %1")
                            .arg(monitors.left)));

    // Duplicate audio: none, without asking for the content.
    const int fetches = rig.fetches;
    settings.setAllDisplaysDuplicateAudioToAllFiles(true);
    QCOMPARE(prepare(), std::nullopt);
    QCOMPARE(rig.fetches, fetches);
    QVERIFY(log.hasLine(QStringLiteral("🎬 Quillora: All-displays duplicate audio to every file (allDisplaysPrimaryDisplayID=nil)")));

    // Not an all-displays recording, or the microphone off on MobilityCore: none, no fetch.
    settings.setAllDisplaysDuplicateAudioToAllFiles(false);
    settings.setRecordMicrophone(false);
    QCOMPARE(prepare(), std::nullopt);
    QCOMPARE(rig.fetches, fetches);
  }

  void theChoiceAndItsTexts() {
    QUILLORA_REQUIRE_SESSION();
    const SessionMonitors monitors = sessionMonitors();
    IntegrationRig rig;
    AppSettings& settings = *rig.settings;
    std::optional<QList<ShareableDisplay>> displays;
    sortedRecordingDisplays([&](std::optional<QList<ShareableDisplay>> d, QString) { displays = d; });
    QTRY_VERIFY(displays);
    QCOMPARE(displays->size(), 2);
    QCOMPARE(displays->at(0).displayID, monitors.left);
    QCOMPARE(displays->at(1).displayID, monitors.right);
    QCOMPARE(allDisplaysAudioDisplayLabel(displays->at(1)), monitors.rightName + QStringLiteral(" — 1920×1080"));
    QCOMPARE(allDisplaysAudioEffectiveDisplayID(*displays), monitors.left);

    // Choosing the primary display stores the default.
    setAllDisplaysAudioDisplay(monitors.right, settings);
    QCOMPARE(settings.allDisplaysAudioDisplayID(), std::optional(monitors.right));
    QCOMPARE(allDisplaysAudioShortSummary(settings, *displays), QStringLiteral("1 file · ") + monitors.rightName);
    QCOMPARE(allDisplaysAudioSummary(settings), QStringLiteral("All-displays audio: 1 file. Audio is included with the recording for: ") +
                                                    monitors.rightName + QStringLiteral("."));
    setAllDisplaysAudioDisplay(monitors.left, settings);
    QCOMPARE(settings.allDisplaysAudioDisplayID(), std::nullopt);

    settings.setAllDisplaysAudioDisplayID(4242u);  // no longer connected
    QCOMPARE(allDisplaysAudioShortSummary(settings, *displays), QStringLiteral("1 file"));
    settings.setAllDisplaysDuplicateAudioToAllFiles(true);
    QCOMPARE(allDisplaysAudioShortSummary(settings, *displays), QStringLiteral("Every file"));
    QCOMPARE(allDisplaysAudioSummary(settings), QStringLiteral("All-displays audio: same audio on every file"));
  }
};

QUILLORA_TEST_MAIN(AllDisplaysAudioSessionTest)
#include "test_all_displays_audio_session.moc"
