#include "platform/testing/test_registry.h"

#include "guide/catalog/tests/fixtures/catalog_rig.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide_windows/layout/views/feature_guide_scroll_coordinator.h"
#include "guide/views/about_privacy_and_credits_content.h"
#include "guide/views/feature_navigation_diagrams.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QBoxLayout>
#include <QScrollArea>
#include <QTest>
#include <memory>

namespace {

QVariantMap diagramSettings(const QVariantMap& changes = {}) {
  QVariantMap stored{{"DisplayMode", "single"},   {"RecordingEngine", "sc"},
                     {"RecordingTarget", "main"}, {"WebCaptureNetworkEnabled", false},
                     {"WebRecordingNetworkEnabled", false}, {"QuilloraUITheme", "modern"}};
  for (auto it = changes.cbegin(); it != changes.cend(); ++it) stored.insert(it.key(), it.value());
  return stored;
}

QStringList diagramLabels(const QWidget* root) {
  QStringList texts;
  for (const QLabel* label : root->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

QString stepDetail(const QWidget* diagram, const QString& stepId) {
  QWidget* card = FeatureGuideAnchor::find(const_cast<QWidget*>(diagram), stepId);
  if (!card) return {};
  auto* detail = card->findChild<QLabel*>("featureNavigationStepDetail");
  return detail ? detail->text() : QString();
}

QStringList anchorsIn(const QWidget* root) {
  QStringList anchors;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    const QString id = FeatureGuideAnchor::anchorId(w);
    if (!id.isEmpty() && w->isVisibleTo(const_cast<QWidget*>(root))) anchors << id;
  }
  return anchors;
}

// The diagram in a scroll area with the guide windows' coordinator, opened on `anchor`; the
// widget the coordinator outlines, or none.
struct FocusedDiagram {
  QScrollArea area;
  FeatureGuideScrollCoordinator* coordinator;
  explicit FocusedDiagram(QWidget* diagram) {
    area.setWidgetResizable(true);
    area.setWidget(diagram);
    area.resize(760, 600);
    coordinator = new FeatureGuideScrollCoordinator(&area);
  }
  QWidget* outline(const QString& anchor) {
    area.show();
    coordinator->setFocus(FeatureGuideFocus{anchor, std::nullopt}, coordinator->focusGeneration() + 1);
    FeatureGuideHighlightOverlay* overlay = coordinator->highlightOverlay();
    return overlay ? overlay->parentWidget() : nullptr;
  }
};

QStringList recordingButtons(const QWidget* diagram) {
  QStringList labels;
  auto* row = diagram->findChild<QWidget*>("featureNavigationRecordingButtons");
  for (QAbstractButton* button : row->findChildren<QAbstractButton*>()) labels << button->text();
  return labels;
}

}  // namespace

class NavigationDiagramsTest : public QObject {
  Q_OBJECT

 private slots:
  void appBehaviorFollowsTheOpenSettingsShortcut() {
    CatalogRig rig(diagramSettings());
    rig.hotkeys->removeHotkey("show_settings");
    auto* diagram = new FeatureNavigationAppBehaviorDiagram(*rig.settings, rig.hotkeys.get(), SystemColors::orange());
    FocusedDiagram focused(diagram);
    QCOMPARE(stepDetail(diagram, "settings"),
             QStringLiteral("Choose Settings, or press , if you assigned the Open Settings shortcut."));
    rig.hotkeys->assignHotkey("show_settings", HotkeyConfig{"comma", {"control", "alt"}, "show_settings", "Open Settings"});
    const QString shortcut = rig.hotkeys->shortcutDisplayString("show_settings");
    QVERIFY(!shortcut.isEmpty());
    QTRY_COMPARE(stepDetail(diagram, "settings"),
                 "Choose Settings, or press " + shortcut + ", if you assigned the Open Settings shortcut.");
    QCOMPARE(stepDetail(diagram, "menuBar"), QStringLiteral("Click the Quillora icon in the system tray."));
    // The Quit Protection focus outlines the whole panel.
    QWidget* outlined = focused.outline("quitProtection");
    QVERIFY(outlined);
    QVERIFY(outlined->objectName().startsWith("featureNavigationPanel.Quit Protection card"));
    QCOMPARE(focused.outline("magnifier")->objectName(), QStringLiteral("featureNavigationEntry.magnifier"));
    // An anchor the diagram lacks draws nothing.
    QVERIFY(!focused.outline("noSuchAnchor"));
    // Three steps: two connectors.
    QCOMPARE(diagram->findChildren<QWidget*>("featureNavigationConnector").size(), 2);
  }

  void appBehaviorToolEntriesFollowTheCapabilities() {
    CatalogRig rig(diagramSettings());
    const auto anchors = [&](std::function<bool(ToolkitHostCapability)> supported) {
      FeatureNavigationAppBehaviorDiagram diagram(*rig.settings, nullptr, SystemColors::orange(), supported);
      QStringList ids;
      for (QString id : anchorsIn(diagram.findChild<QWidget*>("featureNavigationToolEntries"))) ids << id;
      return ids;
    };
    QCOMPARE(anchors({}), (QStringList{"magnifier", "textToSpeech", "mediaStudio"}));
    QCOMPARE(anchors([](ToolkitHostCapability c) { return c == ToolkitHostCapability::screenReaderHostUI; }),
             (QStringList{"textToSpeech", "mediaStudio"}));
  }

  void appearanceListsWhatTheSettingsOffer_data() {
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("modern, no browser")
        << QVariantMap{}
        << "Select the Appearance tab for interface theme, boolean controls, color vision, tray icon, window highlight, "
           "settings window."
        << QStringList{"inAppBrowserTheme"};
    QTest::newRow("essential, web capture on")
        << QVariantMap{{"QuilloraUITheme", "essential"}, {"WebCaptureNetworkEnabled", true}}
        << "Select the Appearance tab for interface theme, boolean controls, in-app browser theme, settings window."
        << QStringList{"colorVision", "menuBarIcon", "windowHighlight"};
    QTest::newRow("high contrast, web recording on")
        << QVariantMap{{"QuilloraUITheme", "highContrast"}, {"WebRecordingNetworkEnabled", true}}
        << "Select the Appearance tab for interface theme, boolean controls, in-app browser theme, tray icon, window "
           "highlight, settings window."
        << QStringList{"colorVision"};
  }
  void appearanceListsWhatTheSettingsOffer() {
    QFETCH(QVariantMap, changes);
    QFETCH(QString, step);
    QFETCH(QStringList, absent);
    CatalogRig rig(diagramSettings(changes));
    FeatureNavigationAppearanceDiagram diagram(*rig.settings, rig.hotkeys.get(), SystemColors::blue());
    QCOMPARE(stepDetail(&diagram, "appearanceTab"), step);
    const QStringList anchors = anchorsIn(&diagram);
    for (const QString& gone : absent) QVERIFY2(!anchors.contains(gone), qPrintable(gone));
    QVERIFY(anchors.contains("interfaceTheme"));
    QVERIFY(anchors.contains("openingSettingsWindow"));
  }

  void appearanceFollowsAThemeSwitchInOneRebuild() {
    CatalogRig rig(diagramSettings({{"WebCaptureNetworkEnabled", true}}));
    FeatureNavigationAppearanceDiagram diagram(*rig.settings, rig.hotkeys.get(), SystemColors::blue());
    const int before = diagram.buildCount();
    rig.settings->setUiTheme(QuilloraUITheme::essential);
    QTRY_COMPARE(stepDetail(&diagram, "appearanceTab"),
                 QStringLiteral("Select the Appearance tab for interface theme, boolean controls, in-app browser theme, "
                                "settings window."));
    QVERIFY(!anchorsIn(&diagram).contains("colorVision"));
    QVERIFY(!anchorsIn(&diagram).contains("menuBarIcon"));
    QCOMPARE(diagram.buildCount(), before + 1);
  }

  void recordingMapButtonsFollowEngineAndTarget_data() {
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("cameracore") << QVariantMap{{"RecordingEngine", "cameracore"}}
                                << QStringList{"Engine Comparison", "Display & Quality"};
    QTest::newRow("appcore") << QVariantMap{{"RecordingEngine", "appcore"}}
                             << QStringList{"Quick Setup", "Engine Comparison", "Display & Quality"};
    QTest::newRow("sc, multi, all")
        << QVariantMap{{"DisplayMode", "multi"}, {"RecordingTarget", "all"}, {"LastMobilityCoreRecordingTarget", "all"}}
        << QStringList{"Quick Setup", "Engine Comparison", "Display & Quality", "All Displays Audio"};
  }
  void recordingMapButtonsFollowEngineAndTarget() {
    QFETCH(QVariantMap, changes);
    QFETCH(QStringList, buttons);
    CatalogRig rig(diagramSettings(changes));
    FeatureNavigationRecordingDepthGuide map(*rig.settings, {Qt::cyan, Qt::red, Qt::green, Qt::yellow});
    QCOMPARE(recordingButtons(&map), buttons);
    // Six nodes, five connectors.
    QCOMPARE(map.findChildren<QWidget*>("featureNavigationConnector").size(), 5);
  }

  void recordingTargetTextFollowsWebRecording() {
    CatalogRig rig(diagramSettings());
    FeatureNavigationRecordingDepthGuide map(*rig.settings, {Qt::cyan, Qt::red, Qt::green, Qt::yellow});
    QVERIFY(!diagramLabels(&map).join('\n').contains("or Web Recording."));
    rig.settings->setWebRecordingNetworkEnabled(true);
    QTRY_VERIFY(diagramLabels(&map).join('\n').contains("Multiple Regions, or Web Recording."));
  }

  void builtInToolsAddCameraCoreAutoStart() {
    CatalogRig sc(diagramSettings());
    FeatureNavigationBuriedToolsDiagram plain(*sc.settings, sc.hotkeys.get(), SystemColors::teal());
    QVERIFY(!anchorsIn(&plain).contains("cameracoreAutostart"));
    CatalogRig camera(diagramSettings({{"RecordingEngine", "cameracore"}}));
    camera.hotkeys->removeHotkey("show_quillora_tools_launcher");
    FeatureNavigationBuriedToolsDiagram withCamera(*camera.settings, camera.hotkeys.get(), SystemColors::teal());
    QVERIFY(diagramLabels(&withCamera).contains("CameraCore auto-start"));
    QVERIFY(diagramLabels(&withCamera).contains(
        "Open Quillora Tools ()—always works, even when the hub is hidden from the system tray and floating toolkit."));
  }

  void settingsSectionsFocusOutlinesOneRow() {
    CatalogRig rig(diagramSettings());
    rig.hotkeys->removeHotkey("show_settings");
    rig.hotkeys->removeHotkey("show_settings_popout_launcher");
    auto* diagram = new FeatureNavigationSettingsSectionsDiagram(*rig.settings, rig.hotkeys.get(), SystemColors::teal(),
                                                                 SystemColors::blue());
    FocusedDiagram focused(diagram);
    QVERIFY(stepDetail(diagram, "configureMenu").endsWith("On-Screen Toolkit.  and  work even in Neither mode."));
    QCOMPARE(focused.outline("hubKeyboard")->objectName(), QStringLiteral("featureNavigationHubRow.hubKeyboard"));
    QCOMPARE(focused.outline("openSlice")->objectName(), QStringLiteral("featureNavigationStep.openSlice"));
    const QStringList expected{"intro",      "configureMenu",        "openHub",         "pickCategory",
                               "openSlice",  "hubMenuBar",           "hubToolkit",      "hubKeyboard",
                               "hubAppBehaviorButton", "hubFullSettings", "hubSlices"};
    QCOMPARE(anchorsIn(diagram), expected);
  }

  void theSymbolsTheGuideNamesAreFound() {
    for (const char* name : {"sparkles", "shippingbox", "list.bullet.rectangle", "magnifyingglass.circle", "menubar.rectangle",
                             "map", "lock.shield.fill", "film.stack", "speaker.wave.2.circle", "square.grid.2x2", "cpu",
                             "play.circle", "display.trianglebadge.exclamationmark", "keyboard", "rectangle.split.3x1",
                             "macwindow.badge.plus", "person.circle.fill", "hammer.fill", "waveform", "eye.slash",
                             "chevron.right", "chevron.down"}) {
      QVERIFY2(ThemeSymbol::exists(QString::fromLatin1(name)), name);
      QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      QVERIFY2(ThemeSymbol::paint(painter, QRectF(0, 0, 16, 16), QString::fromLatin1(name), 16, Qt::black), name);
      painter.end();
      bool drawn = false;
      for (int y = 0; y < 16 && !drawn; ++y)
        for (int x = 0; x < 16 && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
      QVERIFY2(drawn, name);
    }
  }

  void privacyAndCreditsKeepsItsFourRowsUnderEveryTheme() {
    CatalogRig rig(diagramSettings());
    for (QuilloraUITheme theme : {QuilloraUITheme::modern, QuilloraUITheme::essential, QuilloraUITheme::highContrast}) {
      QWidget window;
      auto* layout = new QVBoxLayout(&window);
      auto* content = new AboutPrivacyAndCreditsContent;
      layout->addWidget(content);
      ThemedRoot::install(&window, *rig.settings)->applyUITheme(theme);
      QStringList titles;
      for (QWidget* row : content->findChildren<QWidget*>("privacyAndCreditsRow")) titles << row->accessibleName();
      QCOMPARE(titles, (QStringList{"Privacy", "The Quillora team", "Qt Widgets & Qt WebEngine", "Per-App Audio"}));
      const QString all = diagramLabels(content).join('\n');
      for (const char* word : {"Mac", "Apple", "macOS"}) QVERIFY2(!all.contains(word), word);
      QVERIFY(all.contains("Quillora is a native Linux application built with Qt Widgets and Qt WebEngine."));
      // Updates and live chat do reach the network: the privacy text says so rather than deny it.
      QVERIFY(!all.contains("cannot access the internet"));
      QVERIFY(all.contains("check for and download updates"));
    }
  }
};

QUILLORA_TEST_MAIN(NavigationDiagramsTest)
#include "test_navigation_diagrams.moc"
