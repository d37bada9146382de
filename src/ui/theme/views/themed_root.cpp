#include "ui/theme/views/themed_root.h"

#include "colour_vision/colour_vision_settings.h"
#include "settings/store/app_settings.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/option_group_keys.h"
#include "ui/theme/views/reading_order_focus_chain.h"
#include "ui/theme/views/themed_focus_ring.h"
#include "ui/theme/views/themed_indicator_style.h"
#include "ui/theme/views/return_presses_button.h"
#include "ui/theme/views/wheel_focus_guard.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QWidget>
#include <functional>

namespace {

const char* const kRootProperty = "quilloraThemedRootObject";
const char* const kKeepsDarkProperty = "quilloraKeepsDarkScheme";
const char* const kRestylesContentProperty = "quilloraRestylesItsContent";

// A label that wraps needs layouts to ask its height for the width it gets. Word wrapping sets
// that flag in the size policy, and a size policy set afterwards silently drops it (the label
// then keeps the height of one line and its text is cut): it is set again as the label is polished.
void keepWrappedHeight(QLabel* label) {
  if (!label->wordWrap() || label->sizePolicy().hasHeightForWidth()) return;
  QSizePolicy policy = label->sizePolicy();
  policy.setHeightForWidth(true);
  label->setSizePolicy(policy);
}

// Installs roots on windows as they are polished.
class ThemedRootInstaller final : public QObject {
 public:
  explicit ThemedRootInstaller(AppSettings& settings) : QObject(qApp), m_settings(&settings) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Polish || !m_settings) return false;
    if (auto* label = qobject_cast<QLabel*>(watched)) keepWrappedHeight(label);
    auto* widget = qobject_cast<QWidget*>(watched);
    // A window's own root: a dialog does not take its parent window's palette, so the root above
    // it would leave it in the desktop's colours.
    if (!widget || !widget->isWindow() || widget->property(kRootProperty).isValid()) return false;
    const QVariant optIn = widget->property("quilloraThemedRoot");
    const Qt::WindowType type = widget->windowType();
    const bool popup = type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || qobject_cast<QMenu*>(widget);
    if (optIn.isValid() ? !optIn.toBool() : popup) return false;
    ThemedRoot::install(widget, *m_settings);
    return false;
  }

 private:
  QPointer<AppSettings> m_settings;
};

}  // namespace

QEvent::Type ThemedRoot::themeChangeEventType() {
  static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
  return type;
}

ThemedRoot* ThemedRoot::install(QWidget* widget, AppSettings& settings) {
  if (!widget) return nullptr;
  if (auto* existing = qobject_cast<ThemedRoot*>(widget->property(kRootProperty).value<QObject*>())) return existing;
  return new ThemedRoot(widget, settings);
}

void ThemedRoot::keepDarkScheme(QWidget* window) {
  if (!window) return;
  window->setProperty(kKeepsDarkProperty, true);
  if (auto* root = qobject_cast<ThemedRoot*>(window->property(kRootProperty).value<QObject*>())) root->apply();
}

void ThemedRoot::markRestylesItsContent(QWidget* widget, bool restyles) {
  if (widget) widget->setProperty(kRestylesContentProperty, restyles);
}

ThemedRoot* ThemedRoot::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (auto* root = qobject_cast<ThemedRoot*>(w->property(kRootProperty).value<QObject*>())) return root;
  return nullptr;
}

void ThemedRoot::installOnEveryWindow(AppSettings& settings) {
  static QPointer<ThemedRootInstaller> installer;
  if (installer || !qApp) return;
  installer = new ThemedRootInstaller(settings);
  qApp->installEventFilter(installer);
  WheelFocusGuard::install();
  ThemedFocusRing::install();
  ReadingOrderFocusChain::install();
  OptionGroupKeys::install();
  ThemedIndicatorStyle::install();
  ReturnPressesButton::install();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    QEvent polish(QEvent::Polish);
    installer->eventFilter(window, &polish);
  }
}

ThemedRoot::ThemedRoot(QWidget* widget, AppSettings& settings)
    : QObject(widget), m_widget(widget), m_settings(&settings) {
  widget->setProperty(kRootProperty, QVariant::fromValue<QObject*>(this));
  // The theme itself and the five colour-vision settings (the observer covers both).
  colorVisionChangeObserver(settings, this, [this] { apply(); });
  // Switches and on/off circles trade places in every themed window.
  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::booleanControlStyle) apply();
  });
  widget->installEventFilter(this);
  apply();
}

bool ThemedRoot::eventFilter(QObject* watched, QEvent* event) {
  // The desktop switched between light and dark.
  if (watched == m_widget && event->type() == QEvent::ApplicationPaletteChange && !m_applying) applyUITheme(m_theme);
  // Views built before they were placed in the window took their colours from no theme (or
  // measured themselves, which polishes them, before that): the window's first showing hands
  // every one of them the window's theme, as a live switch would, before anything is painted.
  if (watched == m_widget && event->type() == QEvent::Show && !m_shownOnce && !m_applying) {
    m_shownOnce = true;
    applyUITheme(m_theme);
  }
  return QObject::eventFilter(watched, event);
}

void ThemedRoot::apply() {
  if (!m_settings) return;
  applyUITheme(QuilloraUIThemes::fromStoredValue(m_settings->uiTheme()));
}

void ThemedRoot::applyUITheme(QuilloraUITheme theme) {
  if (!m_widget || m_applying) return;
  m_applying = true;
  m_theme = theme;
  const bool keepsDark = m_widget->property(kKeepsDarkProperty).toBool();
  m_scheme = theme == QuilloraUITheme::highContrast || keepsDark ? ColorScheme::dark : ThemeSystemColors::systemScheme();
  m_widget->setPalette(themedPalette(ThemeContext::make(m_theme, m_scheme)));
  // Themed widgets end their animations on this event, so the switch itself never animates.
  QEvent change(themeChangeEventType());
  QCoreApplication::sendEvent(m_widget, &change);
  m_widget->update();
  // A widget may replace its children on the event (a slider trading its platform form for the
  // custom one): only those still alive get it. Below a widget that makes its content again in
  // the new look (kRestylesContentProperty), nothing gets it: thousands of widgets about to be
  // replaced would each take the event and a repaint first.
  QList<QPointer<QWidget>> children;
  const std::function<void(const QWidget*)> collect = [&](const QWidget* parent) {
    for (QObject* object : parent->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (!child) continue;
      children << child;
      if (!child->property(kRestylesContentProperty).toBool()) collect(child);
    }
  };
  collect(m_widget);
  for (const QPointer<QWidget>& child : children) {
    if (!child) continue;
    QCoreApplication::sendEvent(child, &change);
    if (child) child->update();
  }
  m_applying = false;
  emit themeChanged();
}

namespace {

// A placeholder is all a new user reads of an empty field: the secondary text, deepened until it
// reads on the field's surface and the window's at 4.5:1, 7:1 under high contrast.
QColor readablePlaceholder(const ThemeContext& ctx) {
  const QuilloraUIThemeColors& c = ctx.d.colors;
  const double ratio = ctx.profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 4.5;
  const QColor window = ThemePaint::composited(c.windowBackground, ctx.dark() ? Qt::black : Qt::white);
  const QColor field = ThemePaint::composited(c.cardBackground, window);
  QColor text = ThemePaint::composited(c.secondaryText, field);
  for (const QColor& surface : {field, window})
    if (ThemePaint::contrastRatio(text, surface) < ratio) text = ThemePaint::readableText(text, surface, ratio);
  return text;
}

// A current row is filled in the accent; the accent alone is often too light (or too dark) for the
// button text laid on it, so the fill keeps its hue and moves in lightness until that text reads on
// it, wherever a list draws its row.
QColor readableHighlight(const ThemeContext& ctx) {
  const double ratio = ctx.profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 4.5;
  const QColor window = ThemePaint::composited(ctx.d.colors.windowBackground, ctx.dark() ? Qt::black : Qt::white);
  const QColor accent = ThemePaint::composited(ctx.k.accent, window);
  const QColor text = ThemePaint::composited(ctx.k.primaryButtonText, accent);
  // Aimed a little past the line: rows are drawn with antialiased text, never exactly the colour.
  return ThemePaint::readableFill(accent, text, 1.0, ratio + 0.2);
}

}  // namespace

QPalette themedPalette(const ThemeContext& ctx) {
  const QuilloraUIThemeColors& c = ctx.d.colors;
  const QColor placeholder = readablePlaceholder(ctx);
  const QColor highlight = readableHighlight(ctx);
  QPalette palette;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, c.windowBackground);
    palette.setColor(group, QPalette::WindowText, c.primaryText);
    palette.setColor(group, QPalette::Base, c.cardBackground);
    palette.setColor(group, QPalette::AlternateBase, c.sidebarBackground);
    palette.setColor(group, QPalette::Text, c.primaryText);
    palette.setColor(group, QPalette::Button, c.cardBackground);
    palette.setColor(group, QPalette::ButtonText, c.primaryText);
    palette.setColor(group, QPalette::ToolTipBase, c.cardBackground);
    palette.setColor(group, QPalette::ToolTipText, c.primaryText);
    palette.setColor(group, QPalette::PlaceholderText, placeholder);
    palette.setColor(group, QPalette::Highlight, highlight);
    palette.setColor(group, QPalette::HighlightedText, ThemePaint::composited(ctx.k.primaryButtonText, highlight));
    palette.setColor(group, QPalette::Link, ctx.k.accent);
    palette.setColor(group, QPalette::Mid, c.border);
    palette.setColor(group, QPalette::Dark, c.border);
    palette.setColor(group, QPalette::Light, c.sidebarBackground);
    palette.setColor(group, QPalette::Midlight, c.sidebarBackground);
    palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 90));
  }
  palette.setColor(QPalette::Disabled, QPalette::Window, c.windowBackground);
  palette.setColor(QPalette::Disabled, QPalette::Base, c.cardBackground);
  palette.setColor(QPalette::Disabled, QPalette::Button, c.cardBackground);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, ctx.k.textDisabled);
  return palette;
}

void showSurfaceThrough(QWidget* field) {
  QPalette palette = field->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setBrush(group, QPalette::Base, Qt::transparent);
  field->setPalette(palette);
}

namespace ThemeEnvironment {

QuilloraUITheme theme(const QWidget* widget) {
  const ThemedRoot* root = ThemedRoot::of(widget);
  return root ? root->theme() : QuilloraUITheme::modern;
}

ColorScheme colorScheme(const QWidget* widget) {
  const ThemedRoot* root = ThemedRoot::of(widget);
  return root ? root->colorScheme() : ThemeSystemColors::systemScheme();
}

ThemeContext context(const QWidget* widget) { return ThemeContext::make(theme(widget), colorScheme(widget)); }

AppSettings* settings(const QWidget* widget) {
  const ThemedRoot* root = ThemedRoot::of(widget);
  return root ? &root->settings() : nullptr;
}

}  // namespace ThemeEnvironment
