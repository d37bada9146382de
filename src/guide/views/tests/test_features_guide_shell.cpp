#include "platform/testing/test_registry.h"

#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide_windows/model/guide_build_version.h"
#include "guide/views/feature_guide_rows.h"
#include "guide/views/feature_guide_search_views.h"
#include "fixtures/guide_views_rig.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QThread>

namespace {

// How far the centre of a scroll target is from the centre of the scroll view.
int centreOffset(const QuilloraFeaturesGuideView& view, const QString& target) {
  QWidget* widget = view.scrollTargetWidget(target);
  if (!widget) return 100000;
  QWidget* viewport = view.scrollArea()->viewport();
  const QPoint centre = widget->mapTo(viewport, widget->rect().center());
  return centre.y() - viewport->height() / 2;
}

bool isOutlined(const QuilloraFeaturesGuideView& view, const QString& target) {
  QWidget* row = view.scrollTargetWidget(target);
  if (!row) return false;
  for (auto* overlay : row->findChildren<FeatureGuideHighlightOverlay*>(QString(), Qt::FindDirectChildrenOnly))
    if (overlay->isVisible() && !overlay->anchorId().isEmpty()) return true;
  return false;
}

const QString kFocusDisplayRow = QStringLiteral("featureGuide.item.screenshots.screenshot-current-display");

}  // namespace

class FeaturesGuideShellTest : public QObject {
  Q_OBJECT

 private slots:
  void opensOnTheCatalogueWithTheIntroAndEverySection() {
    FeaturesGuideRig rig;
    rig.show();
    QVERIFY(!rig.view->isSearching());
    QVERIFY(!rig.results());
    QVERIFY(rig.view->scrollTargetWidget(QStringLiteral("featureGuide.home")));
    const QList<QuilloraFeatureSection> sections = rig.sections();
    QCOMPARE(sections.size(), 16);
    QWidget* page = rig.view->cataloguePage()->content();
    int headers = 0;
    for (QWidget* w : page->findChildren<QWidget*>())
      if (w->objectName().startsWith(QStringLiteral("featureGuide.section."))) ++headers;
    QCOMPARE(headers, 16);
    // Every item has its row, named by section and item.
    for (const QuilloraFeatureSection& section : sections)
      for (const QuilloraFeatureItem& item : section.items)
        QVERIFY2(rig.view->scrollTargetWidget("featureGuide.item." + section.id + "." + item.id), qPrintable(item.id));
    QVERIFY(rig.view->scrollTargetWidget(kFocusDisplayRow));
    QCOMPARE(rig.view->scrollArea()->verticalScrollBar()->value(), 0);
  }

  void typingWithinThePauseRunsOneSearchForTheWholeText() {
    FeaturesGuideRig rig;
    rig.show();
    rig.type("mul");
    rig.scheduler.advance(50);
    rig.type("multi");
    rig.scheduler.advance(50);
    rig.type("multi-d");
    // Waiting: the loading state, no answer yet.
    QVERIFY(rig.results());
    QVERIFY(rig.results()->findChild<QWidget*>("featureSearchLoading"));
    rig.scheduler.advance(199);
    QCOMPARE(rig.counting.calls, 0);
    rig.scheduler.advance(1);
    QCOMPARE(rig.counting.calls, 1);
    QCOMPARE(rig.counting.queries, QStringList{"multi-d"});
    QVERIFY(rig.view->searchResponse());
    QVERIFY(labelTexts(rig.results()).contains("Maybe you'll find this helpful"));
    QVERIFY(!rig.view->cataloguePage()->isVisibleTo(rig.view.get()));
  }

  void anAnswerForAQueryNoLongerTypedIsDropped() {
    FeaturesGuideRig rig;
    rig.show();
    rig.type("magnifier");
    // The user types on while the search runs: its answer must not show.
    rig.counting.during = [&rig] {
      rig.counting.during = nullptr;
      rig.type("archive");
    };
    rig.scheduler.advance(200);
    QCOMPARE(rig.counting.calls, 1);
    QVERIFY(!rig.view->searchResponse());
    QVERIFY(rig.results()->findChild<QWidget*>("featureSearchLoading"));
    rig.scheduler.advance(200);
    QCOMPARE(rig.counting.calls, 2);
    QVERIFY(rig.view->searchResponse());
    QCOMPARE(rig.view->searchResponse()->query, QStringLiteral("archive"));
  }

  void spacesAloneKeepTheCatalogueAndSearchNothing() {
    FeaturesGuideRig rig;
    rig.show();
    rig.type("   - ");
    QVERIFY(rig.view->searchBar()->clearButton()->isVisible());
    rig.scheduler.advance(1000);
    QCOMPARE(rig.counting.calls, 0);
    QVERIFY(!rig.results());
    QVERIFY(rig.view->cataloguePage()->isVisibleTo(rig.view.get()));
    // Clearing while a search waits cancels it.
    rig.type("magnifier");
    QTest::mouseClick(rig.view->searchBar()->clearButton(), Qt::LeftButton);
    QVERIFY(rig.view->searchBar()->field()->text().isEmpty());
    QVERIFY(!rig.view->searchBar()->clearButton()->isVisible());
    rig.scheduler.advance(1000);
    QCOMPARE(rig.counting.calls, 0);
    QVERIFY(!rig.view->searchResponse());
  }

  void choosingAResultCentresAndOutlinesItsRowForItsOwnTime() {
    FeaturesGuideRig rig;
    rig.show();
    rig.type("focus display screenshot");
    rig.scheduler.advance(200);
    QVERIFY(rig.view->searchResponse());
    const auto entry = entryTitled(*rig.view->searchResponse(), "Focus Display Screenshot");
    QVERIFY(entry);
    // Through the real result row: its "Show in guide" button.
    QWidget* row = rig.results()->findChild<QWidget*>("featureSearchResult." + entry->id);
    QVERIFY(row);
    auto* show = row->findChild<QAbstractButton*>("featureSearchResultAction");
    QVERIFY(show);
    show->click();
    QVERIFY(rig.view->searchBar()->field()->text().isEmpty());
    QVERIFY(!rig.results());
    QVERIFY(rig.view->cataloguePage()->isVisibleTo(rig.view.get()));
    QCOMPARE(rig.view->highlightedScrollTarget(), kFocusDisplayRow);
    QVERIFY(isOutlined(*rig.view, kFocusDisplayRow));
    rig.scheduler.advance(0);
    rig.scheduler.advance(150);
    QVERIFY(!rig.view->pendingScrollTarget());
    QTRY_VERIFY(qAbs(centreOffset(*rig.view, kFocusDisplayRow)) <= 2);

    // A second choice at 1 s keeps its own 1.5 s.
    rig.scheduler.advance(850);
    const QList<QuilloraFeatureSection> sections = rig.sections();
    FeatureSearchEntry second;
    second.resultKind = FeatureSearchResultKind::article;
    second.sectionId = sections.last().id;
    second.catalogItemId = sections.last().items.first().id;
    const QString secondTarget = "featureGuide.item." + second.sectionId + "." + *second.catalogItemId;
    rig.view->selectSearchEntry(second);
    QCOMPARE(rig.view->highlightedScrollTarget(), secondTarget);
    QVERIFY(!isOutlined(*rig.view, kFocusDisplayRow));
    rig.scheduler.advance(500);  // the first choice's 1.5 s end here
    QCOMPARE(rig.view->highlightedScrollTarget(), secondTarget);
    QVERIFY(isOutlined(*rig.view, secondTarget));
    rig.scheduler.advance(1000);
    QVERIFY(!rig.view->highlightedScrollTarget());
  }

  void homeWhileSearchingReturnsToTheIntro() {
    FeaturesGuideRig rig;
    rig.show();
    rig.view->scrollArea()->verticalScrollBar()->setValue(rig.view->scrollArea()->verticalScrollBar()->maximum());
    rig.type("archive");
    rig.scheduler.advance(200);
    QTest::mouseClick(rig.view->searchBar()->homeButton(), Qt::LeftButton);
    QVERIFY(rig.view->searchBar()->field()->text().isEmpty());
    QVERIFY(!rig.results());
    QCOMPARE(rig.view->pendingScrollTarget(), QStringLiteral("featureGuide.home"));
    rig.scheduler.advance(150);
    QVERIFY(!rig.view->pendingScrollTarget());
    // The intro is at the top of the page: centring it scrolls the page to its start.
    QTRY_COMPARE(rig.view->scrollArea()->verticalScrollBar()->value(), 0);
    QVERIFY(!rig.view->highlightedScrollTarget());
  }

  void resultsThatAreNotArticlesOrLackAnItemDoNothing() {
    FeaturesGuideRig rig;
    rig.show();
    FeatureSearchEntry diagram;
    diagram.resultKind = FeatureSearchResultKind::diagram;
    diagram.catalogItemId = QStringLiteral("screenshot-current-display");
    diagram.sectionId = QStringLiteral("screenshots");
    rig.view->selectSearchEntry(diagram);
    FeatureSearchEntry bare;
    bare.resultKind = FeatureSearchResultKind::article;
    rig.view->selectSearchEntry(bare);
    QVERIFY(!rig.view->highlightedScrollTarget());
    QVERIFY(!rig.view->pendingScrollTarget());
  }

  void theCataloguePageFollowsTheShortcutTableOncePerTurn() {
    FeaturesGuideRig rig;
    rig.show();
    FeatureGuideCataloguePage* page = rig.view->cataloguePage();
    const int before = page->updateCount();
    rig.hotkeys->assignHotkey("screenshot_fullscreen",
                              HotkeyConfig{"3", {"control", "shift"}, "screenshot_fullscreen", "Full Screen Screenshot"});
    rig.hotkeys->assignHotkey("screenshot_window",
                              HotkeyConfig{"5", {"control", "shift"}, "screenshot_window", "Window Screenshot"});
    QCOMPARE(page->updateCount(), before);
    QTRY_COMPARE(page->updateCount(), before + 1);
    QTest::qWait(20);
    QCOMPARE(page->updateCount(), before + 1);
    QVERIFY(labelTexts(page).join('\n').contains("Ctrl+Shift+3"));
  }

  // An engine switch changes a few rows of thousands of widgets: only those are built again,
  // and the page then reads as one built from scratch.
  void anEngineSwitchRebuildsOnlyTheRowsThatChanged() {
    FeaturesGuideRig rig;
    rig.show();
    FeatureGuideCataloguePage* page = rig.view->cataloguePage();
    const int everything = page->widgetsReplacedLastUpdate();
    const int fullBuilds = page->buildCount();
    QHash<QString, QWidget*> rows;
    for (const QuilloraFeatureSection& section : rig.sections())
      for (const QuilloraFeatureItem& item : section.items) {
        const QString target = "featureGuide.item." + section.id + "." + item.id;
        rows.insert(target, rig.view->scrollTargetWidget(target));
      }
    for (const char* engine : {"appcore", "cameracore", "sc", "appcore", "sc", "cameracore"}) {
      rig.settings->setRecordingEngine(QString::fromLatin1(engine));
      page->updateNow();
      QVERIFY2(page->widgetsReplacedLastUpdate() < everything / 2,
               qPrintable(QStringLiteral("%1: %2 of %3").arg(engine).arg(page->widgetsReplacedLastUpdate()).arg(everything)));
      QTest::qWait(0);
    }
    QCOMPARE(page->buildCount(), fullBuilds);
    int kept = 0;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
      if (rig.view->scrollTargetWidget(it.key()) == it.value()) ++kept;
    QVERIFY2(kept > int(rows.size()) / 2, qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(rows.size())));

    FeatureGuideCataloguePage fresh(*rig.settings, rig.hotkeys.get(),
                                    [&rig] { return rig.sections(); });
    QStringList shown = labelTexts(page->content());
    QStringList built = labelTexts(fresh.content());
    shown.sort();
    built.sort();
    QCOMPARE(shown, built);
  }

  // A theme change makes every header and row again in the new look, in place and over several
  // turns of the event loop: the page is not built anew (so its place in the scroll stays), and
  // no widget of the old look is left.
  void aThemeChangeRestylesThePageInSlices() {
    FeaturesGuideRig rig;
    rig.show();
    FeatureGuideCataloguePage* page = rig.view->cataloguePage();
    QWidget* content = page->content();
    const int builds = page->buildCount();
    QHash<QString, QWidget*> rows;
    for (const QuilloraFeatureSection& section : rig.sections())
      for (const QuilloraFeatureItem& item : section.items) {
        const QString target = "featureGuide.item." + section.id + "." + item.id;
        rows.insert(target, rig.view->scrollTargetWidget(target));
      }
    QScrollBar* scroll = rig.view->scrollArea()->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
    const int position = scroll->value();
    QVERIFY(position > 0);

    rig.settings->setUiTheme(QuilloraUITheme::folio);
    int turns = 0;
    while (!page->isUpToDate() && turns < 10000) {
      QCoreApplication::processEvents();
      ++turns;
    }
    QVERIFY(page->isUpToDate());
    QVERIFY2(turns > 2, qPrintable(QString::number(turns)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(page->buildCount(), builds);
    QCOMPARE(page->content(), content);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
      QWidget* now = rig.view->scrollTargetWidget(it.key());
      QVERIFY2(now && now != it.value(), qPrintable(it.key()));
    }
    QCOMPARE(scroll->value(), position);
  }

  // Scrolled to the middle of the page, a theme change makes the rows in sight again first: the
  // first row in sight is in the new look while the page's first row, far above, still waits.
  void aThemeChangeRestylesTheRowsInSightFirst() {
    FeaturesGuideRig rig;
    rig.show();
    FeatureGuideCataloguePage* page = rig.view->cataloguePage();
    QScrollBar* scroll = rig.view->scrollArea()->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
    QCoreApplication::processEvents();
    // A row made again leaves its old widget hidden, to be deleted.
    QPointer<QWidget> first, inSight;
    for (const QuilloraFeatureSection& section : rig.sections())
      for (const QuilloraFeatureItem& item : section.items) {
        QWidget* row = rig.view->scrollTargetWidget("featureGuide.item." + section.id + "." + item.id);
        if (!first) first = row;
        if (!inSight && row && !row->visibleRegion().isEmpty()) inSight = row;
      }
    QVERIFY(first && inSight);
    QVERIFY(first->visibleRegion().isEmpty());

    rig.settings->setUiTheme(QuilloraUITheme::folio);
    int turns = 0;
    while (inSight && !inSight->isHidden() && turns < 10000) {
      QCoreApplication::processEvents();
      ++turns;
    }
    QVERIFY2(!inSight || inSight->isHidden(), qPrintable(QStringLiteral("after %1 turns").arg(turns)));
    QVERIFY2(first && !first->isHidden(), "the page's first row was made again before the rows in sight");
    QTRY_VERIFY(page->isUpToDate());
    QVERIFY(!first || first->isHidden());
  }

  // A shortcut changed while a theme change is making a section again, after its row was made and
  // before the section is done: the row shows the new shortcut once the page is up to date.
  void aShortcutChangedDuringARestyleIsShown() {
    FeaturesGuideRig rig;
    rig.hotkeys->assignHotkey("screenshot_fullscreen",
                              HotkeyConfig{"3", {"control", "shift"}, "screenshot_fullscreen", "Full Screen Screenshot"});
    rig.show();
    FeatureGuideCataloguePage* page = rig.view->cataloguePage();
    // The row that names the shortcut, and the next row of its section.
    QString holder, after;
    for (const QuilloraFeatureSection& section : rig.sections())
      for (qsizetype j = 0; j + 1 < section.items.size() && holder.isEmpty(); ++j) {
        const QString target = "featureGuide.item." + section.id + "." + section.items[j].id;
        if (labelTexts(rig.view->scrollTargetWidget(target)).join('\n').contains("Ctrl+Shift+3")) {
          holder = target;
          after = "featureGuide.item." + section.id + "." + section.items[j + 1].id;
        }
      }
    QVERIFY(!holder.isEmpty());
    QPointer<QWidget> oldHolder = rig.view->scrollTargetWidget(holder);
    QPointer<QWidget> oldAfter = rig.view->scrollTargetWidget(after);
    rig.view->scrollArea()->ensureWidgetVisible(oldHolder);
    QCoreApplication::processEvents();
    // The slice that makes the holder's row again runs out of time right after it.
    struct SlowShow : QObject {
      QString name;
      bool done = false;
      bool eventFilter(QObject* object, QEvent* event) override {
        if (!done && event->type() == QEvent::Show && object->objectName() == name) {
          done = true;
          QThread::msleep(4 * FeatureGuideCataloguePage::kSliceMs);
        }
        return false;
      }
    } slow;
    slow.name = holder;
    qApp->installEventFilter(&slow);
    // Looked up without scrollTargetWidget, which would finish the restyle at once.
    const auto shown = [&](const QString& target) -> QWidget* {
      for (QWidget* row : page->content()->findChildren<QWidget*>(target))
        if (!row->isHidden()) return row;
      return nullptr;
    };
    rig.settings->setUiTheme(QuilloraUITheme::folio);
    bool between = false;
    for (int turns = 0; turns < 10000 && !between && !page->isUpToDate(); ++turns) {
      QCoreApplication::processEvents();
      between = shown(holder) != oldHolder.data() && shown(after) == oldAfter.data();
    }
    qApp->removeEventFilter(&slow);
    QVERIFY2(between, "the restyle never stopped between the two rows");
    rig.hotkeys->assignHotkey("screenshot_fullscreen",
                              HotkeyConfig{"4", {"control", "shift"}, "screenshot_fullscreen", "Full Screen Screenshot"});
    QTRY_VERIFY(page->isUpToDate());
    const QString texts = labelTexts(rig.view->scrollTargetWidget(holder)).join('\n');
    QVERIFY2(texts.contains("Ctrl+Shift+4") && !texts.contains("Ctrl+Shift+3"), qPrintable(texts));
  }

  // A row asked for during a theme change (a result picked, the outline placed) is in the new
  // look at once, and only its own section is made again for it: the rest of the page keeps to
  // its slices rather than holding the interface while every row is made.
  void aRowAskedForDuringARestyleLeavesTheRestToItsSlices() {
    FeaturesGuideRig rig;
    rig.show();
    FeatureGuideCataloguePage* page = rig.view->cataloguePage();
    const QList<QuilloraFeatureSection> sections = rig.sections();
    QVERIFY(sections.size() > 2 && !sections.last().items.isEmpty());
    const QString last = FeatureGuideRows::itemScrollTarget(sections.last().id, sections.last().items.last().id);
    const QString first = FeatureGuideRows::itemScrollTarget(sections.first().id, sections.first().items.first().id);
    QPointer<QWidget> oldLast = rig.view->scrollTargetWidget(last);
    QPointer<QWidget> oldFirst = rig.view->scrollTargetWidget(first);
    QVERIFY(oldLast && oldFirst);

    rig.settings->setUiTheme(QuilloraUITheme::highContrast);
    QWidget* asked = rig.view->scrollTargetWidget(last);
    QVERIFY(asked && asked != oldLast.data() && !asked->isHidden());
    QVERIFY2(!page->isUpToDate(), "every section was made again for one row");
    QTRY_VERIFY(page->isUpToDate());
    QWidget* nowFirst = rig.view->scrollTargetWidget(first);
    QVERIFY(nowFirst && nowFirst != oldFirst.data() && !nowFirst->isHidden());
    QCOMPARE(rig.view->scrollTargetWidget(last), asked);

    // While the page is first built, the sections above a row asked for are built with it, or
    // the row would be placed higher than it ends up.
    FeaturesGuideRig building;
    QVERIFY(!building.view->cataloguePage()->isUpToDate());
    QVERIFY(building.view->scrollTargetWidget(last));
    QVERIFY(building.view->cataloguePage()->isUpToDate());
  }

  // A step of a breadcrumb stays on one line while the line has room for it: "Export
  // Preferences…" is one chip, not two lines.
  void aBreadcrumbStepWrapsOnlyForWantOfRoom() {
    QWidget holder;
    holder.resize(600, 200);
    auto* layout = new QVBoxLayout(&holder);
    QWidget* crumbs = FeatureGuideRows::accessBreadcrumb(
        {{QStringLiteral("support"), QStringLiteral("Support"), QStringLiteral("questionmark.circle")},
         {QStringLiteral("pref.export"), QStringLiteral("Export Preferences\u2026"), QStringLiteral("square.and.arrow.up")}});
    layout->addWidget(crumbs);
    layout->addStretch(1);
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    QWidget* step = crumbs->findChild<QWidget*>(QStringLiteral("featureAccessBreadcrumb.step.pref.export"));
    QVERIFY(step);
    auto* label = step->findChild<QLabel*>();
    QVERIFY(label);
    QTRY_VERIFY(label->width() > 0);
    const QFontMetrics metrics(label->font());
    QVERIFY2(label->height() < 2 * metrics.lineSpacing(),
             qPrintable(QStringLiteral("%1 high, %2 wide").arg(label->height()).arg(label->width())));
    QVERIFY(label->width() >= metrics.horizontalAdvance(label->text()));
  }

  // The guide names the version this build is, nothing older.
  void theGuideNamesTheBuildsVersion() {
    const QString version = guideBuildVersion();
    QVERIFY(!version.isEmpty());
    QVERIFY(FeatureGuideRows::guideDescription().contains(QStringLiteral("In Quillora ") + version + QStringLiteral(", Get Help opens")));
    FeaturesGuideRig rig;
    QString getHelp;
    for (const QuilloraFeatureSection& section : rig.sections())
      for (const QuilloraFeatureItem& item : section.items)
        if (item.id == QLatin1String("support.getHelp")) getHelp = item.howItWorks;
    QVERIFY(getHelp.contains(QStringLiteral("In Quillora ") + version + QStringLiteral(", Get Help on Support opens")));
    for (const QString& text : {FeatureGuideRows::guideDescription(), getHelp}) {
      QVERIFY2(!text.contains(QStringLiteral("Beta")), qPrintable(text));
      QVERIFY2(!text.contains(QStringLiteral("\u2026.")), qPrintable(text));
    }
  }

  // A pasted novel is cut to the field's limit and leaves the page as wide as it was.
  void aHugePasteIsCutAndDoesNotWidenThePage() {
    FeaturesGuideRig rig;
    rig.show();
    rig.view->searchBar()->field()->setFocus();
    rig.view->searchBar()->field()->insert(QString(100000, QLatin1Char('q')));
    QCOMPARE(rig.view->searchBar()->field()->text().size(), FeatureGuideSearchBar::kMaxQueryLength);
    rig.scheduler.advance(QuilloraFeaturesGuideView::kDebounceMs);
    QVERIFY(rig.view->searchResponse().has_value());
    QTest::qWait(50);
    QVERIFY(rig.view->scrollArea()->widget()->width() <= rig.view->scrollArea()->viewport()->width());
    QVERIFY(rig.results());
    QVERIFY(rig.results()->sizeHint().width() <= rig.view->width());
  }
};

QUILLORA_TEST_MAIN(FeaturesGuideShellTest)
#include "test_features_guide_shell.moc"
