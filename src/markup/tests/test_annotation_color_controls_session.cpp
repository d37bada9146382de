// The eyedropper and the hex button against the real X server and clipboard, with xdotool as
// the user and xclip as another application.
#include "platform/testing/test_registry.h"

#include "markup/views/annotation_color_controls.h"
#include "markup/views/screen_color_sampler.h"
#include "platform/testing/test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

namespace {

void runXdotool(const QStringList& arguments) {
  QProcess p;
  p.start("/usr/bin/xdotool", arguments);
  QVERIFY(p.waitForFinished(10000));
}

bool samplerWindowsShown() {
  for (int i = 0; i < 200; ++i) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "screenColorSamplerWindow" && w->isVisible()) return true;
    }
    QTest::qWait(25);
  }
  return false;
}

}  // namespace

class AnnotationColorControlsSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void eyedropperPicksThePixelUnderAClickAndEscapeKeepsTheColour() {
    QWidget fill;
    fill.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    fill.setAutoFillBackground(true);
    QPalette palette = fill.palette();
    palette.setColor(QPalette::Window, QColor("#3366CC"));
    fill.setPalette(palette);
    fill.setGeometry(100, 100, 300, 200);
    fill.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fill));
    QTest::qWait(300);

    AnnotationColorControls controls(AnnotationColor::red());
    controls.eyedropperButton()->click();
    QVERIFY(samplerWindowsShown());
    QTest::qWait(200);
    runXdotool({"mousemove", "250", "200", "click", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(controls.currentColor().rawValue(), QString("#3366CC"), 10000);
    QVERIFY(!controls.sampler()->isActive());

    controls.setCurrentColor(AnnotationColor::green());
    controls.eyedropperButton()->click();
    QVERIFY(samplerWindowsShown());
    QTest::qWait(200);
    runXdotool({"key", "Escape"});
    QTRY_VERIFY_WITH_TIMEOUT(!controls.sampler()->isActive(), 10000);
    QCOMPARE(controls.currentColor(), AnnotationColor::green());
  }

  void hexButtonCopiesTheResolvedCode() {
    AnnotationColorControls controls(AnnotationColor::red());
    controls.hexButton()->click();
    // xclip asks this process for the selection, so the event loop must keep running meanwhile.
    QProcess xclip;
    xclip.start("/usr/bin/xclip", {"-o", "-selection", "clipboard"});
    QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 10000);
    QCOMPARE(QString::fromUtf8(xclip.readAllStandardOutput()), QString("#FF3B30"));
  }
};

QUILLORA_TEST_MAIN(AnnotationColorControlsSessionTest)
#include "test_annotation_color_controls_session.moc"
