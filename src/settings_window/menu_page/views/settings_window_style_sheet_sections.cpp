#include "settings/store/app_settings.h"
#include "settings_window/cards/parked_card_pop_in_setting.h"
#include "ui/controls/views/quit_protection_overlay_settings_section.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/settings_window_menu_rows.h"
#include "settings_window/menu_page/views/settings_window_style_sheet_view.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/option_group_keys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Sections 6 to 12 of the page: the on-screen toolkit, the Multi-Region session panel, what
// appears in recordings, the quit-protection overlay, parked cards, settings windows and tips.

namespace style_sheet_sections_detail {
SettingsWindowStyleSheetView::OverlaySizeSectionFactory& overlaySizeSectionFactory();
}

QWidget* SettingsWindowStyleSheetView::buildToolkitSection() {
  QVBoxLayout* layout = nullptr;
  const QString anchor = QStringLiteral("floatingToolkit");
  QWidget* s = beginSection(anchor, layout);
  addHeading(layout, anchor, QStringLiteral("On-Screen Toolkit"),
             QStringLiteral("A movable toolbar for screenshots and recording. Drag it anywhere; Quillora remembers its "
                            "position and snaps it to screen edges."));
  AppSettings* settings = &m_settings;
  addOffOnRow(layout, QStringLiteral("Show On-Screen Toolkit"),
              QStringLiteral("Display a floating toolbar for screenshots and recording. Use this when the system tray "
                             "icon or keyboard shortcuts are hard to reach."),
              [settings] { return settings->showFloatingToolkit(); },
              [settings](bool v) { settings->setShowFloatingToolkit(v); });

  m_toolkitDetail = new QWidget;
  m_toolkitDetail->setObjectName(QStringLiteral("floatingToolkitDetailGroup"));
  auto* detail = new QVBoxLayout(m_toolkitDetail);
  detail->setContentsMargins(0, 0, 0, 0);
  detail->setSpacing(20);
  detail->addWidget(new SettingsWindowMenuGroupLabel(QStringLiteral("Appearance")));
  m_toolkitOpacity = makePercentSlider(
      QStringLiteral("Toolbar opacity"), [settings] { return settings->floatingToolkitOpacity(); },
      [settings](double v) { settings->setFloatingToolkitOpacity(v); });
  detail->addWidget(m_toolkitOpacity.control);

  auto* layoutControl = new QWidget;
  auto* layoutColumn = new QVBoxLayout(layoutControl);
  layoutColumn->setContentsMargins(28, 0, 28, 0);
  layoutColumn->setSpacing(8);
  layoutColumn->addWidget(makeSettingsWindowMenuControlLabel(QStringLiteral("Toolbar layout"), layoutControl));
  auto* choices = new QHBoxLayout;
  choices->setSpacing(10);
  const QList<QPair<bool, QString>> modes{{false, QStringLiteral("Always show full toolbar")},
                                          {true, QStringLiteral("Allow collapse to button")}};
  for (const auto& [mode, text] : modes) {
    auto* button = makeSettingsWindowMenuChoiceButton(text, accent(), layoutControl);
    button->setAccessibleName(text + QStringLiteral(" toolkit style"));
    const bool value = mode;
    connect(button, &QAbstractButton::clicked, this, [settings, value] {
      settings->setFloatingToolkitCollapsibleModeEnabled(value);
    });
    choices->addWidget(button, 1);
    m_layoutButtons << button;
  }
  OptionGroupKeys::formGroup(m_layoutButtons);
  layoutColumn->addLayout(choices);
  detail->addWidget(layoutControl);
  SettingsText* layoutCaption = addCaption(detail, QStringLiteral("floatingToolkit"));

  detail->addWidget(new SettingsWindowMenuGroupLabel(QStringLiteral("Toolbar buttons")));
  SettingsWindowMenuOffOnRow* pickerRow = addOffOnRow(
      detail, QStringLiteral("Show Settings picker on toolbar"), QString(),
      [settings] { return settings->showSettingsPopoutLauncherInFloatingToolkit(); },
      [settings](bool v) { settings->setShowSettingsPopoutLauncherInFloatingToolkit(v); });
  addOffOnRow(detail, QStringLiteral("Show Appearance on toolbar"), QStringLiteral("Opens the Appearance tab."),
              [settings] { return settings->showFloatingToolkitAppearanceButton(); },
              [settings](bool v) { settings->setShowFloatingToolkitAppearanceButton(v); });
  addOffOnRow(detail, QStringLiteral("Show Save Location on toolbar"), QStringLiteral("Opens the Save Location tab."),
              [settings] { return settings->showFloatingToolkitSaveLocationButton(); },
              [settings](bool v) { settings->setShowFloatingToolkitSaveLocationButton(v); });
  SettingsWindowMenuOffOnRow* archiveRow = addOffOnRow(
      detail, QStringLiteral("Show Archive on toolbar"), QString(),
      [settings] { return settings->showFloatingToolkitArchiverButton(); },
      [settings](bool v) { settings->setShowFloatingToolkitArchiverButton(v); });
  layout->addWidget(m_toolkitDetail);

  QWidget* group = m_toolkitDetail;
  const QList<SelectableOptionButton*> layoutButtons = m_layoutButtons;
  m_refreshers.push_back([this, group, layoutButtons, layoutCaption, pickerRow, archiveRow, settings] {
    group->setVisible(settings->showFloatingToolkit());
    const bool collapsible = settings->floatingToolkitCollapsibleModeEnabled();
    layoutButtons[0]->setSelected(!collapsible);
    layoutButtons[1]->setSelected(collapsible);
    layoutCaption->setText(collapsible ? QStringLiteral("Collapse the toolbar to a small on-screen button for less "
                                                        "clutter. Separate from turning the toolbar off entirely.")
                                       : QStringLiteral("The toolbar stays fully expanded whenever it is shown."));
    pickerRow->setBlurb(QStringLiteral("Adds a button that opens the settings card picker (same as ") +
                        shortcut(QStringLiteral("show_settings_popout_launcher")) + QStringLiteral(")."));
    archiveRow->setBlurb(QStringLiteral("Opens Media Studio in Archive mode to create or extract archives (same as "
                                        "Archive inside Media Studio or ") +
                         shortcut(QStringLiteral("show_archiver")) + QStringLiteral(")."));
  });
  return s;
}

QWidget* SettingsWindowStyleSheetView::buildMultiRegionSection() {
  QVBoxLayout* layout = nullptr;
  const QString anchor = QStringLiteral("multiRegionSessionPanel");
  QWidget* s = beginSection(anchor, layout);
  addHeading(layout, anchor, QStringLiteral("Multi-Region session panel"),
             QStringLiteral("A floating region counter and list during multi-area selection. Separate from the "
                            "On-Screen Toolkit. Turning it off hides the panel; drag-to-select still works."));
  AppSettings* settings = &m_settings;
  addOffOnRow(layout, QStringLiteral("Show Multi-Region session panel"),
              QStringLiteral("Shows the floating region counter and list while selecting multiple areas for recording. "
                             "When off, drag-to-select still works but the panel is hidden."),
              [settings] { return settings->showMultiRegionSessionPanel(); },
              [settings](bool v) { settings->setShowMultiRegionSessionPanel(v); });
  return s;
}

QWidget* SettingsWindowStyleSheetView::buildCapturePresentationSection() {
  QVBoxLayout* layout = nullptr;
  const QString anchor = QStringLiteral("capturePresentation");
  QWidget* s = beginSection(anchor, layout);
  addHeading(layout, anchor, QStringLiteral("What Appears in Recordings"),
             QStringLiteral("Choose what shows in your screen recordings and whether Quillora's session bar stays "
                            "visible while you record."));
  AppSettings* settings = &m_settings;
  addOffOnRow(layout, QStringLiteral("Exclude Desktop Wallpaper"),
              QStringLiteral("Hide desktop wallpaper in screen recordings (background will be black)"),
              [settings] { return settings->excludeWallpaperFromRecording(); },
              [settings](bool v) { settings->setExcludeWallpaperFromRecording(v); });
  addOffOnRow(layout, QStringLiteral("Hide Taskbar"), QStringLiteral("Hide the taskbar from screen recordings"),
              [settings] { return settings->excludeDockFromRecording(); },
              [settings](bool v) { settings->setExcludeDockFromRecording(v); });
  addOffOnRow(layout, QStringLiteral("Hide Top Panel"), QStringLiteral("Hide the top panel from screen recordings"),
              [settings] { return settings->excludeMenuBarFromRecording(); },
              [settings](bool v) { settings->setExcludeMenuBarFromRecording(v); });

  m_sessionBarGroup = new QWidget;
  m_sessionBarGroup->setObjectName(QStringLiteral("sessionBarGroup"));
  auto* group = new QVBoxLayout(m_sessionBarGroup);
  group->setContentsMargins(0, 0, 0, 0);
  group->setSpacing(20);
  group->addWidget(new SettingsWindowMenuGroupLabel(QStringLiteral("Session bar")));
  addOffOnRow(group, QStringLiteral("Hide session bar (full screen)"),
              QStringLiteral("Hides Quillora's session bar when recording a full screen or a chosen display. Does not "
                             "apply to window or area recordings."),
              [settings] { return settings->hideRecordingOverlay(); },
              [settings](bool v) { settings->setHideRecordingOverlay(v); });
  addOffOnRow(group, QStringLiteral("Hide session bar (window)"),
              QStringLiteral("Hides Quillora's session bar when recording a single or multiple windows. Area and region "
                             "recordings use the safety chip instead."),
              [settings] { return settings->hideRecordingOverlayWindowAndRegion(); },
              [settings](bool v) { settings->setHideRecordingOverlayWindowAndRegion(v); });
  if (const auto& factory = style_sheet_sections_detail::overlaySizeSectionFactory())
    if (QWidget* sizes = factory(m_settings)) group->addWidget(sizes);
  layout->addWidget(m_sessionBarGroup);
  QWidget* sessionBar = m_sessionBarGroup;
  m_refreshers.push_back([sessionBar, settings] {
    // Exactly "sc" or "appcore"; "cameracore" and anything else hide the group.
    const QString engine = settings->recordingEngine();
    sessionBar->setVisible(engine == QLatin1String("sc") || engine == QLatin1String("appcore"));
  });
  return s;
}

QWidget* SettingsWindowStyleSheetView::buildQuitProtectionSection() {
  QVBoxLayout* layout = nullptr;
  QWidget* s = beginSection(QStringLiteral("quitProtectionOverlay"), layout);
  auto* section = new QuitProtectionOverlaySettingsSection(m_settings, accent());
  layout->addWidget(section);
  m_rows << section->overlayRow();
  return s;
}

QWidget* SettingsWindowStyleSheetView::buildParkedCardSection() {
  QVBoxLayout* layout = nullptr;
  const QString anchor = QStringLiteral("hideSliceWindowOnPopIn");
  QWidget* s = beginSection(anchor, layout);
  addHeading(layout, anchor, QStringLiteral("Parked card pop-in"),
             QStringLiteral("When on, popping a parked settings card back in does not open its slice window."));
  AppSettings* settings = &m_settings;
  addOffOnRow(layout, QStringLiteral("Don't open the slice window on pop-in"), QString(),
              [settings] { return settings->hideSliceWindowWhenPoppingCardIn(); },
              [settings](bool v) { settings->setHideSliceWindowWhenPoppingCardIn(v); });
  SettingsWindowMenuOffOnRow* ask = addOffOnRow(
      layout, QStringLiteral("Ask before popping a card back in"),
      QStringLiteral("When on, Pop In for a single parked card asks for confirmation. Cancel leaves it parked."),
      [settings] { return settings->askBeforePoppingParkedCardIn(); },
      [settings](bool v) { setAskBeforePoppingParkedCardIn(*settings, v, QApplication::activeWindow()); });
  FeatureGuideAnchor::mark(ask, QStringLiteral("askBeforePoppingParkedCardIn"));
  SettingsWindowMenuOffOnRow* pinned = addOffOnRow(
      layout, QStringLiteral("Don't pop in while pinned"),
      QStringLiteral("When on, unpin the parked card before its own Pop In. Pop In from the parked list unpins first."),
      [settings] { return settings->dontPopInParkedCardWhilePinned(); },
      [settings](bool v) { settings->setDontPopInParkedCardWhilePinned(v); });
  FeatureGuideAnchor::mark(pinned, QStringLiteral("dontPopInParkedCardWhilePinned"));
  return s;
}

QWidget* SettingsWindowStyleSheetView::buildSettingsWindowsSection() {
  QVBoxLayout* layout = nullptr;
  const QString anchor = QStringLiteral("showSettingsWindowsManagerOnSettingsSections");
  QWidget* s = beginSection(anchor, layout);
  addHeading(layout, anchor, QStringLiteral("Settings Windows"),
             QStringLiteral("Lists open settings slices and related windows. Turn it on for Settings Sections, Quick "
                            "Actions, and the hotkey; optionally add a system tray row while that master switch is On."));
  AppSettings* settings = &m_settings;
  SettingsWindowMenuOffOnRow* master = addOffOnRow(
      layout, QStringLiteral("Settings Windows"),
      QStringLiteral("When On, Settings Windows is available from Settings Sections, Quick Actions, and its hotkey; "
                     "when Off, those three entrances are hidden or inactive. Show Settings Windows in the system tray "
                     "is a separate option that can add a Settings Windows\u2026 menu row."),
      [settings] { return settings->showSettingsWindowsManagerOnSettingsSections(); },
      [settings](bool v) { settings->setShowSettingsWindowsManagerOnSettingsSections(v); });
  FeatureGuideAnchor::mark(master, anchor);
  SettingsWindowMenuOffOnRow* tray = addOffOnRow(
      layout, QStringLiteral("Show Settings Windows in the system tray"),
      QStringLiteral("Adds a Settings Windows\u2026 row to the system tray menu. Independent of whether Settings, "
                     "Settings Sections, both, or neither appear in the menu. Requires Settings Windows On above; when "
                     "that is Off, this placement is unavailable and the menu row is omitted."),
      [settings] { return settings->showSettingsWindowsManagerInMenuBar(); },
      [settings](bool v) { settings->setShowSettingsWindowsManagerInMenuBar(v); });
  FeatureGuideAnchor::mark(tray, QStringLiteral("showSettingsWindowsManagerInMenuBar"));
  m_refreshers.push_back([tray, settings] {
    tray->setRowEnabled(settings->showSettingsWindowsManagerOnSettingsSections());
  });
  return s;
}

QWidget* SettingsWindowStyleSheetView::buildTipsSection() {
  QVBoxLayout* layout = nullptr;
  const QString anchor = QStringLiteral("hintsAndGuidance");
  QWidget* s = beginSection(anchor, layout);
  addHeading(layout, anchor, QStringLiteral("Tips and guidance"),
             QStringLiteral("Optional help text in Settings and the system tray."));
  AppSettings* settings = &m_settings;
  addOffOnRow(layout, QStringLiteral("Show tips in Settings"),
              QStringLiteral("Short explanations under screenshot, recording, and shortcut options."),
              [settings] { return settings->showInformationNotes(); },
              [settings](bool v) { settings->setShowInformationNotes(v); });
  addOffOnRow(layout, QStringLiteral("Show system tray tooltips"),
              QStringLiteral("Brief descriptions when you point at system tray menu items."),
              [settings] { return settings->showMenuTooltips(); },
              [settings](bool v) { settings->setShowMenuTooltips(v); });
  return s;
}
