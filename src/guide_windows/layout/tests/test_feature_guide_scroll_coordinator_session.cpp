// The scroll coordinator on a real screen with the test clock: centring, the outline's life,
// later focuses, and anchors it must leave alone.
#include "platform/testing/test_registry.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide_windows/layout/views/feature_guide_scroll_coordinator.h"
#include "platform/testing/test_scheduler.h"

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

namespace {

constexpr int kViewportSide = 400;

// A tall guide page with two anchors far down, in a coordinated scroll area.
struct CoordinatedGuide {
  TestScheduler clock;
  std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
  QWidget* page = new QWidget;
  QWidget* first = new QWidget(page);
  QWidget* second = new QWidget(page);
  FeatureGuideScrollCoordinator* coordinator = nullptr;
  quint64 generation = 0;

  CoordinatedGuide() {
    page->setFixedSize(kViewportSide - 40, 5000);
    page->setAutoFillBackground(true);
    first->setGeometry(20, 2000, 200, 100);
    second->setGeometry(20, 3000, 200, 100);
    FeatureGuideAnchor::mark(first, QStringLiteral("first"));
    FeatureGuideAnchor::mark(second, QStringLiteral("second"));
    area->setWidget(page);
    area->setFrameShape(QFrame::NoFrame);
    area->resize(kViewportSide, kViewportSide);
    coordinator = new FeatureGuideScrollCoordinator(area.get(), clock);
  }
  void show() {
    area->show();
    QVERIFY(QTest::qWaitForWindowExposed(area.get()));
  }
  void focusOn(const QString& anchor) { coordinator->setFocus(FeatureGuideFocus{anchor, std::nullopt}, ++generation); }
  int scrollValue() const { return area->verticalScrollBar()->value(); }
  int centredValue(QWidget* anchor) const {
    return anchor->geometry().center().y() - area->viewport()->height() / 2;
  }
  QString highlighted() const { return coordinator->highlightedAnchorId().value_or(QString()); }
};

}  // namespace

class FeatureGuideScrollCoordinatorSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void centresAndOutlinesTheAnchor() {
    CoordinatedGuide guide;
    guide.show();
    QCOMPARE(guide.scrollValue(), 0);
    guide.focusOn("first");
    QCOMPARE(guide.highlighted(), QStringLiteral("first"));
    QCOMPARE(guide.scrollValue(), 0);  // the scroll waits for the next turn
    guide.clock.runPending();
    QTRY_COMPARE_WITH_TIMEOUT(guide.scrollValue(), guide.centredValue(guide.first), 3000);

    FeatureGuideHighlightOverlay* overlay = guide.coordinator->highlightOverlay();
    QVERIFY(overlay);
    QCOMPARE(overlay->parentWidget(), guide.first);
    QCOMPARE(overlay->geometry(), guide.first->rect());
    QTRY_COMPARE_WITH_TIMEOUT(overlay->fade(), 1.0, 3000);
    // The outline is drawn in teal along the anchor's edge; the middle stays clear.
    const QImage shot = guide.area->grab().toImage();
    const QPoint topEdge = guide.first->mapTo(guide.area.get(), QPoint(100, 1));
    const QColor edge = shot.pixelColor(topEdge);
    const QColor middle = shot.pixelColor(guide.first->mapTo(guide.area.get(), QPoint(100, 50)));
    QVERIFY2(edge.green() > edge.red() + 20 && edge.blue() > edge.red() + 20, qPrintable(edge.name()));
    QCOMPARE(middle, shot.pixelColor(guide.first->mapTo(guide.area.get(), QPoint(100, 50)) + QPoint(0, 10)));

    // The second attempt, 0.15 s later, centres what moved in the meantime.
    guide.first->move(20, 2600);
    guide.clock.advance(150);
    QTRY_COMPARE_WITH_TIMEOUT(guide.scrollValue(), guide.centredValue(guide.first), 3000);

    guide.clock.advance(1349);
    QCOMPARE(guide.highlighted(), QStringLiteral("first"));
    guide.clock.advance(1);
    QCOMPARE(guide.highlighted(), QString());
    QVERIFY(!guide.coordinator->highlightOverlay());
    QTRY_VERIFY_WITH_TIMEOUT(guide.first->findChildren<FeatureGuideHighlightOverlay*>().isEmpty(), 3000);
  }

  void laterFocusesKeepTheirOwnTime() {
    CoordinatedGuide guide;
    guide.show();
    // Another anchor within 1.5 s: the outline moves at once and lasts 1.5 s from then.
    guide.focusOn("first");
    guide.clock.advance(1000);
    guide.focusOn("second");
    QCOMPARE(guide.highlighted(), QStringLiteral("second"));
    QCOMPARE(guide.coordinator->highlightOverlay()->parentWidget(), guide.second);
    guide.clock.advance(500);  // the first focus's time is up: it leaves the second alone
    QCOMPARE(guide.highlighted(), QStringLiteral("second"));
    guide.clock.advance(999);
    QCOMPARE(guide.highlighted(), QStringLiteral("second"));
    guide.clock.advance(1);
    QCOMPARE(guide.highlighted(), QString());

    // The same anchor again after 1 s does not extend the first: it ends at 1.5 s.
    guide.focusOn("first");
    guide.clock.advance(1000);
    guide.focusOn("first");
    guide.clock.advance(499);
    QCOMPARE(guide.highlighted(), QStringLiteral("first"));
    guide.clock.advance(1);
    QCOMPARE(guide.highlighted(), QString());

    // A new generation with the same anchor scrolls and outlines again.
    guide.clock.advance(2000);
    guide.area->verticalScrollBar()->setValue(0);
    guide.focusOn("first");
    QCOMPARE(guide.highlighted(), QStringLiteral("first"));
    guide.clock.runPending();
    QTRY_COMPARE_WITH_TIMEOUT(guide.scrollValue(), guide.centredValue(guide.first), 3000);
  }

  void focusWaitsForTheContentToShow() {
    CoordinatedGuide guide;
    guide.focusOn("second");  // the window is not on screen yet
    guide.clock.advance(200);
    QCOMPARE(guide.highlighted(), QString());
    guide.show();
    QCOMPARE(guide.highlighted(), QStringLiteral("second"));
    guide.clock.runPending();
    QTRY_COMPARE_WITH_TIMEOUT(guide.scrollValue(), guide.centredValue(guide.second), 3000);

    // Shown again later, the kept focus is handled again.
    guide.clock.advance(2000);
    guide.area->hide();
    guide.area->verticalScrollBar()->setValue(0);
    guide.show();
    QCOMPARE(guide.highlighted(), QStringLiteral("second"));
  }

  void leavesWhatItMustNotTouch() {
    CoordinatedGuide guide;
    guide.show();
    // No focus: top of the page, no outline.
    guide.coordinator->setFocus(std::nullopt, 7);
    guide.clock.advance(200);
    QCOMPARE(guide.scrollValue(), 0);
    QCOMPARE(guide.highlighted(), QString());

    // An anchor the content does not carry: the id is held for its time, nothing scrolls or draws.
    guide.focusOn("missing");
    QCOMPARE(guide.highlighted(), QStringLiteral("missing"));
    QVERIFY(!guide.coordinator->highlightOverlay());
    guide.clock.advance(200);
    QTest::qWait(450);  // longer than a scroll animation
    QCOMPARE(guide.scrollValue(), 0);
    QVERIFY(guide.page->findChildren<FeatureGuideHighlightOverlay*>().isEmpty());
    guide.clock.advance(1300);
    QCOMPARE(guide.highlighted(), QString());

    // An anchor outside any coordinator is never outlined, whatever the focus names.
    QWidget loose;
    FeatureGuideAnchor::mark(&loose, QStringLiteral("first"));
    loose.resize(100, 40);
    loose.show();
    guide.focusOn("first");
    guide.clock.advance(200);
    QVERIFY(loose.findChildren<FeatureGuideHighlightOverlay*>().isEmpty());
    QCOMPARE(guide.coordinator->highlightOverlay()->parentWidget(), guide.first);

    // The window goes while an outline waits to be cleared: the pending work goes with it.
    guide.area.reset();
    guide.clock.advance(2000);
  }
};

QUILLORA_TEST_MAIN(FeatureGuideScrollCoordinatorSessionTest)
#include "test_feature_guide_scroll_coordinator_session.moc"
