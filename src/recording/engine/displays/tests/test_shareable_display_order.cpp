#include "platform/testing/test_registry.h"
#include "recording/engine/displays/shareable_display_order.h"

#include <QTest>

namespace {

ShareableDisplay orderDisplay(quint32 id, const QRect& frame, const QString& name = QString()) {
  ShareableDisplay d;
  d.displayID = id;
  d.frame = frame;
  d.name = name;
  return d;
}

ScreenDescription orderScreen(std::optional<quint32> id, const QRectF& frame, const QString& name, qreal scale = 1) {
  ScreenDescription s;
  s.displayID = id;
  s.frame = frame;
  s.name = name;
  s.scale = scale;
  return s;
}

}  // namespace

class ShareableDisplayOrderTest : public QObject {
  Q_OBJECT
 private slots:
  void displaysWithAScreenComeFirstInScreenOrderThenTheRestById() {
    const QList<ScreenDescription> screens{orderScreen(7, QRectF(1920, 0, 1920, 1080), QStringLiteral("Right")),
                                           orderScreen(9, QRectF(0, 0, 1920, 1080), QStringLiteral("Left"))};
    const QList<ShareableDisplay> displays{orderDisplay(50, QRect(0, 0, 10, 10)), orderDisplay(7, QRect(1920, 0, 1920, 1080)),
                                           orderDisplay(3, QRect(0, 0, 10, 10)), orderDisplay(9, QRect(0, 0, 1920, 1080))};
    QList<quint32> ids;
    for (const ShareableDisplay& d : sortedShareableDisplays(displays, screens)) ids << d.displayID;
    QCOMPARE(ids, (QList<quint32>{9, 7, 3, 50}));
  }

  void labelsUsePointsAndTheUntrimmedScreenName() {
    const QList<ScreenDescription> screens{orderScreen(1, QRectF(0, 0, 1280, 720), QStringLiteral(" Office "), 2)};
    QCOMPARE(displaySizeLabel(orderDisplay(1, QRect(0, 0, 2560, 1440)), screens), QStringLiteral(" Office  — 1280×720"));
    QCOMPARE(displayPointSize(orderDisplay(1, QRect(0, 0, 2560, 1440)), screens), QSize(1280, 720));
    QCOMPARE(displaySizeLabel(orderDisplay(2, QRect(0, 0, 800, 600)), screens), QStringLiteral("800×600"));
  }

  void builtInOutputs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("connector");
    QTest::addColumn<bool>("builtIn");
    QTest::newRow("panel connector") << "HDMI-1" << "Panel" << true;
    QTest::newRow("eDP") << "eDP-1" << "" << true;
    QTest::newRow("LVDS") << "LVDS1" << "" << true;
    QTest::newRow("DSI") << "DSI-1" << "" << true;
    QTest::newRow("external") << "DP-2" << "DisplayPort" << false;
    QTest::newRow("virtual") << "screen" << "" << false;
  }
  void builtInOutputs() {
    QFETCH(QString, name);
    QFETCH(QString, connector);
    QFETCH(bool, builtIn);
    QCOMPARE(BuiltInDisplays::isBuiltInOutput(name, connector), builtIn);
  }
};

QUILLORA_TEST_MAIN(ShareableDisplayOrderTest)
#include "test_shareable_display_order.moc"
