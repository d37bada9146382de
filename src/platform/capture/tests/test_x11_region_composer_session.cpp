#include "platform/testing/test_registry.h"
#include "platform/capture/x11_region_composer.h"
#include "platform/testing/solid_colour_window.h"
#include "platform/testing/test_environment.h"

#include <QTest>

namespace {

// Override-redirect, so that the stacking is exactly what the test asks for.
class ComposerColourWindow : public SolidColourWindow {
 public:
  ComposerColourWindow(QColor colour, const QRect& geometry) : SolidColourWindow(colour) {
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    setGeometry(geometry);
  }
};

QRgb composedAt(X11RegionComposer& composer, const QPoint& point, const QList<quint32>& excluded = {}) {
  const QImage image = composer.compose(QRect(point, QSize(2, 2)), excluded);
  return image.isNull() ? 0 : image.pixel(0, 0) | 0xff000000u;
}

}  // namespace

class X11RegionComposerSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  // The stacking snapshot follows raises, maps, unmaps and moves from the root's events alone.
  void composesTheWindowsBeneathInTheirCurrentStacking() {
    ComposerColourWindow red(Qt::red, QRect(100, 100, 300, 300));
    ComposerColourWindow green(Qt::green, QRect(250, 250, 300, 300));
    red.show();
    green.show();
    QVERIFY(QTest::qWaitForWindowExposed(&red));
    QVERIFY(QTest::qWaitForWindowExposed(&green));
    X11RegionComposer composer;
    QVERIFY(composer.isConnected());
    const QPoint overlap(300, 300);
    QTRY_COMPARE(composedAt(composer, overlap), qRgb(0, 255, 0));
    QCOMPARE(composedAt(composer, QPoint(150, 150)), qRgb(255, 0, 0));

    red.raise();
    QTRY_COMPARE(composedAt(composer, overlap), qRgb(255, 0, 0));
    // A window left out shows what lies beneath it.
    QTRY_COMPARE(composedAt(composer, overlap, {quint32(red.winId())}), qRgb(0, 255, 0));

    red.hide();
    QTRY_COMPARE(composedAt(composer, overlap), qRgb(0, 255, 0));
    green.setPosition(600, 100);
    QTRY_VERIFY(composedAt(composer, overlap) != qRgb(0, 255, 0));
    QTRY_COMPARE(composedAt(composer, QPoint(700, 200)), qRgb(0, 255, 0));

    ComposerColourWindow blue(Qt::blue, QRect(650, 150, 100, 100));  // created after the snapshot
    blue.show();
    QVERIFY(QTest::qWaitForWindowExposed(&blue));
    QTRY_COMPARE(composedAt(composer, QPoint(700, 200)), qRgb(0, 0, 255));
  }

  void outsideTheScreenIsAnError() {
    X11RegionComposer composer;
    QString error;
    QVERIFY(composer.compose(QRect(-500, -500, 10, 10), {}, &error).isNull());
    QVERIFY(!error.isEmpty());
  }
};

QUILLORA_TEST_MAIN(X11RegionComposerSessionTest)
#include "test_x11_region_composer_session.moc"
