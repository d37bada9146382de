#include "platform/testing/test_registry.h"

#include "hotkeys/hotkey_manager.h"
#include "recording/manager/recording_manager.h"
#include "fixtures/magnifier_settings_rig.h"
#include "tools/magnifier/toolkit_magnifier_state.h"
#include "tools/magnifier/views/magnifier_controls_guide_content.h"
#include "tools/magnifier/views/toolkit_magnifier_settings_panel.h"
#include "tools/magnifier/views/toolkit_magnifier_style_controls_view.h"
#include "ui/theme/views/themed_slider.h"
#include "ui/theme/views/themed_toggle.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

namespace {

struct MagnifierPanelRig {
  MagnifierSettingsRig settingsRig;
  std::unique_ptr<ToolkitMagnifierState> state;
  std::unique_ptr<RecordingManager> recording;
  std::unique_ptr<HotkeyManager> hotkeys;
  int redraws = 0;

  MagnifierPanelRig() {
    AppSettings& settings = settingsRig.create();
    state = std::make_unique<ToolkitMagnifierState>(settings, settingsRig.scheduler);
    recording = std::make_unique<RecordingManager>(settingsRig.center);
    hotkeys = std::make_unique<HotkeyManager>(*settingsRig.defaults, settingsRig.center, settingsRig.scheduler, nullptr,
                                              *recording);
  }
  ToolkitMagnifierSettingsPanel* panel(bool showStatusText = false, bool showLensControls = true) {
    return new ToolkitMagnifierSettingsPanel(*state, *hotkeys, showStatusText, showLensControls, [this] { ++redraws; });
  }
};

QString panelText(QWidget* panel, const char* name) {
  auto* label = panel->findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

}  // namespace

class ToolkitMagnifierSettingsPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void valueTexts_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zoom 2.5") << "zoom" << 2.5 << "2.5x";
    QTest::newRow("zoom 2.25, tie to even") << "zoom" << 2.25 << "2.2x";
    QTest::newRow("zoom 1.75, tie to even") << "zoom" << 1.75 << "1.8x";
    QTest::newRow("zoom 2") << "zoom" << 2.0 << "2x";
    QTest::newRow("zoom 5") << "zoom" << 5.0 << "5x";
    QTest::newRow("size") << "size" << 224.0 << "224 pt";
    QTest::newRow("dim") << "dim" << 0.45 << "45%";
    QTest::newRow("edge hard") << "edge" << 0.0 << "Hard";
    QTest::newRow("edge 0.3") << "edge" << 0.3 << "30%";
  }
  void valueTexts() {
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(QString, expected);
    const QString text = kind == "zoom"   ? ToolkitMagnifierSettingsPanel::zoomText(value)
                         : kind == "size" ? ToolkitMagnifierSettingsPanel::sizeText(value)
                         : kind == "dim"  ? ToolkitMagnifierSettingsPanel::dimText(value)
                                          : ToolkitMagnifierSettingsPanel::edgeText(value);
    QCOMPARE(text, expected);
  }

  void aHiddenLensCannotBeFrozen() {
    MagnifierPanelRig rig;
    std::unique_ptr<ToolkitMagnifierSettingsPanel> panel(rig.panel());
    QCOMPARE(panelText(panel.get(), "lensTitle"), QStringLiteral("Lens hidden"));
    QCOMPARE(panelText(panel.get(), "lensDetail"),
             QStringLiteral("Use the toolkit, system tray, or a hotkey to show or hide the lens."));
    auto* lensButton = panel->findChild<QPushButton*>(QStringLiteral("lensButton"));
    QCOMPARE(lensButton->text(), QStringLiteral("Show Lens"));
    QCOMPARE(lensButton->property("symbol").toString(), QStringLiteral("eye"));
    auto* freezeRow = panel->findChild<QWidget*>(QStringLiteral("freezeRow"));
    QVERIFY(!freezeRow->isEnabled());
    QCOMPARE(static_cast<QGraphicsOpacityEffect*>(freezeRow->graphicsEffect())->opacity(), 0.55);
    QVERIFY(panelText(panel.get(), "zoomValue") == QStringLiteral("2.5x"));
    QCOMPARE(panelText(panel.get(), "sizeValue"), QStringLiteral("224 pt"));

    // Shown from the panel: the freeze row works, and freezing redraws the lens at once.
    lensButton->click();
    QVERIFY(rig.state->isEnabled());
    QCOMPARE(lensButton->text(), QStringLiteral("Hide Lens"));
    QCOMPARE(lensButton->property("symbol").toString(), QStringLiteral("eye.slash"));
    QVERIFY(freezeRow->isEnabled());
    QCOMPARE(panelText(panel.get(), "lensDetail"), QStringLiteral("Following cursor \u2014 lens tracks your pointer."));
    rig.state->sessionLensCenter = QPointF(200, 200);
    panel->findChild<ThemedToggle*>(QStringLiteral("freezeToggle"))->click();
    QVERIFY(rig.state->trackingMode().frozen);
    QCOMPARE(rig.redraws, 1);
    QCOMPARE(panelText(panel.get(), "lensDetail"), QStringLiteral("Frozen \u2014 lens stays put while the cursor moves."));
  }

  void theFreezeSubtitleNamesTheShortcut() {
    MagnifierPanelRig rig;
    std::unique_ptr<ToolkitMagnifierSettingsPanel> panel(rig.panel());
    auto* subtitle = panel->findChild<ThemedToggle*>(QStringLiteral("freezeToggle"))->parentWidget();
    QString text;
    for (QLabel* label : subtitle->findChildren<QLabel*>())
      if (label->text().startsWith(QLatin1String("Lock the lens"))) text = label->text();
    QVERIFY(text.endsWith(rig.hotkeys->shortcutDisplayString(QStringLiteral("magnifier_toggle_freeze")) + QLatin1Char('.')));
    HotkeyTable table = rig.hotkeys->hotkeys();
    HotkeyConfig cleared;
    cleared.action = QStringLiteral("magnifier_toggle_freeze");
    table.insert(cleared.action, cleared);
    rig.hotkeys->setHotkeys(table);
    for (QLabel* label : subtitle->findChildren<QLabel*>())
      if (label->text().startsWith(QLatin1String("Lock the lens"))) text = label->text();
    QVERIFY2(text.endsWith(QLatin1String("Use this toggle or not assigned.")), qPrintable(text));
  }

  void focusModeShowsItsSlidersAndTheZoomMovesInQuarters() {
    MagnifierPanelRig rig;
    std::unique_ptr<ToolkitMagnifierSettingsPanel> panel(rig.panel(true, false));
    panel->show();
    QVERIFY(panel->findChild<QWidget*>(QStringLiteral("statusText")));
    QVERIFY(!panel->findChild<QWidget*>(QStringLiteral("lensGroup")));
    auto* dim = panel->findChild<QWidget*>(QStringLiteral("dimBlock"));
    QVERIFY(!dim->isVisible());
    panel->findChild<ThemedToggle*>(QStringLiteral("focusToggle"))->click();
    QVERIFY(rig.state->focusModeEnabled());
    QVERIFY(dim->isVisible());
    QCOMPARE(rig.redraws, 0);  // the lens is hidden: nothing to redraw
    QCOMPARE(panelText(panel.get(), "dimValue"), QStringLiteral("45%"));
    QCOMPARE(panelText(panel.get(), "edgeValue"), QStringLiteral("Hard"));
    QCOMPARE(dim->accessibleName(), QStringLiteral("Dim Intensity, 45%"));

    // The zoom slider writes the live state in quarter steps; a change elsewhere moves it.
    auto* zoom = panel->findChild<ThemedSlider*>(QStringLiteral("zoomSlider"));
    QSlider* platform = zoom->platformSlider();
    QVERIFY(platform);
    for (int position : {platform->minimum() + 1, (platform->minimum() + platform->maximum()) / 3, platform->maximum()}) {
      platform->setValue(position);
      const double steps = (rig.state->zoomLevel() - 1.5) / 0.25;
      QVERIFY2(std::abs(steps - std::round(steps)) < 1e-9, qPrintable(QString::number(rig.state->zoomLevel())));
    }
    QCOMPARE(rig.state->zoomLevel(), 5.0);
    rig.state->setZoomLevel(2.25);
    QCOMPARE(panelText(panel.get(), "zoomValue"), QStringLiteral("2.2x"));
    QCOMPARE(panel->findChild<QWidget*>(QStringLiteral("zoomBlock"))->accessibleName(), QStringLiteral("Zoom Level, 2.2x"));
  }

  void theStylePickersFollowTheStateBothWays() {
    MagnifierPanelRig rig;
    ToolkitMagnifierStyleControlsView view(*rig.state, false, true);
    QCOMPARE(view.shapePicker()->segments(), QStringList({"Circle", "Rounded Rectangle", "Square"}));
    QCOMPARE(view.outlinePicker()->segments(), QStringList({"Orange", "Blue"}));
    QCOMPARE(view.shapePicker()->selectedIndex(), 0);
    rig.state->setShape(ToolkitMagnifierShape::square);
    QCOMPARE(view.shapePicker()->selectedIndex(), 2);
    view.outlinePicker()->findChildren<QAbstractButton*>().at(1)->click();
    QCOMPARE(rig.state->outlineColor(), ToolkitMagnifierOutlineColor::blue);
    QCOMPARE(view.outlinePicker()->selectedIndex(), 1);
  }

  void theGuideContentScrollsOnlyVertically() {
    MagnifierPanelRig rig;
    MagnifierControlsGuideContent content(rig.panel());
    content.resize(420, 300);
    content.show();
    QVERIFY(QTest::qWaitForWindowExposed(&content));
    QVERIFY(!content.panel()->findChild<QWidget*>(QStringLiteral("statusText")));
    QVERIFY(content.panel()->findChild<QWidget*>(QStringLiteral("lensGroup")));
    QCOMPARE(content.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(content.verticalScrollBar()->maximum() > 0);
    QCOMPARE(content.panel()->geometry().left(), 20);
  }
};

QUILLORA_TEST_MAIN(ToolkitMagnifierSettingsPanelTest)
#include "test_toolkit_magnifier_settings_panel.moc"
