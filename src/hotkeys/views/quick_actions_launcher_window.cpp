#include "hotkeys/views/quick_actions_launcher_window.h"

#include "hotkeys/hotkey_manager.h"
#include "hotkeys/quick_actions_launcher.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_geometry.h"
#include "platform/foundation/window_frame_string.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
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

QString sectionColor(QuickActionsSection section) {
  switch (section) {
    case QuickActionsSection::screenshot: return QStringLiteral("#0a84ff");
    case QuickActionsSection::multiDisplay: return QStringLiteral("#bf5af2");
    case QuickActionsSection::recording: return QStringLiteral("#ff453a");
    case QuickActionsSection::camera: return QStringLiteral("#30d158");
    case QuickActionsSection::general: return QStringLiteral("#8e8e93");
    case QuickActionsSection::tools: return QStringLiteral("#ff9f0a");
  }
  return {};
}

}  // namespace

QuickActionsLauncherWindow* QuickActionsLauncherWindow::current() { return g_slot.data(); }

QuickActionsLauncherWindow* QuickActionsLauncherWindow::show(HotkeyManager& manager) {
  if (!g_slot) g_slot = new QuickActionsLauncherWindow(manager);
  QuickActionsLauncherWindow* window = g_slot;
  window->refresh();
  window->QWidget::show();
  window->raise();
  window->activateWindow();
  postVisibilityChanged();
  return window;
}

QuickActionsLauncherWindow::QuickActionsLauncherWindow(HotkeyManager& manager)
    : QWidget(nullptr, Qt::Window), m_manager(manager), m_pinSession(new QuilloraToolkitWindowPinSession(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Quick Actions"));
  setMinimumSize(360, 320);

  auto* outer = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Quick Actions"), this);
  QFont font = title->font();
  font.setBold(true);
  title->setFont(font);
  m_pin = new QPushButton(QStringLiteral("Pin"), this);
  m_pin->setCheckable(true);
  m_pin->setAccessibleName(QStringLiteral("Pin window"));
  connect(m_pin, &QPushButton::clicked, this, [this] { setPinned(!m_pinned); });
  header->addWidget(title);
  header->addStretch();
  header->addWidget(m_pin);
  outer->addLayout(header);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  m_content = new QVBoxLayout(body);
  m_content->setContentsMargins(24, 24, 24, 24);
  m_content->setSpacing(24);
  scroll->setWidget(body);
  outer->addWidget(scroll);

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
  // Queued: a setting may change from inside one of this window's own row clicks.
  connect(&AppSettings::shared(), &AppSettings::settingChanged, this, &QuickActionsLauncherWindow::refresh,
          Qt::QueuedConnection);
}

void QuickActionsLauncherWindow::refresh() {
  while (QLayoutItem* item = m_content->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  const HotkeySettings& settings = m_manager.settings();
  const bool recording = RecordingManager::shared().isRecording();
  const QuickActionsSectionList sections = QuickActionsLauncher::sections(settings);
  if (sections.isEmpty()) {
    auto* empty = new QLabel(QStringLiteral("No actions are available with your current settings."));
    empty->setWordWrap(true);
    m_content->addWidget(empty);
  }
  for (const auto& [section, entries] : sections) {
    auto* block = new QWidget;
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(8);
    auto* header = new QLabel(QuickActionsLauncher::sectionName(section).toUpper());
    header->setContentsMargins(4, 0, 0, 0);
    blockLayout->addWidget(header);
    for (const auto& entry : entries) {
      const QString rowTitle = QuickActionsLauncher::rowTitle(entry, settings, recording);
      const QString shortcut = QuickActionsLauncher::shortcutText(m_manager, entry.action);
      const bool blocked = QuickActionsLauncher::isBlocked(entry.action, m_manager);
      auto* row = new QPushButton(rowTitle + QStringLiteral("\n") + shortcut);
      row->setObjectName(entry.action);
      row->setFlat(true);
      row->setStyleSheet(QStringLiteral("text-align: left; padding: 12px 14px; border-left: 4px solid %1;")
                             .arg(sectionColor(section)));
      row->setEnabled(!blocked);
      row->setAccessibleName(rowTitle + QStringLiteral(". Shortcut: ") + shortcut);
      row->setAccessibleDescription(blocked ? QStringLiteral("Unavailable while recording is active")
                                            : QStringLiteral("Run this action"));
      const QString action = entry.action;
      connect(row, &QPushButton::clicked, this, [this, action] {
        QPointer<QuickActionsLauncherWindow> self(this);
        HotkeyManager& manager = m_manager;
        QuickActionsLauncher::runAction(action, manager, Scheduler::main(), [self, &manager] {
          if (self && self->isVisible()) self->close();
          if (manager.actionTargets().closeSettingsWindowsForCapture)
            manager.actionTargets().closeSettingsWindowsForCapture();
        });
      });
      blockLayout->addWidget(row);
    }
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
  m_pin->setChecked(m_pinned);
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

