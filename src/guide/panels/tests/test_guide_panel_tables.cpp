// The fixed guide panels: the start-behaviour cards by engine, the engine comparison's sections
// and bullet lists, the interface-theme and recording-format groups, as their views show them.
#include "platform/testing/test_registry.h"

#include "guide/panels/guide_panel_contents.h"
#include "guide/panels/views/guide_explanation_card.h"
#include "guide/panels/views/guide_panel_content_views.h"
#include "fixtures/guide_panel_rig.h"
#include "web/browser/views/launch_picker_header.h"

#include <QFrame>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

struct PanelViewRig : GuidePanelRig {
  int cancels = 0;
  GuidePanelActions actions() {
    return {[] {}, [this] { ++cancels; }};
  }
};

QStringList cardTitles(const QWidget* view) {
  QStringList titles;
  for (GuideExplanationCard* card : guidePanelCards(view)) titles << card->title();
  return titles;
}

int dividers(const QWidget* view) {
  return int(view->findChildren<QFrame*>(QStringLiteral("GuidePanelDivider")).size());
}

}  // namespace

class GuidePanelTablesTest : public QObject {
  Q_OBJECT

 private slots:
  // The panels' explanations describe this application: no other release named as a look's
  // model, no ellipsis run into a full stop.
  void explanationsReadAsThisApplicationsOwn() {
    using namespace GuidePanelContents;
    const QRegularExpression wrong(QStringLiteral("\\d+\\.\\d+-inspired|\u2026\\."));
    QList<GuideExplanation> all = colorVisionModeExplanations() + colorVisionThemeExplanations() +
                                  colorVisionChangeExplanations() + interfaceThemeAppearanceOptions() +
                                  interfaceThemeExplanations() + recordingFormatContainers() + recordingFormatCodecs();
    for (const char* engine : {"sc", "appcore", "cameracore"}) all += startBehaviorExplanations(QString::fromLatin1(engine));
    for (const GuideExplanation& explanation : std::as_const(all)) {
      const QRegularExpressionMatch match = wrong.match(explanation.title + QLatin1Char('\n') + explanation.detail);
      QVERIFY2(!match.hasMatch(), qPrintable(explanation.id + QStringLiteral(": ") + match.captured()));
    }
  }

  void startBehaviorByEngine_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QStringList>("cards");
    const QStringList screen{"Quick Setup: open chooser after Apply", "Focus Display: start when you click a display"};
    QTest::newRow("sc") << "sc" << "Applies to MobilityCore." << screen;
    QTest::newRow("appcore") << "appcore" << "Applies to AppCore." << screen;
    QTest::newRow("cameracore") << "cameracore" << "Applies to CameraCore."
                                << QStringList{"Toolkit Record starts CameraCore immediately"};
    // The comparison is exact: another capitalisation or nothing is no engine.
    QTest::newRow("SC") << "SC" << "This engine has no start-behavior switches." << QStringList{};
    QTest::newRow("AppCore") << "AppCore" << "This engine has no start-behavior switches." << QStringList{};
    QTest::newRow("empty") << "" << "This engine has no start-behavior switches." << QStringList{};
  }
  void startBehaviorByEngine() {
    QFETCH(QString, engine);
    QFETCH(QString, subtitle);
    QFETCH(QStringList, cards);
    PanelViewRig rig;
    StartBehaviorGuideView view(rig.settings, engine, rig.pinState, rig.session, rig.actions());
    QCOMPARE(view.header()->title(), QStringLiteral("Start behavior"));
    QCOMPARE(view.header()->subtitle(), subtitle);
    QCOMPARE(cardTitles(&view), cards);
    // No scrolling: the cards stand in a plain column above the footer.
    QVERIFY(!view.scrollArea());
  }

  void engineComparisonSections() {
    const auto sections = GuidePanelContents::engineComparisonSections();
    QCOMPARE(sections.size(), 3);
    QCOMPARE(sections[0].name, QStringLiteral("MobilityCore"));
    QCOMPARE(sections[1].subtitle, QStringLiteral("App Audio \u2022 Extras"));
    QCOMPARE(sections[2].performance, QStringLiteral("Optimal"));
    QCOMPARE(sections[0].groups[0].items[4], QStringLiteral("Multiple Windows (up to 10 files)"));
    QCOMPARE(sections[0].groups[0].items[5], QStringLiteral("Multiple Regions (up to 5 files)"));
    // Four items: four bulleted lines and no line feed after the last.
    const auto& downsides = sections[0].groups[2];
    QCOMPARE(downsides.id, QStringLiteral("mobilitycore-downsides"));
    QCOMPARE(GuidePanelContents::engineComparisonDetail(downsides),
             QStringLiteral("\u2022 More complex setup\n\u2022 Higher resource usage\n\u2022 More settings to configure\n"
                            "\u2022 Newer technology"));

    PanelViewRig rig;
    EngineComparisonGuideView view(rig.settings, rig.pinState, rig.session, rig.actions());
    QCOMPARE(view.header()->title(), QStringLiteral("Engine comparison"));
    QCOMPARE(view.header()->subtitle(), QStringLiteral("How MobilityCore, AppCore, and CameraCore compare."));
    QCOMPARE(dividers(&view), 2);
    QCOMPARE(guidePanelCards(&view).size(), 9);
    QVERIFY(!view.findChild<QWidget*>(QStringLiteral("EngineComparisonSection_mobilitycore"))
                 ->findChild<QFrame*>(QStringLiteral("GuidePanelDivider")));
  }

  void interfaceThemeGroups() {
    PanelViewRig rig;
    InterfaceThemeGuideView view(rig.settings, rig.pinState, rig.session, rig.actions());
    QCOMPARE(view.header()->title(), QStringLiteral("Interface Theme"));
    QCOMPARE(dividers(&view), 1);
    QCOMPARE(cardTitles(&view), QStringList({"Every theme", "Tray Icon and Window Highlight", "Default", "Classic",
                                             "Folio", "Terrace", "Performance", "Essential", "High Contrast"}));
    // No other platform's appearance is named.
    for (GuideExplanationCard* card : guidePanelCards(&view)) QVERIFY(!card->detail().contains(QStringLiteral("macOS")));
  }

  void recordingFormatGroups() {
    PanelViewRig rig;
    RecordingFormatGuideView view(rig.settings, rig.pinState, rig.session, rig.actions());
    QCOMPARE(view.header()->title(), QStringLiteral("Recording Format"));
    QCOMPARE(dividers(&view), 1);
    QCOMPARE(cardTitles(&view), QStringList({"MOV", "MP4", "H.264", "H.265"}));
    QVERIFY(guidePanelCards(&view).last()->detail().endsWith(QStringLiteral("still saves MOV")));
  }

  void colorVisionSections() {
    PanelViewRig rig;
    ColorVisionGuideView view(rig.settings, rig.pinState, rig.session, rig.actions());
    QCOMPARE(view.header()->subtitle(), QStringLiteral("What each mode does"));
    QCOMPARE(dividers(&view), 2);
    QCOMPARE(guidePanelCards(&view).size(), 10);
    view.doneButton()->click();
    QCOMPARE(rig.cancels, 1);
  }
};

QUILLORA_TEST_MAIN(GuidePanelTablesTest)
#include "test_guide_panel_tables.moc"
