// The Focus Display picker's thumbnails on GNOME's own desktop, whose screenshot service writes
// each picture into Pictures: cut from one still per opening, taken before the picker shows, and
// nothing of it left on disk.
#include "platform/testing/test_registry.h"
#include "capture/screenshot/screenshot_manager.h"
#include "capture_targets/tests/picker_thumbnails_fixture.h"
#include "platform/capture/desktop_monitor_names.h"
#include "platform/capture/screen_descriptions.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QSet>

class PickerThumbnailsGnomeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_GNOME_SESSION();
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(true));  // the user's earlier "Allow"
  }

  // A native window is in its display's thumbnail, and under the picker too (the picker is not in
  // its own display's picture); the opening, Refresh included, asks the desktop once and leaves
  // Pictures as it was.
  void thumbnailsAreTheShellsPixelsFromOneStill() {
    const QMap<QString, QByteArray> pictures = picturesFolderNow();
    const QColor red(230, 40, 20);
    WaylandColourWindow window(red, QSize(1800, 1000), QStringLiteral("gnome picker thumbnails"));
    const QRect where = window.waitUntilShown();
    QVERIFY2(!where.isEmpty(), "the Wayland window never showed in the shell's frames");
    const QList<PickerTestDisplay> displays = pickerTestDisplays();
    QCOMPARE(displays.size(), 2);

    PortalRequestWatch screenshots(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    WaylandFocusDisplayPicker picker;
    openAndSeeTheWindowInTheThumbnails(picker, where, displays, red);
    if (QTest::currentTestFailed()) return;
    auto* refresh = picker.view()->findChild<QWidget*>(QStringLiteral("displayPickerRefresh"));
    QVERIFY(refresh);
    QTest::mouseClick(refresh, Qt::LeftButton);
    QVERIFY(picker.waitUntilSettled(idsOf(displays)));
    QTest::qWait(500);
    QCOMPARE(screenshots.count(), 1);
    QCOMPARE(picturesFolderNow(), pictures);
  }

  // The displays are called what the desktop calls them (its display configuration), wherever a
  // user reads it: the picker's cards and the file name it predicts, and the Focus Display
  // screenshot's; XWayland's output names stay the identifiers they were. Two displays named
  // alike stay apart.
  void displaysAreNamedAsTheDesktopNamesThem() {
    const QList<PickerTestDisplay> displays = pickerTestDisplays();
    QCOMPARE(displays.size(), 2);
    DesktopMonitorNames::watch();
    for (const PickerTestDisplay& display : displays)
      QTRY_COMPARE_WITH_TIMEOUT(DesktopMonitorNames::nameAt(display.geometry.topLeft()), std::optional<QString>(kDesktopsName), 10000);
    for (const ScreenDescription& screen : ScreenDescriptions::current())
      QVERIFY2(screen.connectorName.startsWith(QStringLiteral("XWAYLAND")), qPrintable(screen.connectorName));
    for (const RandrMonitor& monitor : RandrMonitors::current())
      QVERIFY2(monitor.name.startsWith(QStringLiteral("XWAYLAND")), qPrintable(monitor.name));

    WaylandFocusDisplayPicker picker;
    picker.open();
    QVERIFY(picker.waitUntilSettled(idsOf(displays)));
    QSet<QString> predicted;
    for (const PickerTestDisplay& display : displays) {
      const ConnectedDisplayItem* item = picker.controller->model()->item(display.id);
      QVERIFY(item);
      QCOMPARE(item->editableDisplayName, shownDesktopsName(displays, display));
      QVERIFY2(item->defaultLabel.startsWith(shownDesktopsName(displays, display) + QStringLiteral(" — ")), qPrintable(item->defaultLabel));
      QVERIFY2(item->predictedOutputFileName.contains(QStringLiteral("MetaVendor")) &&
                   !item->predictedOutputFileName.contains(QStringLiteral("XWAYLAND")),
               qPrintable(item->predictedOutputFileName));
      predicted.insert(item->predictedOutputFileName);
      QCOMPARE(ScreenshotEnvironment::standard().displayLabel(display.id), shownDesktopsName(displays, display));
    }
    QCOMPARE(predicted.size(), displays.size());
  }
};

QUILLORA_TEST_MAIN(PickerThumbnailsGnomeSessionTest)
#include "test_picker_thumbnails_gnome_session.moc"
