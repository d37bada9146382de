#include "platform/testing/test_registry.h"

#include "guide/panels/options/screenshot_capture_guide_option.h"

#include <QtTest>

// Which capture types a display mode offers, and how the window card words the shortcut.
class ScreenshotCaptureOptionsTest : public QObject {
  Q_OBJECT

  static QList<QuilloraScreenshotMode> offered(const QString& displayMode) {
    QList<QuilloraScreenshotMode> modes;
    for (const auto& option : ScreenshotCaptureGuideOptions::allOptions())
      if (ScreenshotCaptureGuideOptions::isAvailable(option.id, displayMode)) modes << option.id;
    return modes;
  }

 private slots:
  void catalogueOrder() {
    QStringList ids;
    for (const auto& option : ScreenshotCaptureGuideOptions::allOptions()) ids << QuilloraScreenshotModes::rawValue(option.id);
    QCOMPARE(ids, QStringList({"fullscreen", "selection", "window", "multiWindow", "currentDisplay", "allDisplays"}));
    const auto& multi = ScreenshotCaptureGuideOptions::allOptions()[3];
    QCOMPARE(multi.subtitle, QStringLiteral("Up to 10 Files • Window Manager"));
    QCOMPARE(multi.staticConsiderations.first(), QStringLiteral("Select up to 10 windows in Window Manager, then click Capture"));
  }

  void availability_data() {
    using M = QuilloraScreenshotMode;
    const QList<M> all{M::fullscreen, M::selection, M::window, M::multiWindow, M::currentDisplay, M::allDisplays};
    QTest::addColumn<QString>("displayMode");
    QTest::addColumn<QList<QuilloraScreenshotMode>>("offered");
    QTest::newRow("single hides the display captures")
        << "single" << QList<M>{M::fullscreen, M::selection, M::window, M::multiWindow};
    QTest::newRow("multi") << "multi" << all;
    QTest::newRow("empty counts as multi") << "" << all;
    QTest::newRow("unknown counts as multi") << "x" << all;
    QTest::newRow("case matters") << "Single" << all;
  }
  void availability() {
    QFETCH(QString, displayMode);
    QFETCH(QList<QuilloraScreenshotMode>, offered);
    QCOMPARE(ScreenshotCaptureOptionsTest::offered(displayMode), offered);
  }

  void rawValuesRoundTrip() {
    for (const auto& option : ScreenshotCaptureGuideOptions::allOptions())
      QVERIFY(QuilloraScreenshotModes::fromRawValue(QuilloraScreenshotModes::rawValue(option.id)) == option.id);
    QVERIFY(!QuilloraScreenshotModes::fromRawValue(QStringLiteral("panorama")));
  }

  void shortcutNote() {
    QCOMPARE(ScreenshotCaptureGuideOptions::multiWindowShortcutNote(std::nullopt),
             QStringLiteral("Optional multi-window shortcut (not assigned) captures up to 10 on the same hotkey"));
    QCOMPARE(ScreenshotCaptureGuideOptions::multiWindowShortcutNote(QString()),
             QStringLiteral("Optional multi-window shortcut (not assigned) captures up to 10 on the same hotkey"));
    QCOMPARE(ScreenshotCaptureGuideOptions::multiWindowShortcutNote(QStringLiteral("Ctrl+Alt+Shift+4")),
             QStringLiteral("Optional multi-window shortcut (Ctrl+Alt+Shift+4) captures up to 10 on the same hotkey"));
  }
};

QUILLORA_TEST_MAIN(ScreenshotCaptureOptionsTest)
#include "test_screenshot_capture_options.moc"
