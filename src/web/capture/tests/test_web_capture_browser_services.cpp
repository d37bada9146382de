// The settings store checks the stored browser theme against the real catalogue as it loads.

#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "web/capture/web_capture_browser_service_provider.h"

#include <QTest>

class TestWebCaptureBrowserServices : public QObject {
  Q_OBJECT
 private slots:
  void storedThemeIsNormalisedAtLoad_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("known") << "mountainLake" << "mountainLake";
    QTest::newRow("other letter case") << "MountainLake" << "coralReef";
    QTest::newRow("image name") << "WebCaptureTheme.OceanWave" << "coralReef";
    QTest::newRow("empty") << "" << "coralReef";
  }
  void storedThemeIsNormalisedAtLoad() {
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    auto defaults = UserDefaults::makeScratch();
    WebCaptureBrowserServiceProvider provider(*defaults);
    WebCaptureBrowserServices::install(&provider);
    defaults->set(QStringLiteral("WebCaptureBrowserThemeID"), stored);
    NotificationCenter center;
    TestScheduler scheduler;
    {
      AppSettings settings(*defaults, center, scheduler);
      QCOMPARE(settings.webCaptureBrowserThemeID(), loaded);
    }
    QCOMPARE(defaults->stringValue(QStringLiteral("WebCaptureBrowserThemeID")), loaded);
    WebCaptureBrowserServices::install(nullptr);
  }

  void clearingTheSessionRemovesItsKey() {
    auto defaults = UserDefaults::makeScratch();
    defaults->set(QStringLiteral("Quillora.WebCapture.Session.v1"), QByteArray("[]"));
    WebCaptureBrowserServiceProvider provider(*defaults);
    provider.clearSavedSession();
    QVERIFY(!defaults->hasStoredValue(QStringLiteral("Quillora.WebCapture.Session.v1")));
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureBrowserServices)
#include "test_web_capture_browser_services.moc"
