#include "app/menu_bar/menu_bar_manager.h"

#include "colour_vision/colour_vision_mapping.h"
#include "app/menu_bar/menu_symbol_theme.h"
#include "app/menu_bar/status_item_badge.h"
#include "app/menu_bar/views/status_menu_builder.h"
#include "platform/desktop/global_hotkey_facility.h"
#include "platform/desktop/panel_icon_colours.h"
#include "platform/desktop/status_item.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "support/menu_update_check.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/theme_paint.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPointer>

const QString MenuBarManager::autosaveName = QStringLiteral("com.orbitalquarry.Quillora.menu");
const QString MenuBarManager::iconColorKey = QStringLiteral("QuilloraIconColor");
const QString MenuBarManager::idleToolTip = QStringLiteral(
    "Quillora - Screenshots & Recording\n\n• Full Screen: Captures main display only\n• Focus Display: Choose a "
    "display to capture\n• Recording: Starts screen recording");
const QString MenuBarManager::iconDescription = QStringLiteral("Quillora Screenshots and Recording");

namespace {

const QString kRecordingDescription = QStringLiteral("Quillora — recording in progress");
const QString kPausedDescription = QStringLiteral("Quillora — recording paused");
constexpr int kBadgeIntervalMs = 2000;
const QSize kStatusSymbolSize(18, 16);
constexpr qreal kStatusSymbolScale = 2.0;  // drawn sharp on high-density trays

// An item's symbol keeps its own colour at rest, but on the highlight it takes the highlighted
// text's colour: the symbols' blue on the desktop's blue highlight is all but invisible, and the
// highlighted text colour already reads on that highlight (keepHighlightReadable sees to that).
const char* const kHighlightedIconKey = "quilloraHighlightedIcon";

void giveIconsHighlightedForm(QMenu* menu, int depth = 0) {
  if (!menu || depth > 4) return;
  const QColor colour = menu->palette().color(QPalette::Active, QPalette::HighlightedText);
  for (QAction* action : menu->actions()) {
    if (QMenu* sub = action->menu()) giveIconsHighlightedForm(sub, depth + 1);
    const QIcon icon = action->icon();
    if (icon.isNull()) continue;
    const QString key = QString::number(icon.cacheKey()) + QLatin1Char('|') + colour.name();
    if (action->property(kHighlightedIconKey).toString() == key) continue;
    QIcon both;
    QList<QSize> sizes = icon.availableSizes(QIcon::Normal);
    if (sizes.isEmpty()) sizes << QSize(16, 16) << QSize(32, 32);
    for (const QSize& size : sizes) {
      const QPixmap normal = icon.pixmap(size, QIcon::Normal);
      QImage tinted = normal.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
      {
        QPainter painter(&tinted);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), colour);
      }
      QPixmap highlighted = QPixmap::fromImage(tinted);
      highlighted.setDevicePixelRatio(normal.devicePixelRatio());
      both.addPixmap(normal, QIcon::Normal);
      both.addPixmap(icon.pixmap(size, QIcon::Disabled), QIcon::Disabled);
      both.addPixmap(highlighted, QIcon::Active);
      both.addPixmap(highlighted, QIcon::Selected);
    }
    action->setIcon(both);
    action->setProperty(kHighlightedIconKey, QString::number(both.cacheKey()) + QLatin1Char('|') + colour.name());
  }
}

bool isRecognisedEngine(const QString& engine) {
  return engine == QLatin1String("sc") || engine == QLatin1String("cameracore") || engine == QLatin1String("appcore");
}

}  // namespace

QColor MenuBarManager::defaultIconColor() { return QColor::fromRgbF(1.0f, 0.98f, 0.98f, 1.0f); }

MenuBarManager::MenuBarManager(MenuBarServices services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_lastRecreationTime(m_services.scheduler->now()),
      m_observers(*m_services.center),
      m_statusItemObservers(*m_services.center) {
  useQuilloraSymbolTheme();
  // No invisible key window: on X11 it would take the keyboard focus from the user's window.
  QPointer<MenuBarManager> self(this);
  if (m_services.observeParkedCards) {
    m_services.observeParkedCards(this, [self] {
      if (self && self->m_statusItem && self->m_menu) self->rebuildStatusMenu(self->m_menu);
    });
  }
  m_observers.add(QStringLiteral("IconColorChanged"), [self](const Notification&) {
    if (!self) return;
    if (self->m_services.settings->uiTheme() != QLatin1String("essential")) self->loadIconColor();
    self->applyIconColor();
  });
  registerObservers();
  loadIconColor();
  MenuBarIconColour::install(this);
  QuitProtectionWindows::install(this);
}

MenuBarManager::~MenuBarManager() {
  if (MenuBarIconColour::installed() == this) MenuBarIconColour::install(nullptr);
  if (QuitProtectionWindows::installed() == this) QuitProtectionWindows::install(nullptr);
  m_displayConfigurationObserver.reset();
  m_appearanceObserver.reset();
  if (m_settingsWindow) delete m_settingsWindow.data();
  m_globalEscapeMonitor.reset();
  m_localEscapeMonitor.reset();
  m_statusItemObservers.clear();
  m_observers.clear();
  m_statusItem.reset();
  if (m_menu) delete m_menu.data();
}

MenuBarManager& MenuBarManager::shared() {
  static MenuBarManager* instance = new MenuBarManager(MenuBarServices::standard());
  return *instance;
}

// --- The status menu -----------------------------------------------------------------------

QMenu* MenuBarManager::statusMenu() const { return m_statusItem ? m_statusItem->menu() : nullptr; }

StatusMenuContext MenuBarManager::menuContext() {
  StatusMenuContext context;
  context.settings = m_services.settings;
  context.recording = m_services.recording;
  context.hotkey = m_services.hotkey;
  context.multiWindowCompanionShortcut = m_services.multiWindowCompanionShortcut;
  context.isScreenshotBlockedByRecording = m_services.isScreenshotBlockedByRecording;
  context.target = this;
  AppSettings* settings = m_services.settings;
  RecordingManager* recording = m_services.recording;
  context.quitProtectionReasons = [settings, recording] { return quitProtectionReasons(*recording, *settings); };
  context.menuCheckInProgress = [] {
    const MenuUpdateCheck* checker = MenuUpdateCheck::installed();
    return checker && checker->menuCheckInProgress();
  };
  return context;
}

void MenuBarManager::rebuildStatusMenu(QMenu* menu) {
  if (!menu) return;
  StatusMenuBuilder(menuContext()).rebuildStatusMenu(menu);
  refreshUpdateMenuItem();
}

void MenuBarManager::installMenu(QMenu* menu) {
  QMenu* old = m_menu.data();
  m_menu = menu;
  QPointer<QMenu> weakMenu(menu);
  connect(menu, &QMenu::aboutToShow, this, [this, weakMenu] { menuWillOpen(weakMenu); });
  connect(menu, &QMenu::aboutToHide, this, [this, weakMenu] { menuDidClose(weakMenu); });
  if (m_statusItem) m_statusItem->setMenu(menu);
  if (old && old != menu) {
    // Never destroyed inside one of its own signals, nor while shown.
    old->disconnect(this);
    if (old->isVisible()) old->hide();
    old->deleteLater();
  }
}

void MenuBarManager::menuWillOpen(QMenu* menu) {
  m_isStatusMenuOpen = true;
  if (menu) keepHighlightReadable(menu);
  rebuildStatusMenu(menu);
  giveIconsHighlightedForm(menu);
}

void MenuBarManager::keepHighlightReadable(QMenu* menu) {
  // The desktop's colours, but the item under the pointer or the keyboard on a highlight made
  // darker or lighter (hue kept) until its text reads at 4.5:1, 7:1 under High Contrast: the
  // desktop's own blue under white reads at 3.7:1. Its submenus take the same.
  const bool highContrast = m_services.settings && QuilloraUIThemes::fromStoredValue(m_services.settings->uiTheme()) ==
                                                       QuilloraUITheme::highContrast;
  QPalette palette = QApplication::palette(menu);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::Highlight,
                     ThemePaint::readableFill(palette.color(group, QPalette::Highlight),
                                              palette.color(group, QPalette::HighlightedText), 1.0, highContrast ? 7.0 : 4.5));
  menu->setAttribute(Qt::WA_WindowPropagation);
  menu->setPalette(palette);
}

void MenuBarManager::menuDidClose(QMenu*) {
  m_isStatusMenuOpen = false;
  if (m_hasPendingItemRecreation) {
    m_hasPendingItemRecreation = false;
    m_hasPendingStatusMenuRebuild = false;
    QPointer<MenuBarManager> self(this);
    m_services.scheduler->async([self] {
      if (self) self->forceRecreateMenuBar();
    });
    return;
  }
  if (!m_hasPendingStatusMenuRebuild) return;
  m_hasPendingStatusMenuRebuild = false;
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (!self || !self->statusMenu()) return;
    if (self->m_isStatusMenuOpen) {
      self->m_hasPendingStatusMenuRebuild = true;
      return;
    }
    self->m_hasPendingStatusMenuRebuild = false;
    self->recreateMenuForDisplayMode();
  });
}

void MenuBarManager::requestMenuRecreation() {
  if (m_isStatusMenuOpen) {
    m_hasPendingStatusMenuRebuild = true;
    return;
  }
  m_hasPendingStatusMenuRebuild = false;
  recreateMenuForDisplayMode();
}

// --- Badge and tooltip ---------------------------------------------------------------------

QImage MenuBarManager::baseStatusSymbol() const {
  const QIcon icon = QIcon::fromTheme(QStringLiteral("camera.fill"));
  if (icon.isNull()) return {};
  QImage image = icon.pixmap(kStatusSymbolSize, kStatusSymbolScale).toImage();
  if (image.isNull()) return {};
  image.setDevicePixelRatio(kStatusSymbolScale);
  return image;
}

bool MenuBarManager::recordingBadgeApplies() const {
  return isRecognisedEngine(m_services.settings->recordingEngine()) &&
         (m_services.recording->isRecording() || m_services.recording->isPauseHeld());
}

void MenuBarManager::updateStatusItemBadge() {
  if (!m_statusItem) return;
  if (!recordingBadgeApplies()) {
    m_statusItem->setToolTip(idleToolTip);
    applyIconColor();
    return;
  }
  const bool paused = m_services.recording->isCurrentRecordingPaused();
  const QImage symbol = baseStatusSymbol();
  if (symbol.isNull()) return;
  // White reads on a dark panel only: where the desktop tells its panel's text colour, the
  // symbol under the badge is drawn in it.
  const QImage base = tintedStatusSymbol(symbol, PanelIconColours::panelTextColour().value_or(QColor(Qt::white)));
  const QColor fill = colorblindAdjustedNSColor(paused ? SystemColors::orange() : SystemColors::red());
  m_statusItem->setThemeIconName({});  // the badge is ours to show
  m_statusItem->setImage(drawStatusBadge(base, paused, fill), paused ? kPausedDescription : kRecordingDescription);
  m_statusItem->setToolTip(paused ? QStringLiteral("Recording paused") : QStringLiteral("Recording in progress"));
}

void MenuBarManager::startBadgeRefreshTimer() {
  const quint64 generation = ++m_nextBadgeTimer;
  m_badgeTimerGeneration = generation;
  scheduleBadgeTick(generation);
}

void MenuBarManager::scheduleBadgeTick(quint64 generation) {
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->after(kBadgeIntervalMs, [self, generation] {
    if (!self || self->m_badgeTimerGeneration != generation) return;
    if (!self->m_services.recording->isRecording()) {
      self->m_badgeTimerGeneration = 0;
      return;
    }
    self->updateStatusItemBadge();
    self->scheduleBadgeTick(generation);
  }, this);
}

void MenuBarManager::stopBadgeRefreshTimer() { m_badgeTimerGeneration = 0; }

// --- Icon colour ---------------------------------------------------------------------------

std::optional<QImage> MenuBarManager::makeColoredStatusIcon() const {
  const QImage symbol = baseStatusSymbol();
  if (symbol.isNull()) return std::nullopt;
  const bool essential = m_services.settings->uiTheme() == QLatin1String("essential");
  const std::optional<QColor> fill = essential ? std::optional<QColor>(defaultIconColor()) : m_selectedIconColor;
  if (!fill) return std::nullopt;
  return tintedStatusSymbol(symbol, colorblindAdjustedNSColor(*fill));
}

void MenuBarManager::applyIconColor() {
  if (!m_statusItem) {
    qlog(QStringLiteral("❌ Cannot apply color - status item button not available"));
    return;
  }
  if (recordingBadgeApplies()) {
    updateStatusItemBadge();
    return;
  }
  // The default icon is near-white, unreadable on a light panel: while the user keeps it, a panel
  // that takes icon names paints our symbolic icon in its own foreground colour instead. A colour
  // the user chose is shown as chosen.
  const bool keptDefault = m_services.settings->uiTheme() == QLatin1String("essential") ||
                           !m_services.defaults->hasStoredValue(iconColorKey);
  m_statusItem->setThemeIconName(keptDefault ? QStringLiteral("quillora-symbolic") : QString());
  if (const std::optional<QImage> coloured = makeColoredStatusIcon()) {
    m_statusItem->setImage(*coloured, iconDescription);
  } else {
    m_statusItem->setImage(baseStatusSymbol(), iconDescription);
    qlog(QStringLiteral("⚠️ Failed to create colored icon, using default"));
  }
  m_statusItem->setVisible(true);
}

void MenuBarManager::applyCustomIconColor(const QColor& color) {
  if (m_services.settings->uiTheme() == QLatin1String("essential")) return;
  m_selectedIconColor = color;
  saveIconColor();
  applyIconColor();
}
