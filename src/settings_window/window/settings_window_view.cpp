#include "settings_window/window/settings_window_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_notifications.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/window/settings_tab_titles.h"
#include "settings_window/window/settings_window_shell_modifiers.h"
#include "settings_window/window/views/settings_window_in_window_tab_strip.h"
#include "settings_window/window/views/settings_window_title_bar_tab_bars.h"
#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/themed_surfaces.h"
#include "ui/theme/views/themed_root.h"

#include <QIcon>
#include <QPalette>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The tab bar's focus is shown by the ring around it, and the current tab by its own look: the
// style's focus frame inside the current tab would only draw over the tab's edges.
class SettingsNativeTabBar final : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  void initStyleOption(QStyleOptionTab* option, int tabIndex) const override {
    QTabBar::initStyleOption(option, tabIndex);
    option->state &= ~QStyle::State_HasFocus;
  }
};

constexpr int kTabChangeAnnouncementDelayMs = 100;
constexpr int kStripTopPadding = 6;
constexpr int kCompactTopInset = 4;

SettingsWindowView::TabContentFactory& tabContentFactorySlot() {
  static SettingsWindowView::TabContentFactory factory;
  return factory;
}

// Until the tabs' own views are installed: an empty page named for its tab.
QWidget* emptySettingsPage(SettingsTab tab) {
  auto* page = new QWidget;
  page->setObjectName(settingsTabRawValue(tab));
  page->setAccessibleName(SettingsTabTitles::nativeTitle(tab));
  return page;
}

SettingsTab shownTab(SettingsTab tab) { return restorableTab(quint8(tab)); }

QIcon tabSymbolIcon(SettingsTab tab, const QColor& color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  ThemeSymbol::paint(p, QRectF(0, 0, 16, 16), SettingsTabTitles::symbol(tab), 14, color);
  p.end();
  return QIcon(pixmap);
}

QColor colorWithOpacity(QColor color, double opacity) {
  color.setAlphaF(float(color.alphaF() * opacity));
  return color;
}

}  // namespace

void SettingsWindowView::setTabContentFactory(TabContentFactory factory) { tabContentFactorySlot() = std::move(factory); }

SettingsWindowView::TabContentFactory SettingsWindowView::tabContentFactory() { return tabContentFactorySlot(); }

SettingsWindowView::SettingsWindowView(SettingsTab initialTab, AppSettings& settings, NotificationCenter& center,
                                       QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_center(center),
      m_scheduler(settings.scheduler()),
      m_observers(center),
      m_selectedTab(shownTab(initialTab)),
      m_presentedTab(shownTab(initialTab)),
      m_tabBarStyle(settings.settingsWindowTabBarStyleCase()) {
  setObjectName(QStringLiteral("SettingsWindowView"));
  setAccessibleName(QStringLiteral("Settings"));
  // The view publishes the theme to everything below it; high contrast makes it dark at once.
  ThemedRoot::install(this, settings);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  column->setContentsMargins(shellContentInsets());

  m_toolbar = new SettingsWindowTitleBarToolbar;
  setProperty(SettingsWindowTitleBarToolbar::kToolbarProperty, QVariant::fromValue<QObject*>(m_toolbar.data()));
  buildContainer();
  applyToolbarModifier();

  // Ctrl+Tab and Ctrl+Page Down go to the next tab, Ctrl+Shift+Tab and Ctrl+Page Up to the
  // previous one, round the end, wherever the keyboard's focus is in the window.
  const auto step = [this](int by) {
    const QList<SettingsTab> tabs = SettingsTabTitles::visibleTabs();
    if (tabs.isEmpty()) return;
    const qsizetype at = std::max<qsizetype>(0, tabs.indexOf(m_selectedTab));
    assignSelectedTab(tabs.at((at + by + tabs.size()) % tabs.size()));
  };
  for (const auto& [keys, by] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                 std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                 std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                                 std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [step, by] { step(by); });
  }

  m_observers.add(SettingsNotifications::selectSettingsTab(), [this](const Notification& notification) {
    const QVariant raw = notification.userInfo.value(SettingsNotifications::settingsTabRawValueKey());
    if (raw.typeId() != QMetaType::QString) return;
    const std::optional<SettingsTab> named = settingsTabFromRawValue(raw.toString());
    if (!named) return;
    const SettingsTab tab = shownTab(*named);
    setPresentedTab(tab);
    const bool changed = tab != m_selectedTab;
    m_selectedTab = tab;
    saveLastSettingsTab(m_settings, tab);
    if (changed) {
      syncTabBars();
      selectedTabDidChange(tab);
    }
  });
  m_observers.add(SettingsNotifications::settingsWindowTabBarStyleWillChange(),
                  [this](const Notification&) { tabBarStyleWillChange(); });
  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    switch (id) {
      case SettingId::settingsWindowTabBarStyle:
        tabBarStyleDidChange();
        break;
      case SettingId::settingsWindowStyle:
        layout()->setContentsMargins(shellContentInsets());
        update();
        break;
      case SettingId::uiTheme:
        applyShellTint();
        update();
        break;
      case SettingId::settingsWindowGlassyTabBarOpacity:
        update();
        break;
      default:
        break;
    }
  });
}

SettingsWindowView::~SettingsWindowView() {
  // A title bar that took the toolbar in outlives nothing of ours: it goes with the view.
  if (m_toolbar) delete m_toolbar.data();
}

// --- Selection -------------------------------------------------------------------------------

void SettingsWindowView::selectTab(SettingsTab tab) { assignSelectedTab(tab); }

void SettingsWindowView::assignSelectedTab(SettingsTab tab) {
  if (tab == m_selectedTab) return;
  m_selectedTab = tab;
  syncTabBars();
  selectedTabDidChange(tab);
}

void SettingsWindowView::selectedTabDidChange(SettingsTab newTab) {
  setPresentedTab(newTab);
  // While the tab is put back after a tab-bar style change nothing is remembered or announced.
  if (m_isRestoringTabAfterTabBarStyleChange) return;
  saveLastSettingsTab(m_settings, newTab);
  const quint64 generation = ++m_debounceGeneration;
  QPointer<SettingsWindowView> self(this);
  m_scheduler.after(
      kTabChangeAnnouncementDelayMs,
      [self, generation] {
        if (!self || generation != self->m_debounceGeneration) return;
        self->m_center.post(SettingsNotifications::settingsTabChanged());
      },
      this);
}

void SettingsWindowView::setPresentedTab(SettingsTab tab) {
  const bool changed = tab != m_presentedTab;
  m_presentedTab = tab;
  showPage(tab);
  if (changed) emit presentedTabChanged(tab);
}

void SettingsWindowView::assignBoth(SettingsTab tab) {
  assignSelectedTab(tab);
  setPresentedTab(tab);
}

void SettingsWindowView::onBalancedSectionSelected(SettingsTab tab) {
  QPointer<SettingsWindowView> self(this);
  m_scheduler.async([self, tab] {
    if (self) self->setPresentedTab(tab);
  });
}

void SettingsWindowView::syncTabBars() {
  m_syncingTabBars = true;
  if (m_nativeTabBar) {
    const qsizetype index = SettingsTabTitles::visibleTabs().indexOf(m_selectedTab);
    if (index >= 0) m_nativeTabBar->setCurrentIndex(int(index));
  }
  if (m_strip) m_strip->selectionDidChange();
  if (m_toolbar) SettingsWindowTitleBarToolbarModifier::selectionDidChange(*m_toolbar);
  m_syncingTabBars = false;
}

// --- Tab-bar style ---------------------------------------------------------------------------

void SettingsWindowView::tabBarStyleWillChange() {
  m_tabPreservedForTabBarStyleChange = m_selectedTab;
  m_isRestoringTabAfterTabBarStyleChange = true;
}

void SettingsWindowView::tabBarStyleDidChange() {
  const QuilloraSettingsWindowTabBarStyle style = m_settings.settingsWindowTabBarStyleCase();
  if (style == m_tabBarStyle) return;
  m_tabBarStyle = style;
  const SettingsTab tab = shownTab(m_tabPreservedForTabBarStyleChange.value_or(m_selectedTab));
  m_tabPreservedForTabBarStyleChange.reset();
  layout()->setContentsMargins(shellContentInsets());
  buildContainer();
  applyToolbarModifier();
  assignBoth(tab);
  update();
  QPointer<SettingsWindowView> self(this);
  m_scheduler.async([self, tab] {
    if (!self) return;
    self->assignBoth(tab);
    self->m_isRestoringTabAfterTabBarStyleChange = false;
  });
}

void SettingsWindowView::applyToolbarModifier() {
  if (!m_toolbar) return;
  QPointer<SettingsWindowView> self(this);
  SettingsTabBinding binding{[self] { return self ? self->m_selectedTab : SettingsTab::screenshots; },
                             [self](SettingsTab tab) {
                               if (self) self->assignSelectedTab(tab);
                             }};
  SettingsWindowTitleBarToolbarModifier::apply(
      *m_toolbar, m_tabBarStyle, binding,
      [self](SettingsTab tab) {
        if (self) self->onBalancedSectionSelected(tab);
      },
      m_scheduler);
}

// --- Containers ------------------------------------------------------------------------------

void SettingsWindowView::buildContainer() {
  if (m_container) {
    layout()->removeWidget(m_container);
    delete m_container;
  }
  m_pageOfTab.clear();
  m_nativeTabBar = nullptr;
  m_strip = nullptr;
  m_container = new QWidget(this);
  m_container->setObjectName(QStringLiteral("settingsTabContainer_") + caseName(m_tabBarStyle));
  auto* column = new QVBoxLayout(m_container);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_pages = new QStackedWidget(m_container);
  m_pages->setObjectName(QStringLiteral("settingsTabPages"));

  QPointer<SettingsWindowView> self(this);
  switch (m_tabBarStyle) {
    case QuilloraSettingsWindowTabBarStyle::standard:
    case QuilloraSettingsWindowTabBarStyle::glassy: {
      m_nativeTabBar = new SettingsNativeTabBar(m_container);
      m_nativeTabBar->setObjectName(QStringLiteral("SettingsTabBar"));
      m_nativeTabBar->setDrawBase(false);
      m_nativeTabBar->setExpanding(false);
      for (SettingsTab tab : SettingsTabTitles::visibleTabs()) {
        const int index = m_nativeTabBar->addTab(SettingsTabTitles::nativeTitle(tab));
        m_nativeTabBar->setTabData(index, settingsTabRawValue(tab));
      }
      recolourTabIcons();
      m_nativeTabBar->setCurrentIndex(int(SettingsTabTitles::visibleTabs().indexOf(m_selectedTab)));
      connect(m_nativeTabBar, &QTabBar::currentChanged, this, [self](int index) {
        if (!self || self->m_syncingTabBars || index < 0) return;
        self->assignSelectedTab(SettingsTabTitles::visibleTabs().value(index));
      });
      column->addWidget(m_nativeTabBar, 0, Qt::AlignHCenter);
      column->addWidget(m_pages, 1);
      break;
    }
    case QuilloraSettingsWindowTabBarStyle::underline: {
      SettingsTabBinding binding{[self] { return self ? self->m_selectedTab : SettingsTab::screenshots; },
                                 [self](SettingsTab tab) {
                                   if (self) self->assignSelectedTab(tab);
                                 }};
      m_strip = new SettingsWindowInWindowTabStrip(binding, m_container);
      column->addSpacing(kStripTopPadding);
      column->addWidget(m_strip);
      column->addWidget(m_pages, 1);
      break;
    }
    case QuilloraSettingsWindowTabBarStyle::balanced:
    case QuilloraSettingsWindowTabBarStyle::light:
      column->addWidget(m_pages, 1);
      break;
  }
  static_cast<QVBoxLayout*>(layout())->addWidget(m_container, 1);
  applyShellTint();
  showPage(m_presentedTab);
  m_container->show();
}

void SettingsWindowView::applyShellTint() {
  if (!m_container) return;
  // The classic theme tints the controls of the whole shell orange (as colour vision sees it).
  if (ThemeEnvironment::theme(this) != QuilloraUITheme::classic) {
    m_container->setPalette(QPalette());
    return;
  }
  const QColor orange = colorblindAdjustedColor(QColor(255, 149, 0));
  QPalette tinted;
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::Link}) tinted.setColor(role, orange);
  m_container->setPalette(tinted);
}

QWidget* SettingsWindowView::page(SettingsTab tab) {
  const SettingsTab shown = shownTab(tab);
  if (QWidget* existing = m_pageOfTab.value(int(shown))) return existing;
  const TabContentFactory& factory = tabContentFactorySlot();
  QWidget* made = factory ? factory(shown, m_settings) : nullptr;
  if (!made) made = emptySettingsPage(shown);
  m_pages->addWidget(made);
  m_pageOfTab.insert(int(shown), made);
  return made;
}

void SettingsWindowView::showPage(SettingsTab tab) {
  if (!m_pages) return;
  m_pages->setCurrentWidget(page(tab));
}

// --- Shell and backdrop ----------------------------------------------------------------------

QuilloraSettingsWindowShellMetrics SettingsWindowView::shellMetrics() const {
  return QuilloraSettingsWindowShellMetrics::of(m_settings.settingsWindowStyleCase());
}

QMargins SettingsWindowView::shellContentInsets() const {
  const int padding = qRound(shellMetrics().padding);
  const bool compactTop = m_tabBarStyle == QuilloraSettingsWindowTabBarStyle::standard ||
                          m_tabBarStyle == QuilloraSettingsWindowTabBarStyle::glassy ||
                          m_tabBarStyle == QuilloraSettingsWindowTabBarStyle::underline;
  return QMargins(padding, compactTop ? kCompactTopInset : padding, padding, padding);
}

double SettingsWindowView::glassyBackdropOpacity() const {
  return std::clamp(m_settings.settingsWindowGlassyTabBarOpacity(), 0.25, 1.0);
}

void SettingsWindowView::recolourTabIcons() {
  if (!m_nativeTabBar) return;
  const QColor color = ThemeEnvironment::context(this).d.colors.primaryText;
  const QList<SettingsTab> tabs = SettingsTabTitles::visibleTabs();
  for (int index = 0; index < m_nativeTabBar->count() && index < tabs.size(); ++index)
    m_nativeTabBar->setTabIcon(index, tabSymbolIcon(tabs.at(index), color));
}

// A live theme switch repaints with the new theme's colours: the tab symbols are pictures made in
// one colour, so they are made again.
bool SettingsWindowView::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::PaletteChange ||
      event->type() == QEvent::Show)
    recolourTabIcons();
  return QWidget::event(event);
}

ColorScheme SettingsWindowView::colorScheme() const { return ThemeEnvironment::colorScheme(this); }

void SettingsWindowView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const QRectF bounds = QRectF(rect());
  paintBackdrop(p, bounds, ctx);
  paintShell(p, bounds, ctx);
}

void SettingsWindowView::paintBackdrop(QPainter& p, const QRectF& rect, const ThemeContext& ctx) const {
  const std::optional<double> delta = shellMetrics().backdropBrightnessDelta;
  if (m_tabBarStyle == QuilloraSettingsWindowTabBarStyle::glassy) {
    // The material: the window colour, as see-through as the setting asks.
    const QColor material = OptionalBrightnessModifier::apply(ThemeSystemColors::windowBackground(ctx.scheme), delta);
    p.fillRect(rect, colorWithOpacity(material, glassyBackdropOpacity()));
    return;
  }
  switch (ctx.theme) {
    case QuilloraUITheme::highContrast:
      HighContrastThemedWindowBackdrop::paint(p, rect, ctx.scheme, delta);
      return;
    case QuilloraUITheme::terrace:
      TerraceThemedWindowBackdrop::paint(p, rect, ctx.scheme, delta);
      return;
    case QuilloraUITheme::folio:
      FolioThemedWindowBackdrop::paint(p, rect, ctx.scheme, delta);
      return;
    default:
      p.fillRect(rect, OptionalBrightnessModifier::apply(ThemeSystemColors::windowBackground(ctx.scheme), delta));
      return;
  }
}

void SettingsWindowView::paintShell(QPainter& p, const QRectF& rect, const ThemeContext& ctx) const {
  const QuilloraSettingsWindowShellMetrics m = shellMetrics();
  const QuilloraSettingsWindowStyle style = m_settings.settingsWindowStyleCase();
  const QPainterPath shape = ThemePaint::roundedRect(rect, m.cornerRadius);
  const bool highContrast = ctx.theme == QuilloraUITheme::highContrast;
  const QVSemanticColorPalette contrast = QVSemanticColorPalette::highContrast();
  const QColor borderColor = highContrast ? contrast.borderStrong
                             : ctx.dark() ? colorWithOpacity(QColor(Qt::white), 0.12)
                                          : colorWithOpacity(QColor(Qt::black), 0.10);
  const QColor controlBackground = ThemeSystemColors::controlBackground(ctx.scheme);
  p.save();
  p.setClipPath(shape);
  SettingsWindowShellShadowModifier::paint(p, shape, m, ctx.scheme);
  if (highContrast) {
    ThemePaint::fill(p, shape, contrast.surface1);
    ThemePaint::innerStroke(p, rect, m.cornerRadius, contrast.borderStrong, m.borderStrokeWidth);
  } else if (style == QuilloraSettingsWindowStyle::open) {
    ThemePaint::fill(p, shape, OptionalBrightnessModifier::apply(controlBackground, 0.03));
    ThemePaint::innerStroke(p, rect, m.cornerRadius, colorWithOpacity(borderColor, 0.3), m.borderStrokeWidth);
  } else if (m.useShellGradients) {
    ThemePaint::fill(p, shape, OptionalBrightnessModifier::apply(controlBackground, 0.05));
    if (m.useGradientRimStroke)
      ThemePaint::stroke(p, shape, ThemePaint::verticalGradient(rect, {colorWithOpacity(Qt::white, 0.3), QColor(255, 255, 255, 0)}), 1);
    if (m.usePrimaryOpacityBorder)
      ThemePaint::stroke(p, shape, colorWithOpacity(ThemeSystemColors::primary(ctx.scheme), 0.3), m.borderStrokeWidth);
  } else {
    const QColor fill = m.shellFillUsesControlBackground ? controlBackground : ThemeSystemColors::windowBackground(ctx.scheme);
    ThemePaint::fill(p, shape, fill);
    ThemePaint::innerStroke(p, rect, m.cornerRadius, colorWithOpacity(borderColor, 0.35), m.borderStrokeWidth);
  }
  p.restore();
}
