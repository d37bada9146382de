#include "platform/testing/test_registry.h"

#include "platform/capture/screen_descriptions.h"
#include "recording/manager/recording_display_order.h"

#include <QTest>

namespace {

ScreenDescription orderScreen(quint32 id, qreal x, qreal y, const QString& name = {}) {
  ScreenDescription screen;
  screen.displayID = id;
  screen.frame = QRectF(x, y, 1920, 1080);
  screen.name = name;
  return screen;
}

QList<quint32> orderIDs(const QList<ScreenDescription>& screens) {
  QList<quint32> ids;
  for (const ScreenDescription& s : screens) ids << s.displayID.value_or(0);
  return ids;
}

}  // namespace

class TestRecordingDisplayOrder : public QObject {
  Q_OBJECT
 private slots:
  void mainFirstThenLeftToRightThenLowerFirst() {
    // The main display right of the other: it is still display 1.
    const QList<ScreenDescription> two{orderScreen(1, -1920, 0), orderScreen(2, 0, 0)};
    QCOMPARE(orderIDs(orderedRecordingScreens(two, 2u)), (QList<quint32>{2, 1}));
    QCOMPARE(recordingDisplayPosition(1, two, 2u), std::optional<int>(2));
    // Equal left edges: the lower screen (larger bottom edge, y down) comes first.
    const QList<ScreenDescription> stacked{orderScreen(9, 0, 0), orderScreen(3, 1920, -1080), orderScreen(4, 1920, 1080)};
    QCOMPARE(orderIDs(orderedRecordingScreens(stacked, 9u)), (QList<quint32>{9, 4, 3}));
  }

  void ordinalsOfDisplaysWithoutAScreen() {
    const QList<ScreenDescription> screens{orderScreen(4, 0, 0), orderScreen(5, 1920, 0)};
    // Connected displays are 1 and 2; the known ones without a screen follow by identifier.
    QCOMPARE(recordingDisplayOrdinal(7, {9, 7, 4}, screens, 4u), 3);
    QCOMPARE(recordingDisplayOrdinal(9, {9, 7, 4}, screens, 4u), 4);
    QCOMPARE(recordingDisplayOrdinal(8, {9, 7, 4}, screens, 4u), 3);
    QCOMPARE(recordingDisplayOrdinal(8, {}, screens, 4u), 3);
    QCOMPARE(recordingDisplayOrdinal(5, {}, screens, 4u), 2);
  }

  void audioSentence() {
    const QList<ScreenDescription> screens{orderScreen(4, 0, 0, "Left Panel"), orderScreen(5, 1920, 0, "  ")};
    QCOMPARE(recordingAudioTargetDescription(std::nullopt, screens, 4),
             QStringLiteral("Audio is included with the recording for: Left Panel."));
    QCOMPARE(recordingAudioTargetDescription(5u, screens, 4),
             QStringLiteral("Audio is included with the recording for display 2."));
    QCOMPARE(recordingAudioTargetDescription(77u, screens, 4),
             QStringLiteral("Audio is included with the recording for display 3."));
  }
};

QUILLORA_TEST_MAIN(TestRecordingDisplayOrder)
#include "test_recording_display_order.moc"
