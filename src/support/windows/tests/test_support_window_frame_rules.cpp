// Where a support window reopens: its stored frame when it is large enough and still on a
// screen, otherwise nowhere (the window is centred).

#include "platform/testing/test_registry.h"

#include "platform/foundation/window_frame_string.h"
#include "support/windows/support_window_frame_rules.h"

#include <QtTest>

class TestSupportWindowFrameRules : public QObject {
  Q_OBJECT
 private slots:
  void restorableFrames_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("used");
    const int account = int(SupportWindowID::account);
    const int chat = int(SupportWindowID::liveChat);
    QTest::newRow("account 600x600: too low") << account << "{{100, 100}, {600, 600}}" << false;
    QTest::newRow("account 560x640: the minimum") << account << "{{100, 100}, {560, 640}}" << true;
    QTest::newRow("account 559x900: too narrow") << account << "{{100, 100}, {559, 900}}" << false;
    QTest::newRow("chat 380x520") << chat << "{{100, 100}, {380, 520}}" << true;
    QTest::newRow("admin needs 720 wide") << int(SupportWindowID::admin) << "{{100, 100}, {700, 700}}" << false;
    QTest::newRow("on the second screen") << account << "{{2200, 100}, {760, 820}}" << true;
    QTest::newRow("on no screen") << account << "{{4200, 100}, {760, 820}}" << false;
    QTest::newRow("partly off the left edge") << account << "{{-600, 100}, {760, 820}}" << true;
    QTest::newRow("a sliver within the inset") << chat << "{{-340, 100}, {400, 600}}" << false;
    QTest::newRow("not a frame") << account << "{{1, 2}, {three}}" << false;
  }
  void restorableFrames() {
    QFETCH(int, window);
    QFETCH(QString, stored);
    QFETCH(bool, used);
    const QList<QRectF> screens{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)};
    const auto frame = SupportWindowFrameRules::restorableFrame(SupportWindowID(window), stored, screens);
    QCOMPARE(frame.has_value(), used);
    if (used) QCOMPARE(*frame, *WindowFrameString::decode(stored));
    QVERIFY(!SupportWindowFrameRules::restorableFrame(SupportWindowID(window), std::nullopt, screens));
  }
};

QUILLORA_TEST_MAIN(TestSupportWindowFrameRules)
#include "test_support_window_frame_rules.moc"
