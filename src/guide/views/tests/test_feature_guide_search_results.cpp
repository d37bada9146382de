#include "platform/testing/test_registry.h"

#include "guide/views/feature_guide_search_views.h"
#include "guide_windows/tests/fixtures/guide_window_rig.h"
#include "guide_windows/views/screenshot_guide_panels.h"
#include "fixtures/guide_views_rig.h"

#include <QAbstractButton>
#include <QTest>
#include <memory>

using namespace FeatureGuideSearchViews;
using Scope = FeatureSearchEngineScope;

namespace {

FeatureSearchEntry resultEntry(FeatureSearchResultKind kind, std::optional<GuideWindowID> guide = std::nullopt) {
  FeatureSearchEntry entry;
  entry.id = QStringLiteral("test.entry");
  entry.title = QStringLiteral("Entry title");
  entry.resultKind = kind;
  entry.diagramGuideID = guide;
  return entry;
}

struct Activation {
  QList<FeatureSearchEntry> selected;
  QList<QPair<GuideWindowID, std::optional<FeatureGuideFocus>>> shown;
  SelectEntry select() {
    return [this](const FeatureSearchEntry& e) { selected << e; };
  }
  ShowDiagram showDiagram() {
    return [this](GuideWindowID id, const std::optional<FeatureGuideFocus>& f) { shown.append({id, f}); };
  }
};

}  // namespace

class FeatureGuideSearchResultsTest : public QObject {
  Q_OBJECT

 private slots:
  void engineBadges_data() {
    QTest::addColumn<int>("scope");
    QTest::addColumn<QList<int>>("notOn");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("all engines, not on CameraCore")
        << int(Scope::allEngines) << QList<int>{int(Scope::cameraCore)} << QStringList{"All engines", "Not on CameraCore"};
    QTest::newRow("not applicable twice: no badge row") << int(Scope::notApplicable) << QList<int>{int(Scope::notApplicable)}
                                                        << QStringList{};
    QTest::newRow("not applicable, not on AppCore")
        << int(Scope::notApplicable) << QList<int>{int(Scope::notApplicable), int(Scope::appCore)}
        << QStringList{"Not on AppCore"};
    QTest::newRow("both screen engines") << int(Scope::bothScreenEngines) << QList<int>{}
                                         << QStringList{"MobilityCore & AppCore"};
  }
  void engineBadges() {
    QFETCH(int, scope);
    QFETCH(QList<int>, notOn);
    QFETCH(QStringList, labels);
    FeatureSearchEntry entry = resultEntry(FeatureSearchResultKind::article);
    entry.engineScope = Scope(scope);
    for (int s : notOn) entry.notAvailableOn << Scope(s);
    std::unique_ptr<QWidget> row(resultRow(entry, {}, {}));
    QWidget* badgeRow = row->findChild<QWidget*>("featureSearchEngineBadges");
    QCOMPARE(badgeRow != nullptr, !labels.isEmpty());
    QStringList shown;
    if (badgeRow)
      for (QWidget* badge : badgeRow->findChildren<QWidget*>("featureSearchEngineBadge")) shown << badge->accessibleName();
    QCOMPARE(shown, labels);
    const QList<Badge> badges = FeatureGuideSearchViews::engineBadges(entry.engineScope, entry.notAvailableOn);
    for (const Badge& badge : badges) QCOMPARE(badge.notAvailableOn, badge.label.startsWith("Not on "));
  }

  void diagramResultsOpenAtTheirAnchorOrTheGuidesFirst() {
    Activation a;
    // No anchor: the appearance guide's first anchor, with the result's title as the source.
    activateResult(resultEntry(FeatureSearchResultKind::diagram, GuideWindowID::featureNavAppearance), a.select(),
                   a.showDiagram());
    // A guide without steps opens with no focus.
    activateResult(resultEntry(FeatureSearchResultKind::relatedGuide, GuideWindowID::engineComparison), a.select(),
                   a.showDiagram());
    // An anchor given (even empty) is used as it is.
    FeatureSearchEntry anchored = resultEntry(FeatureSearchResultKind::diagram, GuideWindowID::featureNavSettingsSections);
    anchored.diagramAnchorId = QStringLiteral("hubKeyboard");
    activateResult(anchored, a.select(), a.showDiagram());
    // Without a guide id nothing happens.
    activateResult(resultEntry(FeatureSearchResultKind::diagram), a.select(), a.showDiagram());
    QCOMPARE(a.shown.size(), 3);
    QCOMPARE(a.shown[0].first, GuideWindowID::featureNavAppearance);
    QCOMPARE(a.shown[0].second, (FeatureGuideFocus{"menuBar", QStringLiteral("Entry title")}));
    QCOMPARE(a.shown[1].first, GuideWindowID::engineComparison);
    QVERIFY(!a.shown[1].second);
    QCOMPARE(a.shown[2].second->anchorId, QStringLiteral("hubKeyboard"));
    QVERIFY(a.selected.isEmpty());
  }

  void aRowWithoutInlineActionIsClickableAsAWhole() {
    Activation a;
    std::unique_ptr<QWidget> row(resultRow(resultEntry(FeatureSearchResultKind::diagram, GuideWindowID::featureNavBuriedTools),
                                           a.select(), a.showDiagram()));
    row->resize(400, row->sizeHint().height());
    row->show();
    QTest::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(a.shown.size(), 1);
    QCOMPARE(row->findChild<QAbstractButton*>("featureSearchResultAction")->text(), QStringLiteral("Open diagram"));

    // With an inline action the row itself does nothing; "Show in guide" selects it.
    FeatureSearchEntry withAction = resultEntry(FeatureSearchResultKind::article);
    withAction.inlineAction = QuilloraFeatureInlineAction::openMediaStudioArchive;
    std::unique_ptr<QWidget> actionRow(resultRow(withAction, a.select(), a.showDiagram()));
    actionRow->resize(400, actionRow->sizeHint().height());
    actionRow->show();
    QTest::mouseClick(actionRow.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(a.selected.isEmpty());
    QVERIFY(labelTexts(actionRow.get()).contains("Opens Media Studio in Archive mode to create or extract archives."));
    QVERIFY(actionRow->findChild<QAbstractButton*>("featureInlineAction.openMediaStudioArchive"));
    actionRow->findChild<QAbstractButton*>("featureSearchResultAction")->click();
    QCOMPARE(a.selected.size(), 1);
  }

  void panelStates() {
    std::unique_ptr<QWidget> loading(resultsPanel(std::nullopt, {}, {}));
    QVERIFY(loading->findChild<QWidget*>("featureSearchLoading"));

    FeatureSearchResponse empty;
    empty.header = FeatureSearchResponseHeader::helpful;  // helpful but no clusters: nothing found
    empty.query = QStringLiteral("zzz");
    std::unique_ptr<QWidget> nothing(resultsPanel(empty, {}, {}));
    QVERIFY(nothing->findChild<QWidget*>("featureSearchNoResults"));
    const QStringList texts = labelTexts(nothing.get());
    QVERIFY(texts.contains("Query not found"));
    QVERIFY(texts.contains(QStringLiteral("Nothing in this guide matched “zzz”.")));

    FeatureSearchResponse disambiguation;
    disambiguation.header = FeatureSearchResponseHeader::disambiguation;
    disambiguation.clusters << FeatureSearchCluster{"no-such-cluster", "Odd cluster", {resultEntry(FeatureSearchResultKind::article)}};
    std::unique_ptr<QWidget> found(resultsPanel(disambiguation, {}, {}));
    QVERIFY(labelTexts(found.get()).contains("You might be looking for one of these"));
    QVERIFY(labelTexts(found.get()).contains("Odd cluster"));
    // An empty snippet leaves no line behind.
    QVERIFY(!found->findChild<QWidget*>("featureSearchResultSnippet"));
  }

  void theShellOpensTheFormatGuideAsItsPanel() {
    GuideWindowRig windows;
    SearchRig search;
    QuilloraFeaturesGuideView::Services services;
    services.settings = search.settings.get();
    services.hotkeys = search.hotkeys.get();
    services.search = search.service.get();
    services.scheduler = &search.scheduler;
    services.catalogue = [&search] { return search.sections(); };
    QuilloraFeaturesGuideView view(services);
    view.showDiagram(GuideWindowID::screenshotFormat, FeatureGuideFocus{"anything", std::nullopt});
    QVERIFY(ScreenshotFormatGuidePanelController::shared().isVisible());
    QVERIFY(GuideWindowController::openControllers().isEmpty());
    ScreenshotFormatGuidePanelController::shared().close();
    view.showDiagram(GuideWindowID::engineComparison, std::nullopt);
    QVERIFY(GuideWindowController::openControllers().contains(GuideWindowID::engineComparison));
  }

  void zzzFindsNothingThroughTheRealSearch() {
    FeaturesGuideRig rig;
    rig.show();
    rig.type("zzz");
    rig.scheduler.advance(200);
    QVERIFY(labelTexts(rig.results()).contains(QStringLiteral("Nothing in this guide matched “zzz”.")));
  }
};

QUILLORA_TEST_MAIN(FeatureGuideSearchResultsTest)
#include "test_feature_guide_search_results.moc"
