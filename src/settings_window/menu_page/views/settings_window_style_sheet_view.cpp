#include "settings_window/menu_page/views/settings_window_style_sheet_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_menu_presentation.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/settings_sheet_opener_row.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/settings_window_menu_rows.h"
#include "settings_window/menu_page/settings_window_style_texts.h"
#include "settings_window/menu_page/views/settings_menu_appearance_picker_content.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/themed_slider.h"
#include "ui/theme/views/option_group_keys.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace style_sheet_detail {

std::optional<SettingsWindowStyleSheetView::Environment>& pageEnvironment() {
  static std::optional<SettingsWindowStyleSheetView::Environment> environment;
  return environment;
}

SettingsWindowStyleSheetView::OverlaySizeSectionFactory& overlaySizeFactory() {
  static SettingsWindowStyleSheetView::OverlaySizeSectionFactory factory;
  return factory;
}

// The line between two sections, padded 28 on either side.
class SectionDivider : public QWidget {
 public:
  explicit SectionDivider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsWindowMenuSectionDivider"));
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(28, 0, width() - 56, 1), ThemeSystemColors::separator(ThemeEnvironment::colorScheme(this)));
  }
};

QString percentText(double value) { return QString::number(int(value * 100 + 1e-9)) + QStringLiteral("%"); }

}  // namespace style_sheet_detail

namespace style_sheet_sections_detail {
SettingsWindowStyleSheetView::OverlaySizeSectionFactory& overlaySizeSectionFactory() {
  return style_sheet_detail::overlaySizeFactory();
}
}  // namespace style_sheet_sections_detail

using namespace style_sheet_detail;

SettingsWindowStyleSheetView::SettingsWindowStyleSheetView(AppSettings& appSettings, HotkeyManager& hotkeyManager,
                                                           QWidget* parent)
    : QWidget(parent), m_settings(appSettings), m_hotkeys(hotkeyManager) {
  setObjectName(QStringLiteral("settingsWindowStyleSheetView"));
  FeatureGuideAnchor::mark(this, QStringLiteral("intro"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 24);
  page->setSpacing(20);
  const QList<QWidget*> built{buildFrameSection(),           buildTabBarSection(),         buildBooleanControlsSection(),
                              buildMenuSection(),            buildOpeningSection(),        buildToolkitSection(),
                              buildMultiRegionSection(),     buildCapturePresentationSection(),
                              buildQuitProtectionSection(),  buildParkedCardSection(),     buildSettingsWindowsSection(),
                              buildTipsSection()};
  for (QWidget* s : built) {
    if (!m_sections.isEmpty()) page->addWidget(new SectionDivider(this));
    page->addWidget(s);
    m_sections << s;
  }
  connect(&m_settings, &AppSettings::settingChanged, this, &SettingsWindowStyleSheetView::refresh);
  connect(&m_hotkeys, &HotkeyManager::hotkeysChanged, this, &SettingsWindowStyleSheetView::refresh);
  refresh();
}

SettingsWindowStyleSheetView::~SettingsWindowStyleSheetView() = default;

void SettingsWindowStyleSheetView::setEnvironment(std::optional<Environment> environment) {
  pageEnvironment() = environment;
}

QWidget* SettingsWindowStyleSheetView::makeGuideContent() {
  const auto& env = pageEnvironment();
  AppSettings& settings = env && env->settings ? *env->settings : AppSettings::shared();
  HotkeyManager& hotkeys = env && env->hotkeys ? *env->hotkeys : HotkeyManager::shared();
  return new SettingsWindowStyleSheetView(settings, hotkeys);
}

void SettingsWindowStyleSheetView::setOverlaySizeSectionFactory(OverlaySizeSectionFactory factory) {
  overlaySizeFactory() = std::move(factory);
}

QWidget* SettingsWindowStyleSheetView::section(const QString& anchorId) const {
  for (QWidget* s : m_sections)
    if (FeatureGuideAnchor::anchorId(s) == anchorId) return s;
  return nullptr;
}

SettingsWindowMenuOffOnRow* SettingsWindowStyleSheetView::offOnRow(const QString& title) const {
  for (SettingsWindowMenuOffOnRow* row : m_rows)
    if (row->titleText()->text() == title) return row;
  return nullptr;
}

QColor SettingsWindowStyleSheetView::accent() const {
  return ThemeEnvironment::context(this).d.colors.accent;
}

QString SettingsWindowStyleSheetView::shortcut(const QString& action) const {
  return SettingsMenuPresentationRules::shortcutOrNotAssigned(m_hotkeys.shortcutDisplayString(action));
}

void SettingsWindowStyleSheetView::refresh() {
  if (m_refreshing) return;
  m_refreshing = true;
  for (const auto& refresher : m_refreshers) refresher();
  m_refreshing = false;
}

QWidget* SettingsWindowStyleSheetView::beginSection(const QString& anchorId, QVBoxLayout*& layout) {
  auto* s = new QWidget(this);
  s->setObjectName(QStringLiteral("settingsWindowMenuSection"));
  FeatureGuideAnchor::mark(s, anchorId);
  layout = new QVBoxLayout(s);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  return s;
}

SettingsWindowMenuSectionHeading* SettingsWindowStyleSheetView::addHeading(QVBoxLayout* layout, const QString& anchorId,
                                                                           const QString& title,
                                                                           const QString& helpText, int topPadding) {
  auto* heading = new SettingsWindowMenuSectionHeading(title, helpText, accent(), topPadding);
  layout->addWidget(heading);
  m_headings.insert(anchorId, heading);
  return heading;
}

SettingsWindowMenuOffOnRow* SettingsWindowStyleSheetView::addOffOnRow(QVBoxLayout* layout, const QString& title,
                                                                      const QString& blurb, std::function<bool()> get,
                                                                      std::function<void(bool)> set) {
  auto* row = new SettingsWindowMenuOffOnRow(title, blurb, BoolBinding{std::move(get), std::move(set)}, accent());
  layout->addWidget(row);
  m_rows << row;
  m_refreshers.push_back([row] { row->reload(); });
  return row;
}

void SettingsWindowStyleSheetView::addChoiceRow(QVBoxLayout* layout, const QString& anchorId,
                                                const QList<SettingsWindowStyleChoice>& choices,
                                                const QString& accessibilitySuffix, std::function<QString()> get,
                                                std::function<void(const QString&)> set) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(28, 0, 28, 0);
  row->setSpacing(10);
  QList<SelectableOptionButton*> buttons;
  for (const SettingsWindowStyleChoice& choice : choices) {
    auto* button = makeSettingsWindowMenuChoiceButton(choice.buttonText, accent(), holder);
    button->setAccessibleName(choice.buttonText + accessibilitySuffix);
    button->setToolTip(choice.buttonText);
    const QString value = choice.value;
    connect(button, &QAbstractButton::clicked, this, [set, value] { set(value); });
    row->addWidget(button, 1);
    buttons << button;
  }
  OptionGroupKeys::formGroup(buttons);
  layout->addWidget(holder);
  m_choices.insert(anchorId, buttons);
  m_refreshers.push_back([buttons, choices, get] {
    const QString current = get();
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->setSelected(choices[i].value == current);
  });
}

SettingsText* SettingsWindowStyleSheetView::addCaption(QVBoxLayout* layout, const QString& anchorId) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(28, 0, 28, 0);
  auto* text = new SettingsText(QString(), SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary, holder);
  row->addWidget(text);
  layout->addWidget(holder);
  m_captions.insert(anchorId, text);
  return text;
}

SettingsWindowStyleSheetView::PercentSlider SettingsWindowStyleSheetView::makePercentSlider(
    const QString& label, std::function<double()> get, std::function<void(double)> set) {
  PercentSlider result;
  result.control = new QWidget;
  auto* column = new QVBoxLayout(result.control);
  column->setContentsMargins(28, 0, 28, 0);
  column->setSpacing(8);
  column->addWidget(makeSettingsWindowMenuControlLabel(label, result.control));
  auto* line = new QHBoxLayout;
  line->addWidget(new SettingsText(QStringLiteral("25%"), SettingsTextStyle::caption, QFont::Normal,
                                   SettingsText::Tone::secondary, result.control));
  // The sliders take the desktop's accent, not the theme's.
  result.slider = new ThemedSlider(DoubleBinding{get, set}, 0.25, 1.0, 0.05,
                                   palette().color(QPalette::Highlight), {}, result.control);
  line->addWidget(result.slider, 1);
  result.value = new SettingsText(QString(), SettingsTextStyle::caption, QFont::Bold, SettingsText::Tone::primary,
                                  result.control);
  result.value->setWordWrap(false);
  result.value->setFixedWidth(40);
  line->addWidget(result.value);
  column->addLayout(line);
  const PercentSlider made = result;
  m_refreshers.push_back([made, get] {
    made.value->setText(percentText(get()));
    made.slider->reload();
  });
  return result;
}

// --- sections 1 to 5 ----------------------------------------------------------------------------

QWidget* SettingsWindowStyleSheetView::buildFrameSection() {
  QVBoxLayout* layout = nullptr;
  const QString anchor = QStringLiteral("windowFrame");
  QWidget* s = beginSection(anchor, layout);
  addHeading(layout, anchor, QStringLiteral("Settings window frame"),
             QStringLiteral("Inset frame, padding, and shadows around tab content. Independent of title bar style and "
                            "Interface Theme."),
             16);
  AppSettings* settings = &m_settings;
  addChoiceRow(layout, anchor, SettingsWindowStyleTexts::frameStyles(), QStringLiteral(" settings window frame"),
               [settings] { return caseName(settings->settingsWindowStyleCase()); },
               [settings](const QString& v) { settings->setSettingsWindowStyle(v); });
  SettingsText* caption = addCaption(layout, anchor);
  m_refreshers.push_back([caption, settings] {
    caption->setText(SettingsWindowStyleTexts::captionOf(SettingsWindowStyleTexts::frameStyles(),
                                                         caseName(settings->settingsWindowStyleCase())));
  });
  return s;
}

QWidget* SettingsWindowStyleSheetView::buildTabBarSection() {
  QVBoxLayout* layout = nullptr;
  const QString anchor = QStringLiteral("tabBarStyle");
  QWidget* s = beginSection(anchor, layout);
  addHeading(layout, anchor, QStringLiteral("Title bar and tabs"),
             QStringLiteral("Window top chrome and how settings tabs are shown. Combine freely with frame style above. "
                            "Updates apply immediately. No app restart required."));
  AppSettings* settings = &m_settings;
  addChoiceRow(layout, anchor, SettingsWindowStyleTexts::tabBarStyles(), QStringLiteral(" title bar and tabs"),
               [settings] { return caseName(settings->settingsWindowTabBarStyleCase()); },
               [settings](const QString& v) { settings->setSettingsWindowTabBarStyle(v); });
  SettingsText* caption = addCaption(layout, anchor);
  m_glassOpacity = makePercentSlider(
      QStringLiteral("Glass tab bar opacity"), [settings] { return settings->settingsWindowGlassyTabBarOpacity(); },
      [settings](double v) { settings->setSettingsWindowGlassyTabBarOpacity(v); });
  layout->addWidget(m_glassOpacity.control);
  QWidget* glass = m_glassOpacity.control;
  m_refreshers.push_back([caption, glass, settings] {
    const QString style = caseName(settings->settingsWindowTabBarStyleCase());
    caption->setText(SettingsWindowStyleTexts::captionOf(SettingsWindowStyleTexts::tabBarStyles(), style));
    glass->setVisible(style == QLatin1String("glassy"));
  });
  return s;
}

QWidget* SettingsWindowStyleSheetView::buildBooleanControlsSection() {
  QVBoxLayout* layout = nullptr;
  const QString anchor = QStringLiteral("booleanControls");
  QWidget* s = beginSection(anchor, layout);
  addHeading(layout, anchor, QStringLiteral("Boolean controls"),
             QStringLiteral("How Off/On settings draw: the themed switch, or a pair of circular Off/On buttons. "
                            "Independent of Interface Theme."));
  AppSettings* settings = &m_settings;
  addChoiceRow(layout, anchor, SettingsWindowStyleTexts::booleanControlStyles(), QString(),
               [settings] { return caseName(settings->booleanControlStyleCase()); },
               [settings](const QString& v) { settings->setBooleanControlStyle(v); });
  SettingsText* caption = addCaption(layout, anchor);
  m_refreshers.push_back([caption, settings] {
    caption->setText(SettingsWindowStyleTexts::captionOf(SettingsWindowStyleTexts::booleanControlStyles(),
                                                         caseName(settings->booleanControlStyleCase())));
  });
  return s;
}

QWidget* SettingsWindowStyleSheetView::buildMenuSection() {
  QVBoxLayout* layout = nullptr;
  const QString anchor = QStringLiteral("dropdownStyle");
  QWidget* s = beginSection(anchor, layout);
  SettingsWindowMenuSectionHeading* heading =
      addHeading(layout, anchor, QStringLiteral("Settings in the system tray"), QString());
  AppSettings* settings = &m_settings;
  m_menuPicker = new SettingsMenuAppearancePickerContent(
      {[settings] { return settings->settingsMenuPresentationCase(); },
       [settings](SettingsMenuPresentation p) { settings->setSettingsMenuPresentation(p); }},
      accent(), false, m_hotkeys);
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(28, 0, 28, 0);
  row->addWidget(m_menuPicker);
  layout->addWidget(holder);
  SettingsText* caption = addCaption(layout, anchor);
  SettingsMenuAppearancePickerContent* picker = m_menuPicker;
  m_refreshers.push_back([this, heading, caption, picker, settings] {
    const QString settingsKeys = shortcut(QStringLiteral("show_settings"));
    const QString launcherKeys = shortcut(QStringLiteral("show_settings_popout_launcher"));
    heading->setHelpText(QStringLiteral("Choose which Settings and Settings Sections\u2026 rows appear in the system "
                                        "tray menu. ") +
                         settingsKeys + QStringLiteral(" and ") + launcherKeys + QStringLiteral(" still work in Neither mode."));
    caption->setText(SettingsMenuPresentationRules::description(settings->settingsMenuPresentationCase(), settingsKeys,
                                                                launcherKeys));
    picker->reload();
  });
  return s;
}

QWidget* SettingsWindowStyleSheetView::buildOpeningSection() {
  QVBoxLayout* layout = nullptr;
  const QString anchor = QStringLiteral("openingSettingsWindow");
  QWidget* s = beginSection(anchor, layout);
  addHeading(layout, anchor, QStringLiteral("Opening the Settings window"),
             QStringLiteral("Jump to Settings Sections and choose whether full Settings remembers its last tab."));
  HotkeyManager* hotkeys = &m_hotkeys;
  m_sectionsOpener = new SettingsSheetOpenerRow(
      QStringLiteral("Open Settings Sections\u2026"), QString(), QStringLiteral("list.bullet.rectangle"),
      colorblindAdjustedColor(SystemColors::purple()), [hotkeys] {
        // The launcher opens beside the page; the page stays open.
        if (const auto& show = hotkeys->actionTargets().showSettingsPopoutLauncher) show();
        else Log::line(QStringLiteral("⚠️ Settings Sections launcher not wired; nothing opened"));
      });
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(28, 0, 28, 0);
  row->addWidget(m_sectionsOpener);
  layout->addWidget(holder);
  SettingsSheetOpenerRow* opener = m_sectionsOpener;
  m_refreshers.push_back([this, opener] {
    opener->setSubtitle(QStringLiteral("Opens the launcher with every Settings tab and card you can jump to. Always "
                                       "available\u2014same as ") +
                        shortcut(QStringLiteral("show_settings_popout_launcher")) + QStringLiteral("."));
  });
  AppSettings* settings = &m_settings;
  addOffOnRow(layout, QStringLiteral("System tray \u2192 Settings remembers last tab"),
              QStringLiteral("Applies when you open full Settings from the system tray while Settings is fully closed. "
                             "ON: Returns to the last tab you used. Scroll position is not saved. OFF: Always opens on "
                             "Screenshots, unless a shortcut or Settings Sections entry sends you elsewhere."),
              [settings] { return settings->restoreLastSettingsTabOnOpen(); },
              [settings](bool v) { settings->setRestoreLastSettingsTabOnOpen(v); });
  return s;
}
