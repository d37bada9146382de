#include "hotkeys/views/quick_actions_launcher_window.h"
#include "platform/desktop/window_bring_forward.h"

#include "colour_vision/colour_vision_mapping.h"
#include "hotkeys/hotkey_manager.h"
#include "hotkeys/quick_actions_launcher.h"
#include "hotkeys/views/quick_actions_launcher_rows.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_geometry.h"
#include "platform/foundation/window_frame_string.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/settings_row_divider.h"
#include "ui/kit/views/tools_label.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kFrameKey = QStringLiteral("QuickActionsLauncherWindowFrame");
QPointer<QuickActionsLauncherWindow> g_slot;

void postVisibilityChanged() {
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

QList<QRectF> launcherScreenAreas() {
  QList<QRectF> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens << QRectF(screen->availableGeometry());
  return screens;
}

// The system colour of each section through the colour-vision mapping; gray stays as it is.
QColor sectionColour(QuickActionsSection section) {
  switch (section) {
    case QuickActionsSection::screenshot: return colorblindAdjustedColor(SystemColors::blue());
    case QuickActionsSection::multiDisplay: return colorblindAdjustedColor(SystemColors::purple());
    case QuickActionsSection::recording: return colorblindAdjustedColor(SystemColors::red());
    case QuickActionsSection::camera: return colorblindAdjustedColor(SystemColors::green());
    case QuickActionsSection::general: return SystemColors::gray();
    case QuickActionsSection::tools: return colorblindAdjustedColor(SystemColors::orange());
  }
  return SystemColors::gray();
}

// The title-bar button that opens the Settings Windows manager: its symbol, texts and name.
struct TitleBarControl {
  QString symbol;
  QString help;
  QString name;
  QString hint;
  QString identifier;
};

ArchiverCompactIconButton* titleBarButton(const TitleBarControl& control, HotkeyManager& manager, QWidget* parent) {
  auto* button = new ArchiverCompactIconButton(control.symbol, parent);
  button->setObjectName(control.identifier);
  button->setToolTip(control.help);
  button->setAccessibleName(control.name);
  button->setAccessibleDescription(control.hint);
  // Orange stands in for blue where blue and yellow are hard to tell apart; refreshed with the
  // theme and the colour-vision settings.
  auto accent = [button] {
    const bool blueYellow = AppSettings::shared().blueYellowColorblindModeEnabled();
    button->setAccent(colorblindAdjustedColor(blueYellow ? SystemColors::orange() : SystemColors::blue()));
  };
  accent();
  QObject::connect(&AppSettings::shared(), &AppSettings::settingChanged, button, accent);
  QObject::connect(button, &QAbstractButton::clicked, button, [&manager] {
    if (manager.actionTargets().presentSettingsWindowsManager) manager.actionTargets().presentSettingsWindowsManager();
    postVisibilityChanged();
  });
  return button;
}

}  // namespace

QuickActionsLauncherWindow* QuickActionsLauncherWindow::current() { return g_slot.data(); }

QuickActionsLauncherWindow* QuickActionsLauncherWindow::show(HotkeyManager& manager) {
  if (!g_slot) g_slot = new QuickActionsLauncherWindow(manager);
  QuickActionsLauncherWindow* window = g_slot;
  window->refresh();
  WindowBringForward::present(window);
  postVisibilityChanged();
  return window;
}

QuickActionsLauncherWindow::QuickActionsLauncherWindow(HotkeyManager& manager)
    : QWidget(nullptr, Qt::Window), m_manager(manager), m_pinSession(new QuilloraToolkitWindowPinSession(this)) {
  setObjectName(QStringLiteral("quickActionsLauncher"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Quick Actions"));
  applyImmersiveWindowStyle(this);
  setMinimumSize(360, 320);
  ThemedRoot::install(this, AppSettings::shared());

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  m_content = new QVBoxLayout(body);
  m_content->setContentsMargins(24, 24, 24, 24);
  m_content->setSpacing(24);
  scroll->setWidget(body);
  // The window's background shows through the scroll view.
  scroll->viewport()->setAutoFillBackground(false);
  body->setAutoFillBackground(false);

  QuilloraImmersiveBarOptions options;
  options.title = QStringLiteral("Quick Actions");
  options.accessibilityWindowLabel = QString();
  options.onPinToggle = [self = QPointer<QuickActionsLauncherWindow>(this)] {
    if (self) self->setPinned(!self->isPinned());
  };
  m_chrome = new QuilloraImmersiveWindowChrome(options, scroll, makeTitleBarControls(), nullptr, AppSettings::shared(), this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(m_chrome);

  m_restoring = true;
  if (!restoreSavedFrame()) {
    resize(420, 480);
    if (QScreen* screen = QGuiApplication::primaryScreen())
      move(WindowFrameGeometry::centredFrame(QSizeF(size()), QRectF(screen->availableGeometry())).topLeft().toPoint());
  }
  m_restoring = false;
  applyPinState();

  connect(&manager, &HotkeyManager::hotkeysChanged, this, &QuickActionsLauncherWindow::refresh);
  connect(&RecordingManager::shared(), &RecordingManager::stateChanged, this, &QuickActionsLauncherWindow::refresh);
  // Queued: a setting may change from inside one of this window's own row clicks. The section
  // colours follow the colour-vision settings this way too.
  connect(&AppSettings::shared(), &AppSettings::settingChanged, this, &QuickActionsLauncherWindow::refresh,
          Qt::QueuedConnection);
}

// The Settings Windows manager's button when the setting offers it; else the parked cards' button
// while a card is parked; else nothing.
QWidget* QuickActionsLauncherWindow::makeTitleBarControls() {
  auto* controls = new QWidget;
  auto* row = new QHBoxLayout(controls);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* manager = titleBarButton({QStringLiteral("rectangle.on.rectangle"), QStringLiteral("Show Settings Windows"),
                                  QStringLiteral("Settings Windows"),
                                  QStringLiteral("Opens a list of open settings slices and related chrome windows."),
                                  QStringLiteral("QuickActionsSettingsWindowsManagerButton")},
                                 m_manager, controls);
  auto* parked = titleBarButton({QStringLiteral("rectangle.stack"),
                                 QStringLiteral("Opens Settings Windows to manage parked cards"),
                                 QStringLiteral("Parked Settings Cards"),
                                 QStringLiteral("Opens Settings Windows to manage parked cards."),
                                 QStringLiteral("QuickActionsParkedCardsListButton")},
                                m_manager, controls);
  row->addWidget(manager);
  row->addWidget(parked);
  auto update = [this, manager, parked] {
    const HotkeySettings& settings = m_manager.settings();
    const bool offersManager = settings.showSettingsWindowsManagerOnSettingsSections();
    manager->setVisible(offersManager);
    parked->setVisible(!offersManager && settings.hasParkedCards());
  };
  update();
  connect(&AppSettings::shared(), &AppSettings::settingChanged, controls, update, Qt::QueuedConnection);
  connect(&m_manager, &HotkeyManager::hotkeysChanged, controls, update);
  return controls;
}

void QuickActionsLauncherWindow::refresh() {
  while (QLayoutItem* item = m_content->takeAt(0)) {
    // Gone from the window at once; deleted once this call (maybe a row's click) has returned.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const HotkeySettings& settings = m_manager.settings();
  const bool recording = RecordingManager::shared().isRecording();
  const QuickActionsSectionList sections = QuickActionsLauncher::sections(settings);
  if (sections.isEmpty()) {
    auto* empty = new ToolsLabel(QStringLiteral("No actions are available with your current settings."),
                                 ToolsTextStyle::body, QFont::Normal, ToolsLabel::Foreground::secondary);
    empty->setObjectName(QStringLiteral("noQuickActions"));
    m_content->addWidget(empty);
  }
  for (const auto& [section, entries] : sections) {
    auto* block = new QWidget;
    block->setObjectName(QuickActionsLauncher::sectionName(section));
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(8);
    blockLayout->addWidget(new QuickActionsSectionHeader(QuickActionsLauncher::sectionName(section)));
    auto* card = new QuickActionsCard;
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QColor colour = sectionColour(section);
    for (const auto& entry : entries) {
      if (rows->count() > 0) rows->addWidget(new SettingsRowDivider);
      QuickActionsRow::Content content;
      content.action = entry.action;
      content.title = QuickActionsLauncher::rowTitle(entry, settings, recording);
      content.shortcut = QuickActionsLauncher::shortcutText(m_manager, entry.action);
      content.symbol = QuickActionsLauncher::symbolName(entry.action, recording);
      content.colour = colour;
      content.blocked = QuickActionsLauncher::isBlocked(entry.action, m_manager);
      auto* row = new QuickActionsRow(content);
      const QString action = entry.action;
      connect(row, &QuickActionsRow::clicked, this, [this, action] {
        QPointer<QuickActionsLauncherWindow> self(this);
        HotkeyManager& manager = m_manager;
        QuickActionsLauncher::runAction(action, manager, Scheduler::main(), [self, &manager] {
          if (self && self->isVisible()) self->close();
          if (manager.actionTargets().closeSettingsWindowsForCapture)
            manager.actionTargets().closeSettingsWindowsForCapture();
        });
      });
      rows->addWidget(row);
    }
    blockLayout->addWidget(card);
    m_content->addWidget(block);
  }
  m_content->addStretch();
}

void QuickActionsLauncherWindow::setPinned(bool pinned) {
  m_pinned = pinned;
  applyPinState();
  if (pinned && !isVisible()) {
    QWidget::show();
    raise();
  }
  postVisibilityChanged();
}

void QuickActionsLauncherWindow::applyPinState() {
  m_pinSession->window = this;
  m_pinSession->setPinned(m_pinned);
  m_chrome->titleBar()->setPinned(m_pinned);
}

bool QuickActionsLauncherWindow::restoreSavedFrame() {
  const auto frame = WindowFrameGeometry::restorableFrame(UserDefaults::standard().stringValue(kFrameKey),
                                                          QSizeF(360, 320), launcherScreenAreas());
  if (!frame) return false;
  setGeometry(frame->toRect());
  return true;
}

void QuickActionsLauncherWindow::saveFrame() {
  UserDefaults::standard().set(kFrameKey, WindowFrameString::encode(QRectF(geometry())));
}

void QuickActionsLauncherWindow::closeEvent(QCloseEvent* event) {
  saveFrame();
  if (g_slot == this) g_slot = nullptr;
  postVisibilityChanged();
  QWidget::closeEvent(event);
}

void QuickActionsLauncherWindow::resizeEvent(QResizeEvent* event) {
  if (!m_restoring && isVisible()) saveFrame();
  QWidget::resizeEvent(event);
}

// The theme's window background, under the title bar too.
void QuickActionsLauncherWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ThemeEnvironment::context(this).d.colors.windowBackground);
}
