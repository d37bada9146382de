#include "settings_window/window/views/settings_window_title_bar_tab_bars.h"

#include "platform/foundation/scheduler.h"
#include "settings_window/window/settings_tab_titles.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOptionToolButton>

// --- Toolbar ---------------------------------------------------------------------------------

SettingsWindowTitleBarToolbar::SettingsWindowTitleBarToolbar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SettingsWindowToolbar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsWindowTitleBarToolbar::setToolButtonStyle(Qt::ToolButtonStyle style) {
  if (style == m_style) return;
  m_style = style;
  for (QToolButton* button : findChildren<QToolButton*>()) button->setToolButtonStyle(style);
  if (auto* bar = qobject_cast<SettingsWindowLightTabIconBar*>(m_item)) bar->setToolButtonStyle(style);
  updateGeometry();
  emit toolButtonStyleChanged(style);
}

void SettingsWindowTitleBarToolbar::setItem(QWidget* item) {
  if (m_item) {
    layout()->removeWidget(m_item);
    delete m_item;
  }
  m_item = item;
  if (item) {
    item->setParent(this);
    layout()->addWidget(item);
    for (QToolButton* button : item->findChildren<QToolButton*>()) button->setToolButtonStyle(m_style);
    item->show();
  }
  updateGeometry();
  adjustSize();
}

SettingsWindowTitleBarToolbar* SettingsWindowTitleBarToolbar::of(QWidget* window) {
  if (!window) return nullptr;
  if (auto* self = qobject_cast<SettingsWindowTitleBarToolbar*>(window)) return self;
  if (auto* inside = window->findChild<SettingsWindowTitleBarToolbar*>()) return inside;
  // A settings window view whose toolbar no title bar has taken in yet.
  QList<QWidget*> candidates{window};
  candidates += window->findChildren<QWidget*>(QStringLiteral("SettingsWindowView"));
  for (QWidget* candidate : candidates)
    if (auto* held = qobject_cast<SettingsWindowTitleBarToolbar*>(candidate->property(kToolbarProperty).value<QObject*>()))
      return held;
  return nullptr;
}

// --- Balanced pop-up -------------------------------------------------------------------------

SettingsWindowBalancedTabPopUpButton::SettingsWindowBalancedTabPopUpButton(SettingsTabBinding selection,
                                                                           std::function<void(SettingsTab)> onSelect,
                                                                           Scheduler& scheduler, QWidget* parent)
    : QComboBox(parent), m_selection(std::move(selection)), m_onSelect(std::move(onSelect)), m_scheduler(scheduler) {
  setObjectName(QStringLiteral("settingsBalancedSectionPopUp"));
  setEditable(false);
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  clear();
  for (SettingsTab tab : SettingsTabTitles::visibleTabs()) addItem(SettingsTabTitles::stripTitle(tab));
  synchroniseSelection();
  connect(this, &QComboBox::activated, this, &SettingsWindowBalancedTabPopUpButton::selectionChanged);
}

void SettingsWindowBalancedTabPopUpButton::updateHost(SettingsTabBinding selection, std::function<void(SettingsTab)> onSelect) {
  m_selection = std::move(selection);
  m_onSelect = std::move(onSelect);
  synchroniseSelection();
}

void SettingsWindowBalancedTabPopUpButton::synchroniseSelection() {
  const qsizetype index = SettingsTabTitles::visibleTabs().indexOf(m_selection.value());
  if (index < 0) return;
  m_isSyncingSelection = true;
  setCurrentIndex(int(index));
  QPointer<SettingsWindowBalancedTabPopUpButton> self(this);
  m_scheduler.async([self] {
    if (self) self->m_isSyncingSelection = false;
  });
}

void SettingsWindowBalancedTabPopUpButton::selectionChanged(int index) {
  if (m_isSyncingSelection) return;
  const QList<SettingsTab>& tabs = SettingsTabTitles::visibleTabs();
  if (index < 0 || index >= tabs.size()) return;
  const SettingsTab tab = tabs.at(index);
  if (tab == m_selection.value()) return;
  if (m_onSelect) m_onSelect(tab);
  const SettingsTabBinding binding = m_selection;
  QPointer<SettingsWindowBalancedTabPopUpButton> self(this);
  m_scheduler.async([self, binding, tab] {
    if (self) binding.assign(tab);
  });
}

SettingsWindowBalancedTabPicker::SettingsWindowBalancedTabPicker(SettingsTabBinding selection,
                                                                 std::function<void(SettingsTab)> onSectionSelected,
                                                                 Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_selection(selection) {
  setObjectName(QStringLiteral("SettingsWindowBalancedTabPicker"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  m_popUp = new SettingsWindowBalancedTabPopUpButton(selection, std::move(onSectionSelected), scheduler, this);
  m_popUp->setAccessibleName(QStringLiteral("Settings section"));
  row->addWidget(m_popUp);
  setMinimumWidth(120);
  setMaximumWidth(200);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  selectionDidChange();
}

void SettingsWindowBalancedTabPicker::selectionDidChange() {
  m_popUp->synchroniseSelection();
  m_popUp->setAccessibleDescription(tabAccessibilityTitle(m_selection.value()));
}

// --- Light icon bar --------------------------------------------------------------------------

SettingsWindowLightTabIconLook SettingsWindowLightTabIconLook::of(const ThemeContext& ctx, bool selected) {
  SettingsWindowLightTabIconLook look;
  const bool highContrast = ctx.theme == QuilloraUITheme::highContrast;
  if (highContrast) look.tint = selected ? ctx.k.iconHover : ctx.k.iconDefault;
  else look.tint = selected ? ctx.k.accent : ThemeSystemColors::secondary(ctx.scheme);
  switch (ctx.d.effects.settingsIconMode) {
    case QuilloraSettingsIconMode::decorated:
      look.weight = QFont::Medium;
      break;
    case QuilloraSettingsIconMode::performance:
      look.weight = QFont::Normal;
      break;
    case QuilloraSettingsIconMode::essential:
      look.weight = QFont::Normal;
      look.tint = selected ? ThemeSystemColors::primary(ctx.scheme) : ThemeSystemColors::secondary(ctx.scheme);
      break;
  }
  if (selected && highContrast) look.underline = ctx.k.accent;
  else if (selected) look.background = ctx.k.selectedFill;
  return look;
}

namespace {

constexpr double kIconSize = 13;

// One icon of the light bar; with a text style it also shows the tab's short title.
class SettingsWindowLightTabIconButton : public QToolButton {
 public:
  SettingsWindowLightTabIconButton(SettingsTab tab, SettingsWindowLightTabIconBar* bar)
      : QToolButton(bar), m_tab(tab), m_bar(bar) {
    setObjectName(QStringLiteral("settingsLightTab_") + settingsTabRawValue(tab));
    setText(SettingsTabTitles::stripTitle(tab));
    setToolTip(tabAccessibilityTitle(tab));
    setAccessibleName(tabAccessibilityTitle(tab));
    setCheckable(true);
    setAutoRaise(true);
    setAttribute(Qt::WA_Hover);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  SettingsTab tab() const { return m_tab; }

  QSize sizeHint() const override {
    const QFontMetrics metrics(labelFont());
    int width = 0;
    if (toolButtonStyle() != Qt::ToolButtonTextOnly) width += int(kIconSize);
    if (toolButtonStyle() != Qt::ToolButtonIconOnly) width += (width ? 4 : 0) + metrics.horizontalAdvance(text());
    return {width + 12, qMax(int(kIconSize), metrics.height()) + 8};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeContext ctx = ThemeEnvironment::context(this);
    const bool selected = m_bar->selection() == m_tab;
    const auto look = SettingsWindowLightTabIconLook::of(ctx, selected);
    const QRectF frame = QRectF(rect());
    if (ctx.theme == QuilloraUITheme::highContrast) {
      // The high-contrast icon button: its hover and pressed surfaces.
      if (isDown()) ThemePaint::fill(p, ThemePaint::roundedRect(frame, 6), ctx.k.activeSurface);
      else if (underMouse()) ThemePaint::fill(p, ThemePaint::roundedRect(frame, 6), ctx.k.hoverSurface);
    }
    if (look.background) ThemePaint::fill(p, ThemePaint::roundedRect(frame, 6), *look.background);
    const QRectF content = frame.adjusted(6, 4, -6, -4);
    const QFont font = labelFont(look.weight);
    const bool showsIcon = toolButtonStyle() != Qt::ToolButtonTextOnly;
    const bool showsText = toolButtonStyle() != Qt::ToolButtonIconOnly;
    if (showsIcon && !showsText) {
      ThemeSymbol::paint(p, content, SettingsTabTitles::symbol(m_tab), kIconSize, look.tint);
    } else if (showsText && !showsIcon) {
      ThemePaint::label(p, content, text(), font, look.tint);
    } else {
      const QRectF icon(content.left(), content.top(), kIconSize, content.height());
      ThemeSymbol::paint(p, icon, SettingsTabTitles::symbol(m_tab), kIconSize, look.tint);
      ThemePaint::label(p, content.adjusted(kIconSize + 4, 0, 0, 0), text(), font, look.tint);
    }
    if (look.underline) p.fillRect(QRectF(2, frame.height() - 2, frame.width() - 4, 2), *look.underline);
  }

 private:
  QFont labelFont(QFont::Weight weight = QFont::Medium) const { return themedFont(font(), kIconSize, weight); }

  SettingsTab m_tab;
  SettingsWindowLightTabIconBar* m_bar;
};

}  // namespace

SettingsWindowLightTabIconBar::SettingsWindowLightTabIconBar(SettingsTabBinding selection, QWidget* parent)
    : QWidget(parent), m_selection(std::move(selection)) {
  setObjectName(QStringLiteral("SettingsWindowLightTabIconBar"));
  setAccessibleName(QStringLiteral("Settings tabs"));
  auto* row = new QHBoxLayout(this);
  row->setSpacing(2);
  for (SettingsTab tab : SettingsTabTitles::visibleTabs()) {
    auto* button = new SettingsWindowLightTabIconButton(tab, this);
    connect(button, &QToolButton::clicked, this, [this, tab] {
      m_selection.assign(tab);
      selectionDidChange();
    });
    row->addWidget(button);
    m_buttons << button;
  }
  applyThemePadding();
  selectionDidChange();
}

QToolButton* SettingsWindowLightTabIconBar::button(SettingsTab tab) const {
  for (QToolButton* button : m_buttons)
    if (static_cast<SettingsWindowLightTabIconButton*>(button)->tab() == tab) return button;
  return nullptr;
}

void SettingsWindowLightTabIconBar::selectionDidChange() {
  for (QToolButton* button : m_buttons) {
    button->setChecked(static_cast<SettingsWindowLightTabIconButton*>(button)->tab() == selection());
    button->update();
  }
  update();
}

void SettingsWindowLightTabIconBar::setToolButtonStyle(Qt::ToolButtonStyle style) {
  for (QToolButton* button : m_buttons) {
    button->setToolButtonStyle(style);
    button->updateGeometry();
  }
  adjustSize();
}

void SettingsWindowLightTabIconBar::applyThemePadding() {
  const bool highContrast = ThemeEnvironment::theme(this) == QuilloraUITheme::highContrast;
  if (highContrast) layout()->setContentsMargins(4, 2, 4, 2);
  else layout()->setContentsMargins(0, 0, 0, 0);
}

bool SettingsWindowLightTabIconBar::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::ParentChange ||
      event->type() == QEvent::Show)
    applyThemePadding();
  return QWidget::event(event);
}

void SettingsWindowLightTabIconBar::paintEvent(QPaintEvent*) {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  if (ctx.theme != QuilloraUITheme::highContrast) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  ThemePaint::fill(p, ThemePaint::roundedRect(QRectF(rect()), 6), ctx.k.surface1);
}

// --- Modifier and display modes --------------------------------------------------------------

namespace SettingsWindowTitleBarToolbarModifier {

void apply(SettingsWindowTitleBarToolbar& toolbar, QuilloraSettingsWindowTabBarStyle tabBarStyle,
           SettingsTabBinding selectedTab, std::function<void(SettingsTab)> onBalancedSectionSelected,
           Scheduler& scheduler) {
  switch (tabBarStyle) {
    case QuilloraSettingsWindowTabBarStyle::balanced:
      toolbar.setItem(new SettingsWindowBalancedTabPicker(selectedTab, std::move(onBalancedSectionSelected), scheduler));
      break;
    case QuilloraSettingsWindowTabBarStyle::light:
      toolbar.setItem(new SettingsWindowLightTabIconBar(selectedTab));
      break;
    case QuilloraSettingsWindowTabBarStyle::standard:
    case QuilloraSettingsWindowTabBarStyle::glassy:
    case QuilloraSettingsWindowTabBarStyle::underline:
      toolbar.setItem(nullptr);
      break;
  }
}

void selectionDidChange(SettingsWindowTitleBarToolbar& toolbar) {
  if (auto* picker = qobject_cast<SettingsWindowBalancedTabPicker*>(toolbar.item())) picker->selectionDidChange();
  else if (auto* bar = qobject_cast<SettingsWindowLightTabIconBar*>(toolbar.item())) bar->selectionDidChange();
}

}  // namespace SettingsWindowTitleBarToolbarModifier

Qt::ToolButtonStyle settingsWindowToolbarDisplayMode(QuilloraSettingsWindowTabBarStyle style) {
  switch (style) {
    case QuilloraSettingsWindowTabBarStyle::balanced:
      return Qt::ToolButtonTextOnly;
    case QuilloraSettingsWindowTabBarStyle::light:
    case QuilloraSettingsWindowTabBarStyle::underline:
      return Qt::ToolButtonIconOnly;
    case QuilloraSettingsWindowTabBarStyle::standard:
    case QuilloraSettingsWindowTabBarStyle::glassy:
      break;
  }
  return Qt::ToolButtonTextBesideIcon;
}

void applySettingsWindowToolbarDisplayMode(QWidget* window, QuilloraSettingsWindowTabBarStyle style) {
  if (!window) return;
  // Entries live only while a call runs, so a closed window never leaves one behind.
  static QHash<const QWidget*, bool> applying;
  if (applying.value(window, false)) return;
  applying.insert(window, true);
  SettingsWindowTitleBarToolbar* toolbar = SettingsWindowTitleBarToolbar::of(window);
  if (toolbar && !toolbar->isHidden()) {
    toolbar->setAllowsUserCustomization(false);
    toolbar->setToolButtonStyle(settingsWindowToolbarDisplayMode(style));
  }
  applying.remove(window);
}
