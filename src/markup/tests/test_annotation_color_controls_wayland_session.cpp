// The eyedropper on a Wayland desktop, where the X server sees only XWayland's windows: the
// desktop's own colour picker (the portal's PickColor, the session's test backend standing in
// for the user's pick) gives the colour, or nothing when the user dismisses it.
#include "platform/testing/test_registry.h"

#include "markup/views/annotation_color_controls.h"
#include "markup/views/screen_color_sampler.h"
#include "platform/testing/wayland_session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QTest>
#include <QWidget>

namespace {

int pickRequests() {
  int n = 0;
  for (const QJsonValue& call : TestPortalBackend::calls())
    n += call.toObject().value(QStringLiteral("method")).toString() == QLatin1String("PickColor");
  return n;
}

bool frozenWindowsShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("screenColorSamplerWindow") && w->isVisible()) return true;
  return false;
}

}  // namespace

class AnnotationColorControlsWaylandSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_WAYLAND_SESSION(); }
  void cleanup() { QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("all"), QStringLiteral("approve"))); }

  void theDesktopsPickerGivesTheColour_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("picked") << QStringLiteral("approve") << QStringLiteral("#3366CC");
    QTest::newRow("dismissed") << QStringLiteral("cancel") << QStringLiteral("green");  // the colour it had
  }

  void theDesktopsPickerGivesTheColour() {
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screenshot"), answer));
    QVERIFY(TestPortalBackend::setPickedColour(QColor(0x33, 0x66, 0xCC)));
    QVERIFY(TestPortalBackend::clearCalls());
    AnnotationColorControls controls(AnnotationColor::green());
    controls.eyedropperButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(pickRequests(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!controls.sampler()->isActive(), 10000);
    QCOMPARE(controls.currentColor().rawValue(), expected);
    QVERIFY2(!frozenWindowsShown(), "a frozen X11 picture was shown");
  }

  // Closing the editor while the desktop's picker is open closes the picker too.
  void aCancelClosesTheDesktopsPicker() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screenshot"), QStringLiteral("hold")));
    QVERIFY(TestPortalBackend::clearCalls());
    AnnotationColorControls controls(AnnotationColor::green());
    controls.eyedropperButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(pickRequests(), 1, 10000);
    controls.sampler()->cancel();
    QVERIFY(!controls.sampler()->isActive());
    const auto closed = [] {
      for (const QJsonValue& call : TestPortalBackend::calls())
        if (call.toObject().value(QStringLiteral("method")).toString() == QLatin1String("Request.Close")) return true;
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(closed(), 3000);
    QCOMPARE(controls.currentColor(), AnnotationColor::green());
  }
};

QUILLORA_TEST_MAIN(AnnotationColorControlsWaylandSessionTest)
#include "test_annotation_color_controls_wayland_session.moc"
