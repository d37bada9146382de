// The floating picker panels' machinery: edge bands and drags of the resizable hosting, the
// resizing bounds, the launch panel's pinning, Escape and placement.
#include "platform/testing/test_registry.h"

#include "web/browser/views/browser_launch_picker_panel.h"
#include "web/browser/views/browser_launch_picker_resizable_hosting_view.h"
#include "web/browser/views/launch_picker_panel_surface.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Edge = BrowserLaunchPickerResizeEdge;

// A frameless window of the given size whose whole content is one hosting view over a button.
struct PickerHostingRig {
  QWidget window{nullptr, Qt::FramelessWindowHint};
  BrowserLaunchPickerResizableHostingView* host = nullptr;
  explicit PickerHostingRig(QSize size) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    host = new BrowserLaunchPickerResizableHostingView(new QPushButton(QStringLiteral("content")));
    layout->addWidget(host);
    window.setGeometry(QRect(QPoint(100, 100), size));
    window.show();
  }
  void drag(const QPoint& from, const QPoint& to) {
    QWidget* target = host->childAt(host->mapFrom(&window, from));
    if (!target) target = host;
    const QPoint local = target->mapFrom(&window, from);
    QMouseEvent press(QEvent::MouseButtonPress, local, window.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QWidget* receiver = target;  // the pressed widget keeps the pointer until the release
    const QPoint globalTo = window.mapToGlobal(from) + (to - from);
    QMouseEvent move(QEvent::MouseMove, receiver->mapFromGlobal(globalTo), globalTo, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(receiver, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, receiver->mapFromGlobal(globalTo), globalTo, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &release);
  }
};

}  // namespace

Q_DECLARE_METATYPE(BrowserLaunchPickerResizeEdges)

class TestBrowserPickerPanels : public QObject {
  Q_OBJECT
 private slots:
  void edgeBands_data() {
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<BrowserLaunchPickerResizeEdges>("edges");
    const BrowserLaunchPickerResizeEdges none;
    QTest::newRow("left band") << QPointF(9.5, 200) << BrowserLaunchPickerResizeEdges(Edge::left);
    QTest::newRow("left interior") << QPointF(10, 200) << none;
    QTest::newRow("right band") << QPointF(470, 200) << BrowserLaunchPickerResizeEdges(Edge::right);
    QTest::newRow("right interior") << QPointF(469.5, 200) << none;
    QTest::newRow("top band") << QPointF(200, 9.5) << BrowserLaunchPickerResizeEdges(Edge::top);
    QTest::newRow("top interior") << QPointF(200, 10) << none;
    QTest::newRow("bottom band") << QPointF(200, 390) << BrowserLaunchPickerResizeEdges(Edge::bottom);
    QTest::newRow("bottom interior") << QPointF(200, 389.5) << none;
    QTest::newRow("corner") << QPointF(5, 395) << (Edge::left | Edge::bottom);
    QTest::newRow("outside") << QPointF(480, 200) << none;
  }
  void edgeBands() {
    QFETCH(QPointF, point);
    QFETCH(BrowserLaunchPickerResizeEdges, edges);
    PickerHostingRig rig(QSize(480, 400));
    QCOMPARE(rig.host->resizeEdges(point), edges);
  }

  void aTinyWindowHasNoBands() {
    PickerHostingRig rig(QSize(20, 400));
    QCOMPARE(rig.host->resizeEdges(QPointF(1, 200)), BrowserLaunchPickerResizeEdges());
    QCOMPARE(rig.host->resizeEdges(QPointF(10, 1)), BrowserLaunchPickerResizeEdges());
  }

  void aCornerDragKeepsTheOppositeCorner() {
    PickerHostingRig rig(QSize(480, 400));
    const QRect start = rig.window.geometry();
    // From the bottom-left corner, over the button: the band wins over the content.
    rig.drag(QPoint(5, 395), QPoint(-45, 435));
    const QRect end = rig.window.geometry();
    QCOMPARE(end.size(), QSize(530, 440));
    QCOMPARE(end.topRight(), start.topRight());
    QVERIFY(!rig.host->isUserResizing());
  }

  void aLeftDragStopsAtTheMinimumAndKeepsTheRightSide() {
    PickerHostingRig rig(QSize(480, 400));
    rig.window.setMinimumWidth(300);
    rig.host->setResizeMinSize(QSizeF(350, 0));
    const int right = rig.window.geometry().right();
    rig.drag(QPoint(2, 200), QPoint(400, 200));
    QCOMPARE(rig.window.width(), 350);
    QCOMPARE(rig.window.geometry().right(), right);
  }

  void aWindowMaximumAtTheStartWidthStillGrowsToTheViewMaximum() {
    PickerHostingRig rig(QSize(480, 400));
    rig.window.setMaximumWidth(480);
    rig.host->setResizeMaxSize(QSizeF(8000, 8000));
    rig.drag(QPoint(478, 200), QPoint(578, 200));
    QCOMPARE(rig.window.width(), 580);
  }

  void resizingBoundsOnAWindow() {
    PickerHostingRig rig(QSize(10000 / 10, 3000 / 10));
    rig.window.setMaximumSize(10000, 3000);
    applyBrowserLaunchPickerResizing(&rig.window, 440, 480);
    QCOMPARE(rig.window.maximumSize(), QSize(10000, 6000));
    QCOMPARE(rig.window.minimumSize(), QSize(440, 480));
    QCOMPARE(rig.host->resizeMinSize(), QSizeF(440, 480));
    QCOMPARE(rig.host->resizeMaxSize(), QSizeF(8000, 6000));
  }

  void escapeActsOnlyInThePanelsWindow() {
    BrowserLaunchPickerPanelController controller;
    BrowserLaunchPickerPanel* panel = controller.panel();
    auto* field = new QLineEdit;
    panel->setContent(field);
    panel->show();
    QWidget other;
    auto* otherField = new QLineEdit(&other);
    other.show();
    int escapes = 0;
    controller.installKeyMonitor([&escapes] { ++escapes; });

    QTest::keyClick(otherField, Qt::Key_Escape);
    QCOMPARE(escapes, 0);
    QVERIFY(panel->isVisible());

    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(escapes, 1);
    QVERIFY(!panel->isVisible());
    QVERIFY(!panel->content());
    QVERIFY(!controller.hasKeyMonitor());
    // A dismissed panel's monitor is gone: a second Escape reaches nobody.
    panel->show();
    QTest::keyClick(panel, Qt::Key_Escape);
    QCOMPARE(escapes, 1);
  }

  void pinningAndDismissal() {
    BrowserLaunchPickerPanelController controller;
    BrowserLaunchPickerPanel* panel = controller.panel();
    panel->show();
    controller.togglePin();
    QVERIFY(controller.pinState().isPinned());
    QVERIFY(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    controller.dismiss();
    QVERIFY(!controller.pinState().isPinned());
    QVERIFY(!(panel->windowFlags() & Qt::WindowStaysOnTopHint));
    // Hidden: pinning only flips the flag.
    controller.togglePin();
    QVERIFY(controller.pinState().isPinned());
    QVERIFY(!panel->isVisible());
  }

  void placementCentresOnThePointersScreen() {
    QWidget window;
    window.resize(480, 400);
    BrowserLaunchPickerPanelController::positionPanelOnPointerScreen(&window);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    QCOMPARE(window.geometry().center().x() + 1, area.center().x() + 1);
    QVERIFY(qAbs(window.geometry().center().y() - area.center().y()) <= 1);
  }

  void theSurfaceInsetsItsContent() {
    auto* content = new QWidget;
    LaunchPickerPanelSurface surface(content);
    surface.resize(480, 400);
    surface.show();
    QCOMPARE(content->geometry(), QRect(20, 20, 440, 360));
    QCOMPARE(surface.minimumSize(), QSize(420, 300));
  }
};

QUILLORA_TEST_MAIN(TestBrowserPickerPanels)
#include "test_browser_picker_panels.moc"
