#include "platform/testing/test_registry.h"
#include "platform/capture/screen_descriptions.h"
#include "recording/manager/recording_display_file_name.h"

#include <QtTest>

class RecordingDisplayFileNameTest : public QObject {
  Q_OBJECT

 private slots:
  void sanitizer_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("segment");
    QTest::newRow("spaces") << "Built-in Retina Display" << "Built-in_Retina_Display";
    QTest::newRow("trimmed, runs collapse") << "  DELL  U2720Q (2)\n" << "DELL_U2720Q_2";
    QTest::newRow("same-named display, then its number") << "MetaVendor (1)" << "MetaVendor_1";
    QTest::newRow("path characters") << "../x/y" << "_x_y";
    QTest::newRow("blank") << " \t\n" << "Display";
    QTest::newRow("letters of any script") << "Écran Ü" << "Écran_Ü";
    QTest::newRow("cut to 48") << QString(60, QLatin1Char('a')) << QString(48, QLatin1Char('a'));
  }
  void sanitizer() {
    QFETCH(QString, name);
    QFETCH(QString, segment);
    QCOMPARE(recordingDisplayNameSanitizer(name), segment);
  }

  void segmentPrefersTheScreenThenTheFallback() {
    ScreenDescription screen;
    screen.displayID = 7;
    screen.name = QStringLiteral("M 2");
    const QList<ScreenDescription> screens{screen};
    QCOMPARE(recordingDisplayFileNameSegment(7, QStringLiteral("Other"), screens), QStringLiteral("M_2"));
    QCOMPARE(recordingDisplayFileNameSegment(8, QStringLiteral("Side panel"), screens), QStringLiteral("Side_panel"));
    QCOMPARE(recordingDisplayFileNameSegment(8, std::nullopt, screens), QStringLiteral("Display"));
  }
};

QUILLORA_TEST_MAIN(RecordingDisplayFileNameTest)
#include "test_recording_display_file_name.moc"
