// The parts of a Wayland recording's share that need no desktop: which cursor mode is asked for,
// which of the desktop's streams shows which display, where a region lies in a display's picture,
// and the restore tokens kept per target.
#include "platform/testing/test_registry.h"
#include "platform/capture/portal/portal_capture_share.h"
#include "platform/capture/portal/portal_capture_stream.h"
#include "platform/capture/portal/screen_cast_restore_tokens.h"
#include "platform/foundation/user_defaults.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

ShareableDisplay display(quint32 id, const QRect& frame) {
  ShareableDisplay d;
  d.displayID = id;
  d.name = QStringLiteral("XWAYLAND%1").arg(id);
  d.frame = frame;
  return d;
}

PortalScreenCast::Stream stream(std::optional<QPoint> position, std::optional<QSize> size = std::nullopt) {
  PortalScreenCast::Stream s;
  s.position = position;
  s.size = size;
  s.sourceType = PortalScreenCast::monitor;
  return s;
}

}  // namespace

class TestPortalCaptureShare : public QObject {
  Q_OBJECT

 private slots:
  void asksForTheCursorModeTheRecordingNeeds_data() {
    QTest::addColumn<uint>("available");
    QTest::addColumn<bool>("shows");
    QTest::addColumn<bool>("follows");
    QTest::addColumn<uint>("expected");
    const uint all = PortalScreenCast::hidden | PortalScreenCast::embedded | PortalScreenCast::metadata;
    QTest::newRow("shown: the desktop draws it") << all << true << false << uint(PortalScreenCast::embedded);
    QTest::newRow("hidden") << all << false << false << uint(PortalScreenCast::hidden);
    QTest::newRow("followed: its metadata") << all << true << true << uint(PortalScreenCast::metadata);
    QTest::newRow("followed, hidden: still its metadata") << all << false << true << uint(PortalScreenCast::metadata);
    QTest::newRow("shown, no drawing offered: drawn by us")
        << uint(PortalScreenCast::hidden | PortalScreenCast::metadata) << true << false << uint(PortalScreenCast::metadata);
    QTest::newRow("followed, no metadata offered") << uint(PortalScreenCast::hidden | PortalScreenCast::embedded) << true
                                                   << true << uint(PortalScreenCast::embedded);
    QTest::newRow("nothing but hidden") << uint(PortalScreenCast::hidden) << true << true << uint(PortalScreenCast::hidden);
  }
  void asksForTheCursorModeTheRecordingNeeds() {
    QFETCH(uint, available);
    QFETCH(bool, shows);
    QFETCH(bool, follows);
    QFETCH(uint, expected);
    QCOMPARE(PortalCaptureShare::cursorModeFor(available, shows, follows), expected);
  }

  // Each display takes the stream at its place on the desktop, whatever the order the desktop
  // gives them in; one it did not share has none. Without positions a lone stream of the lone
  // display's size is that display's, and one of another size is not.
  void matchesEachDisplayToItsStream() {
    const QList<ShareableDisplay> two{display(1, QRect(0, 0, 1920, 1080)), display(2, QRect(1920, 0, 1920, 1080))};
    QCOMPARE(PortalCaptureShare::matchDisplays(two, {stream(QPoint(1920, 0)), stream(QPoint(0, 0))}), (QList<int>{1, 0}));
    QCOMPARE(PortalCaptureShare::matchDisplays(two, {stream(QPoint(1920, 0))}), (QList<int>{-1, 0}));
    const QList<ShareableDisplay> one{two.first()};
    QCOMPARE(PortalCaptureShare::matchDisplays(one, {stream(std::nullopt, QSize(1920, 1080))}), QList<int>{0});
    QCOMPARE(PortalCaptureShare::matchDisplays(one, {stream(std::nullopt)}), QList<int>{0});
    QCOMPARE(PortalCaptureShare::matchDisplays(one, {stream(std::nullopt, QSize(1280, 720))}), QList<int>{-1});
    QCOMPARE(PortalCaptureShare::matchDisplays(two, {stream(std::nullopt, QSize(1920, 1080))}), (QList<int>{-1, -1}));
  }

  void placesARegionInTheDisplaysPicture_data() {
    QTest::addColumn<QRectF>("source");
    QTest::addColumn<QSize>("displaySize");
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("same size") << QRectF(98, 9, 530, 390) << QSize(1920, 1080) << QSize(1920, 1080) << QRect(98, 9, 530, 390);
    QTest::newRow("a picture at twice the size") << QRectF(100, 50, 200, 100) << QSize(1920, 1080) << QSize(3840, 2160)
                                                 << QRect(200, 100, 400, 200);
    QTest::newRow("cut at the picture's edge") << QRectF(1800, 1000, 300, 200) << QSize(1920, 1080) << QSize(1920, 1080)
                                               << QRect(1800, 1000, 120, 80);
    QTest::newRow("outside") << QRectF(2000, 0, 100, 100) << QSize(1920, 1080) << QSize(1920, 1080) << QRect();
  }
  void placesARegionInTheDisplaysPicture() {
    QFETCH(QRectF, source);
    QFETCH(QSize, displaySize);
    QFETCH(QSize, pictureSize);
    QFETCH(QRect, expected);
    const QRect region = PortalCaptureStream::regionInPicture(source, displaySize, pictureSize);
    QCOMPARE(region.isEmpty() ? QRect() : region, expected);
  }

  // One token per target, in the settings: a newer one replaces it, a drop forgets only its own,
  // an empty one is no token; the targets are named so that the same displays give the same name.
  void keepsOneRestoreTokenPerTarget() {
    QTemporaryDir folder;
    UserDefaults defaults(QStringLiteral("com.orbitalquarry.QuilloraTest"), folder.path());
    ScreenCastRestoreTokens tokens(defaults);
    CaptureShare::Request both;
    both.displays = {display(2, QRect(1920, 0, 1920, 1080)), display(1, QRect(0, 0, 1920, 1080))};
    CaptureShare::Request reversed;
    reversed.displays = {both.displays[1], both.displays[0]};
    CaptureShare::Request window;
    window.windows = CaptureShare::Request::Windows::one;
    QCOMPARE(PortalCaptureShare::tokenTarget(both), QStringLiteral("monitor:XWAYLAND1,XWAYLAND2"));
    QCOMPARE(PortalCaptureShare::tokenTarget(reversed), PortalCaptureShare::tokenTarget(both));
    QCOMPARE(PortalCaptureShare::tokenTarget(window), QStringLiteral("window"));

    tokens.keep(QStringLiteral("monitor:XWAYLAND1"), QStringLiteral("first"));
    tokens.keep(QStringLiteral("window"), QStringLiteral("w"));
    tokens.keep(QStringLiteral("monitor:XWAYLAND1"), QStringLiteral("second"));
    QCOMPARE(tokens.token(QStringLiteral("monitor:XWAYLAND1")), QStringLiteral("second"));
    tokens.drop(QStringLiteral("monitor:XWAYLAND1"));
    QVERIFY(tokens.token(QStringLiteral("monitor:XWAYLAND1")).isEmpty());
    QCOMPARE(tokens.token(QStringLiteral("window")), QStringLiteral("w"));
    tokens.keep(QStringLiteral("window"), QString());
    QVERIFY(!defaults.dictionaryValue(QString::fromLatin1(ScreenCastRestoreTokens::kKey)).has_value());
  }
};

QUILLORA_TEST_MAIN(TestPortalCaptureShare)
#include "test_portal_capture_share.moc"
