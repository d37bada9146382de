// What a browser tab's view lets through a drag, and the limit alerts every browser shares.

#include "platform/testing/test_registry.h"

#include "platform/testing/recording_alert_presenter.h"
#include "web/browser/browser_limit_alerts.h"
#include "web/browser/web_browser_drop_rules.h"

#include <QMimeData>
#include <QTest>

class TestBrowserTabServices : public QObject {
  Q_OBJECT
 private slots:
  void drops_data() {
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("web link") << QStringList{"https://example.com/a"} << "" << true;
    QTest::newRow("web address as text") << QStringList{} << "  https://example.com  " << true;
    QTest::newRow("local file") << QStringList{"file:///home/u/secret.txt"} << "" << false;
    QTest::newRow("file beside a web address") << QStringList{"file:///x.png", "https://example.com"}
                                               << "https://example.com" << false;
    QTest::newRow("file address as text") << QStringList{} << "file:///etc/passwd" << false;
    QTest::newRow("text without scheme") << QStringList{} << "example.com" << false;
    QTest::newRow("javascript") << QStringList{} << "javascript:alert(1)" << false;
    QTest::newRow("nothing") << QStringList{} << "" << false;
  }
  void drops() {
    QFETCH(QStringList, uris);
    QFETCH(QString, text);
    QFETCH(bool, allowed);
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& uri : uris) urls << QUrl(uri);
    if (!urls.isEmpty()) data.setUrls(urls);
    if (!text.isEmpty()) data.setText(text);
    QCOMPARE(isWebBrowserDropAllowed(data), allowed);
  }

  void windowLimitAlertNamesItsKind() {
    RecordingAlertPresenter alerts;
    presentBrowserWindowLimitAlert(QStringLiteral("Web Capture"));
    QCOMPARE(alerts.alerts.size(), 1);
    const AlertRequest& alert = alerts.alerts.first();
    QCOMPARE(alert.title, QStringLiteral("Web Capture window limit"));
    QCOMPARE(alert.message, QStringLiteral("You can open up to 10 Web Capture windows at once. Close one to open another."));
    QCOMPARE(alert.buttonTitles(), QStringList{QStringLiteral("OK")});
    QCOMPARE(alert.style, AlertRequest::Style::informational);
  }

  void recordingTabLimitAlert() {
    RecordingAlertPresenter alerts;
    presentWebRecordingTabLimitAlert();
    QCOMPARE(alerts.titles(), QStringList{QStringLiteral("Recording limit reached")});
    QCOMPARE(alerts.alerts.first().message,
             QStringLiteral("You can record up to 10 tabs at once in this window. Stop one recording to start another."));
  }
};

QUILLORA_TEST_MAIN(TestBrowserTabServices)
#include "test_browser_tab_services.moc"
