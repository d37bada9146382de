#include "platform/testing/test_registry.h"
#include "guide/model/guide_window_id.h"

#include <QSet>
#include <QTest>

class GuideWindowIDTest : public QObject {
  Q_OBJECT
 private slots:
  void everyIdentifierRoundTripsAndTitlesAreUnique() {
    using namespace GuideWindowIDs;
    QCOMPARE(allCases().size(), 45);
    QCOMPARE(allCases().at(10), GuideWindowID::quilloraFeatures);
    QCOMPARE(allCases().last(), GuideWindowID::featureNavRecordingDepth);
    QSet<QString> titles;
    for (GuideWindowID id : allCases()) {
      QCOMPARE(fromRawValue(rawValue(id)), std::optional(id));
      titles.insert(title(id));
    }
    QCOMPARE(titles.size(), 45);
    QCOMPARE(title(GuideWindowID::displayQualityMulti), QStringLiteral("Display & Quality Guide \u2014 Multi-Display"));
    QCOMPARE(frameKey(GuideWindowID::webCaptureBrowserWindowsAndTabs),
             QStringLiteral("QuilloraGuideWindowFrame.webCaptureBrowserWindowsAndTabs"));
  }

  void otherTextsNameNoWindow_data() {
    QTest::addColumn<QString>("raw");
    QTest::newRow("capitalised") << "SettingsWindowStyle";
    QTest::newRow("empty") << "";
    QTest::newRow("frame key") << "QuilloraGuideWindowFrame.settingsWindowStyle";
  }
  void otherTextsNameNoWindow() {
    QFETCH(QString, raw);
    QCOMPARE(GuideWindowIDs::fromRawValue(raw), std::nullopt);
  }

  void onlyMicrophoneTagWindowsGetThatSmall() {
    for (GuideWindowID id : GuideWindowIDs::allCases()) {
      const bool small = GuideWindowIDs::minimumSize(id) == QSize(360, 280);
      QCOMPARE(small, id == GuideWindowID::perAppMicTagLibrary || id == GuideWindowID::perAppMicTagAssignment);
    }
  }
};

QUILLORA_TEST_MAIN(GuideWindowIDTest)
#include "test_guide_window_id.moc"
