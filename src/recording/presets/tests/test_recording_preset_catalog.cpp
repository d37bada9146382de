#include "platform/testing/test_registry.h"
#include "recording/presets/recording_preset_catalog.h"

#include <QTest>

class RecordingPresetCatalogTest : public QObject {
  Q_OBJECT
 private slots:
  void fourKDisplayTest_data() {
    QTest::addColumn<QList<ConnectedScreenSize>>("screens");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1920x1080 at 2") << QList<ConnectedScreenSize>{{{1920, 1080}, 2}} << true;
    QTest::newRow("1440x900 at 2") << QList<ConnectedScreenSize>{{{1440, 900}, 2}} << false;
    QTest::newRow("2560x1440 at 1.5") << QList<ConnectedScreenSize>{{{2560, 1440}, 1.5}} << true;
    // A scale between 1 and 2 is not a doubling: 1920 × 1080 at 1.5 is 2880 × 1620 pixels.
    QTest::newRow("1920x1080 at 1.5") << QList<ConnectedScreenSize>{{{1920, 1080}, 1.5}} << false;
    QTest::newRow("2560x1440 at 1.25") << QList<ConnectedScreenSize>{{{2560, 1440}, 1.25}} << false;
    QTest::newRow("1280x720 at 3") << QList<ConnectedScreenSize>{{{1280, 720}, 3}} << true;
    QTest::newRow("3840x2100 at 1") << QList<ConnectedScreenSize>{{{3840, 2100}, 1}} << false;
    QTest::newRow("second screen qualifies")
        << QList<ConnectedScreenSize>{{{1280, 1024}, 1}, {{3840, 2160}, 1}} << true;
    QTest::newRow("no screen") << QList<ConnectedScreenSize>{} << false;
  }
  void fourKDisplayTest() {
    QFETCH(QList<ConnectedScreenSize>, screens);
    QTEST(connectedDisplayIsAtLeast4K(screens), "expected");
  }
};

QUILLORA_TEST_MAIN(RecordingPresetCatalogTest)
#include "test_recording_preset_catalog.moc"
