// Where a parked panel's margin resizes and moves it, how far a margin drag may resize it,
// where new panels and prompts appear, and what the four pop-in prompts say.
#include "platform/testing/test_registry.h"
#include "settings_window/cardwindows/settings_undocked_card_geometry.h"

#include "settings_window/cardwindows/settings_parked_card_prompt_state.h"

#include <QTest>

using Edge = SettingsUndockedCardResizeEdge;
using Edges = SettingsUndockedCardResizeEdges;
namespace G = SettingsUndockedCardGeometry;

class ParkedPanelGeometryTest : public QObject {
  Q_OBJECT
 private slots:
  // A 600 × 400 panel: the card spans (24, 24)–(576, 376).
  void bandAndRing_data() {
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("edges");
    QTest::addColumn<bool>("ringMoves");
    QTest::newRow("6 left of the card, half way up") << QPointF(18, 200) << int(Edge::left) << true;
    QTest::newRow("5 inside the left edge") << QPointF(29, 200) << 0 << false;
    QTest::newRow("3 inside the upper-left corner") << QPointF(27, 27) << int(Edge::left | Edge::top) << false;
    QTest::newRow("outer 16 of the panel, left") << QPointF(10, 200) << 0 << true;
    QTest::newRow("outer 16 of the panel, just short of the band") << QPointF(15.5, 200) << 0 << true;
    QTest::newRow("right band") << QPointF(578, 200) << int(Edge::right) << true;
    QTest::newRow("lower band, inside the card") << QPointF(300, 373) << int(Edge::bottom) << false;
    QTest::newRow("lower-right corner outside the card") << QPointF(580, 380) << int(Edge::right | Edge::bottom)
                                                         << true;
    QTest::newRow("upper edge of the panel") << QPointF(300, 2) << 0 << true;
    QTest::newRow("middle of the card") << QPointF(300, 200) << 0 << false;
  }
  void bandAndRing() {
    QFETCH(QPointF, point);
    QFETCH(int, edges);
    QFETCH(bool, ringMoves);
    const QSizeF panel(600, 400);
    QCOMPARE(int(G::resizeEdges(panel, point)), edges);
    QCOMPARE(G::marginHandleClaims(panel, point), ringMoves);
  }

  // A view no larger than twice the margin is a handle all over.
  void smallHandleIsWhollyAHandle() {
    QVERIFY(G::marginHandleClaims(QSizeF(300, 40), QPointF(150, 20)));
    QVERIFY(!G::marginHandleClaims(QSizeF(300, 60), QPointF(150, 30)));
  }

  // Cursors along the band's strips, none in its corner squares.
  void cursorStripsLeaveTheCornersOut() {
    const QList<G::CursorStrip> strips = G::cursorStrips(QSizeF(600, 400));
    QCOMPARE(strips.size(), 4);
    QCOMPARE(strips[0].rect, QRectF(16, 28, 12, 344));
    QVERIFY(strips[0].horizontal);
    QCOMPARE(strips[3].rect, QRectF(28, 372, 544, 12));
    QVERIFY(!strips[3].horizontal);
    for (const G::CursorStrip& strip : strips) QVERIFY(!strip.rect.contains(QPointF(20, 20)));
  }

  void marginDragsStayWithinTheSizes_data() {
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QSizeF>("minimum");
    QTest::addColumn<QSizeF>("maximum");
    QTest::addColumn<QRectF>("expected");
    const QSizeF roomy(2000, 2000);
    QTest::newRow("left +100 stops at the minimum, right edge fixed")
        << int(Edge::left) << QPointF(100, 0) << QSizeF(560, 200) << roomy << QRectF(140, 100, 560, 400);
    QTest::newRow("right +50") << int(Edge::right) << QPointF(50, 7) << QSizeF(560, 200) << roomy
                               << QRectF(100, 100, 650, 400);
    QTest::newRow("upper edge past the maximum, lower edge fixed")
        << int(Edge::top) << QPointF(0, -300) << QSizeF(560, 200) << QSizeF(900, 500) << QRectF(100, 0, 600, 500);
    QTest::newRow("lower edge down") << int(Edge::bottom) << QPointF(0, 40) << QSizeF(560, 200) << roomy
                                     << QRectF(100, 100, 600, 440);
    QTest::newRow("diagonal, upper-left") << int(Edge::left | Edge::top) << QPointF(-20, -30) << QSizeF(100, 100)
                                          << roomy << QRectF(80, 70, 620, 430);
    QTest::newRow("minimum above the maximum: the maximum") << int(Edge::right) << QPointF(0, 0) << QSizeF(800, 200)
                                                            << QSizeF(700, 900) << QRectF(100, 100, 700, 400);
  }
  void marginDragsStayWithinTheSizes() {
    QFETCH(int, edges);
    QFETCH(QPointF, delta);
    QFETCH(QSizeF, minimum);
    QFETCH(QSizeF, maximum);
    QFETCH(QRectF, expected);
    QCOMPARE(G::resizedFrame(QRectF(100, 100, 600, 400), Edges::fromInt(edges), delta, minimum, maximum), expected);
  }

  void newPanelsOpenBesideTheirSliceWindow_data() {
    QTest::addColumn<QRectF>("anchor");
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<QRectF>("expected");
    const QSizeF size(520, 240);
    QTest::newRow("36 right and 36 down") << QRectF(100, 500, 600, 400) << QRectF(0, 0, 1920, 1080)
                                          << QRectF(QPointF(136, 536), size);
    QTest::newRow("overhanging the right edge") << QRectF(1500, 100, 600, 400) << QRectF(0, 0, 1920, 1080)
                                                << QRectF(QPointF(1400, 136), size);
    QTest::newRow("larger than the screen: its left and lower edges")
        << QRectF(100, 100, 600, 400) << QRectF(2000, 300, 400, 200) << QRectF(QPointF(2000, 260), size);
  }
  void newPanelsOpenBesideTheirSliceWindow() {
    QFETCH(QRectF, anchor);
    QFETCH(QRectF, screen);
    QFETCH(QRectF, expected);
    QCOMPARE(G::placeNearAnchor(anchor, QSizeF(520, 240), screen), expected);
    QCOMPARE(G::placeNearAnchor(anchor, QSizeF(520, 240), std::nullopt).topLeft(), anchor.topLeft() + QPointF(36, 36));
  }

  void promptsFitAndCentre_data() {
    QTest::addColumn<QSizeF>("fitting");
    QTest::addColumn<QSizeF>("expected");
    QTest::newRow("narrow") << QSizeF(300, 100) << QSizeF(380, 100);
    QTest::newRow("low") << QSizeF(400, 70) << QSizeF(400, 140);
    QTest::newRow("kept") << QSizeF(420, 150) << QSizeF(420, 150);
  }
  void promptsFitAndCentre() {
    QFETCH(QSizeF, fitting);
    QFETCH(QSizeF, expected);
    QCOMPARE(SettingsParkedCardPromptGeometry::contentSize(fitting), expected);
    QCOMPARE(SettingsParkedCardPromptGeometry::origin(QRectF(100, 100, 600, 400), QSizeF(380, 140)), QPointF(210, 230));
  }

  void promptTexts() {
    const auto popIn = SettingsParkedCardPromptContent::popInConfirmation(QStringLiteral("File Format"));
    QCOMPARE(popIn.informativeText,
             QStringLiteral("This will return \u201CFile Format\u201D to its settings slice. Cancel leaves it parked."));
    QCOMPARE(popIn.cancelButtonTitle, std::optional<QString>(QStringLiteral("Cancel")));
    const auto pinned = SettingsParkedCardPromptContent::pinnedNotice();
    QCOMPARE(pinned.confirmButtonTitle, QStringLiteral("OK"));
    QCOMPARE(pinned.cancelButtonTitle, std::nullopt);
  }

  // The first answer counts; a newer prompt drops the older action unrun.
  void answersCountOnce() {
    SettingsParkedCardPromptAnswer answer;
    int first = 0, second = 0;
    answer.begin([&first] { ++first; });
    answer.begin([&second] { ++second; });
    if (auto action = answer.confirm()) action();
    QVERIFY(!answer.confirm());
    QVERIFY(!answer.cancel());
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    answer.begin([&first] { ++first; });
    QVERIFY(answer.cancel());
    QVERIFY(!answer.confirm());
    QCOMPARE(first, 0);
  }
};

QUILLORA_TEST_MAIN(ParkedPanelGeometryTest)
#include "test_parked_panel_geometry.moc"
