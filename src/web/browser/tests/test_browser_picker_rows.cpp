#include "platform/testing/test_registry.h"
#include "web/browser/browser_picker_rows.h"

#include <QtTest>

namespace {

BrowserTabRecord tab(int n, const QString& title, const QString& url, bool capturing = false) {
  return BrowserTabRecord{QUuid(n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), QUrl(url), title, capturing};
}

QUuid idOf(int n) { return QUuid(n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

}  // namespace

Q_DECLARE_METATYPE(BrowserTabRecord)

class BrowserPickerRowsTest : public QObject {
  Q_OBJECT

 private slots:
  void subtitle_data() {
    QTest::addColumn<QList<BrowserTabRecord>>("tabs");
    QTest::addColumn<int>("active");  // 0: none
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("active tab title") << QList<BrowserTabRecord>{tab(1, "One", "https://a.example/"), tab(2, "Two", "")}
                                      << 2 << "Two • 2 tabs";
    QTest::newRow("untitled: its address")
        << QList<BrowserTabRecord>{tab(1, "", "https://a.example/page")} << 1 << "https://a.example/page • 1 tab";
    QTest::newRow("untitled, no address") << QList<BrowserTabRecord>{tab(1, "", "")} << 1 << "1 tab";
    QTest::newRow("unknown active: first tab")
        << QList<BrowserTabRecord>{tab(1, "First", ""), tab(2, "Second", ""), tab(3, "Third", "")} << 9
        << "First • 3 tabs";
    QTest::newRow("no tabs") << QList<BrowserTabRecord>{} << 0 << "0 tabs";
  }
  void subtitle() {
    QFETCH(QList<BrowserTabRecord>, tabs);
    QFETCH(int, active);
    QFETCH(QString, subtitle);
    QCOMPARE(BrowserPickerRows::tabSubtitle(tabs, active ? std::optional<QUuid>(idOf(active)) : std::nullopt), subtitle);
  }

  void recordingRowsNumberTheWindowsAndFlagTheMicrophone() {
    int broughtForward = 0;
    BrowserWindowRecord first{idOf(10), {tab(1, "News", "")}, idOf(1), idOf(1), true, {}, [&] { ++broughtForward; }};
    BrowserWindowRecord second{idOf(11), {tab(2, "", "")}, std::nullopt, std::nullopt, false, {}, {}};
    const auto rows = BrowserPickerRows::recordingBrowserPickerItems({first, second}, true);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].title, QStringLiteral("Recording Browser 1"));
    QCOMPARE(rows[1].title, QStringLiteral("Recording Browser 2"));
    QCOMPARE(rows[0].id, idOf(10));
    QVERIFY(rows[0].isRecording && rows[0].hasMicrophoneAudio);
    QVERIFY(!rows[1].isRecording && !rows[1].hasMicrophoneAudio);
    rows[0].bringToFront();
    QCOMPARE(broughtForward, 1);
    QVERIFY(!BrowserPickerRows::recordingBrowserPickerItems({first}, false)[0].hasMicrophoneAudio);
  }

  void captureRowsAreRecordingWhileAnyTabCaptures() {
    BrowserWindowRecord window{idOf(20), {tab(1, "A", ""), tab(2, "B", "", true)}, idOf(1), idOf(1), false, {}, {}};
    const auto rows = BrowserPickerRows::captureBrowserPickerItems({window});
    QCOMPARE(rows[0].title, QStringLiteral("Web Capture 1"));
    QCOMPARE(rows[0].subtitle, QStringLiteral("A • 2 tabs"));
    QVERIFY(rows[0].isRecording);
    QVERIFY(!rows[0].hasMicrophoneAudio);
  }
};

QUILLORA_TEST_MAIN(BrowserPickerRowsTest)
#include "test_browser_picker_rows.moc"
