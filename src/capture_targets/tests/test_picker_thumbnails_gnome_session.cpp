// The Focus Display picker's thumbnails on GNOME's own desktop, whose screenshot service writes
// each picture into Pictures: cut from one still per opening, taken before the picker shows, and
// nothing of it left on disk.
#include "platform/testing/test_registry.h"
#include "capture_targets/tests/picker_thumbnails_fixture.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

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
    picker.placePanel(QRect(where.center() - QPoint(340, 280), QSize(680, 560)));
    picker.open();
    QVERIFY(picker.waitUntilSettled(idsOf(displays)));
    DisplayRecordingPickerPanel* panel = picker.panel->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    int underPanelSeen = 0;
    for (const PickerTestDisplay& display : displays) {
      const std::optional<QImage> thumbnail = picker.loader()->thumbnail(display.id);
      QVERIFY2(thumbnail, qPrintable(display.connector));
      QCOMPARE(thumbnail->size(), QSize(192, 108));
      const QRect shown = inThumbnail(where, display, *thumbnail);
      if (!shown.isEmpty()) QVERIFY2(WaylandSession::isSolid(*thumbnail, shown, red, 6), qPrintable(display.connector));
      const QRect underPanel = inThumbnail(panel->frameGeometry() & where, display, *thumbnail);
      if (underPanel.isEmpty()) continue;
      QVERIFY2(WaylandSession::isSolid(*thumbnail, underPanel, red, 6), qPrintable(display.connector));
      ++underPanelSeen;
    }
    QCOMPARE(underPanelSeen, 1);
    auto* refresh = picker.view()->findChild<QWidget*>(QStringLiteral("displayPickerRefresh"));
    QVERIFY(refresh);
    QTest::mouseClick(refresh, Qt::LeftButton);
    QVERIFY(picker.waitUntilSettled(idsOf(displays)));
    QTest::qWait(500);
    QCOMPARE(screenshots.count(), 1);
    QCOMPARE(picturesFolderNow(), pictures);
  }
};

QUILLORA_TEST_MAIN(PickerThumbnailsGnomeSessionTest)
#include "test_picker_thumbnails_gnome_session.moc"
