#include "settings_window/cardwindows/views/settings_undocked_card_window_controller.h"

#include "platform/desktop/x11_application_connection.h"
#include "platform/foundation/notification_center.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings_window/cards/views/settings_slice_card_content.h"
#include "settings_window/cardwindows/settings_card_window_frames.h"
#include "settings_window/cardwindows/settings_parked_companion_chrome.h"
#include "settings_window/cardwindows/settings_undocked_card_geometry.h"
#include "settings_window/cardwindows/settings_undocked_card_window_session.h"
#include "settings_window/cardwindows/views/settings_parked_camera_capture_header_controls.h"
#include "settings_window/cardwindows/views/settings_undocked_card_hosting_view.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/settings_card_host.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/all_workspaces_keeper.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace undocked_card_window_detail {

constexpr double kCornerScale = 0.68;

// The scrolled content: the card 24 inside, its two shadows drawn around it when the margin is
// see-through, and (for every card but Camera Capture, whose header carries them) the panel's
// pin and pop-in controls at the card's upper trailing corner.
class UndockedCardHolder : public QWidget {
 public:
  UndockedCardHolder(bool translucent, QWidget* card) : m_translucent(translucent), m_card(card) {}
  void setCornerRow(QWidget* row) { m_cornerRow = row; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    placeCornerRow();
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) placeCornerRow();
    return QWidget::event(event);
  }
  void paintEvent(QPaintEvent*) override {
    if (!m_translucent || !m_card) return;
    const ThemeContext ctx = ThemeEnvironment::context(this);
    const QPainterPath shape = ThemePaint::roundedRect(visibleCard(), ctx.d.spacing.cardRadius);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ThemePaint::shadow(p, shape, QColor(0, 0, 0, qRound(255 * (ctx.dark() ? 0.5 : 0.22))), 16, 0, 8);
    ThemePaint::shadow(p, shape, QColor(0, 0, 0, qRound(255 * (ctx.dark() ? 0.28 : 0.12))), 3, 0, 1);
  }

 private:
  // The card's surface: a group box draws it inside the room its own shadows take.
  QRectF visibleCard() const {
    if (const auto* box = m_card->findChild<ModernGroupBox*>())
      return QRectF(box->cardRect()).translated(QPointF(box->mapTo(this, QPoint())));
    return QRectF(m_card->geometry());
  }
  void placeCornerRow() {
    if (!m_cornerRow || !m_card) return;
    const QSize size = m_cornerRow->sizeHint();
    const QRect card = visibleCard().toRect();
    m_cornerRow->setGeometry(card.right() + 1 - 12 - size.width(), card.top() + 12, size.width(), size.height());
    m_cornerRow->raise();
  }

  bool m_translucent;
  QPointer<QWidget> m_card;
  QPointer<QWidget> m_cornerRow;
};

// The panel's root: the margin drag handle behind a scroll view over the card, both filling it.
class UndockedCardRootView : public QWidget {
 public:
  UndockedCardRootView(QWidget* handle, QScrollArea* scroll) : m_handle(handle), m_scroll(scroll) {
    handle->setParent(this);
    scroll->setParent(this);
    scroll->raise();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    m_handle->setGeometry(rect());
    m_scroll->setGeometry(rect());
  }

 private:
  QWidget* m_handle;
  QScrollArea* m_scroll;
};

}  // namespace undocked_card_window_detail

using namespace undocked_card_window_detail;

SettingsUndockedCardPanel::SettingsUndockedCardPanel(SettingsPopoutCardID cardID, QObject* controller,
                                                     std::function<void()> willClose, std::function<void()> frameChanged)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_cardID(cardID),
      m_controller(controller),
      m_willClose(std::move(willClose)),
      m_frameChanged(std::move(frameChanged)) {}

void SettingsUndockedCardPanel::closeEvent(QCloseEvent* event) {
  if (m_controller && m_willClose) m_willClose();
  QWidget::closeEvent(event);
}

void SettingsUndockedCardPanel::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (m_controller && isVisible() && m_frameChanged) m_frameChanged();
}

void SettingsUndockedCardPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window system's resizing (not ours: the band saves at its release).
  if (m_controller && isVisible() && event->spontaneous() && m_frameChanged) m_frameChanged();
}

SettingsUndockedCardWindowController::SettingsUndockedCardWindowController(SettingsPopoutCardID cardID,
                                                                           QWidget* anchorWindow,
                                                                           const SettingsCardWindowEnvironment& environment,
                                                                           std::function<void()> onPopIn, QObject* parent)
    : QObject(parent),
      m_cardID(cardID),
      m_env(environment),
      m_session(new SettingsUndockedCardWindowSession(cardID, this)),
      m_pinSession(new QuilloraToolkitWindowPinSession(this)) {
  auto* panel = new SettingsUndockedCardPanel(
      cardID, this, [this] { windowWillClose(); }, [this] { saveFrame(); });
  panel->setObjectName(QStringLiteral("settingsUndockedCardWindow:") + SettingsPopoutCardIDs::rawValue(cardID));
  panel->setWindowTitle(SettingsPopoutCardIDs::title(cardID));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  // Without a compositing manager a see-through margin would show black: the panel is then
  // painted in the theme's window colour instead.
  const bool translucent = X11ApplicationConnection::compositingManagerRunning();
  panel->setAttribute(Qt::WA_TranslucentBackground, translucent);
  panel->setAutoFillBackground(!translucent);
  panel->setMinimumSize(SettingsPopoutCardIDs::minimumWindowSize(cardID));
  panel->setMaximumSize(SettingsPopoutCardIDs::maximumWindowSize(cardID));
  m_panel = panel;
  placePanel(anchorWindow);
  ThemedRoot::install(panel, *m_env.settings);

  auto* card = new SettingsSliceCardContent(cardID, m_env.adminSession, m_env.account);
  auto* holder = new UndockedCardHolder(translucent, card);
  holder->setObjectName(QStringLiteral("SettingsUndockedCardContent"));
  SettingsCardHost::setHostMode(holder, SettingsCardPopoutHostMode::undockedCompanion);
  SettingsParkedCompanionChromeBox::attach(holder, new SettingsParkedCompanionChromeBox(m_session, onPopIn));
  auto* column = new QVBoxLayout(holder);
  const int margin = int(SettingsUndockedCardGeometry::kMargin);
  column->setContentsMargins(margin, margin, margin, margin);
  column->addWidget(card);
  column->addStretch(1);
  if (cardID != SettingsPopoutCardID::cameraCapture) {
    QWidget* corner = makeParkedCardControlsRow(*m_env.settings, m_session, onPopIn, kCornerScale);
    corner->setObjectName(QStringLiteral("SettingsUndockedCardCornerControls"));
    corner->setParent(holder);
    holder->setCornerRow(corner);
  }

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("SettingsUndockedCardScrollView"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  holder->setAutoFillBackground(false);
  scroll->setWidget(holder);
  auto* root = new UndockedCardRootView(new SettingsUndockedCardMarginDragHandleView, scroll);

  m_hostingView = new SettingsUndockedCardHostingView(root, panel);
  m_hostingView->setResizeMinSize(QSizeF(SettingsPopoutCardIDs::minimumWindowSize(cardID)));
  m_hostingView->setResizeMaxSize(QSizeF(SettingsPopoutCardIDs::maximumWindowSize(cardID)));
  m_hostingView->setOnResizeFinished([this] { saveFrame(); });
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_hostingView);

  connect(m_session, &SettingsUndockedCardWindowSession::pinRequested, this,
          &SettingsUndockedCardWindowController::setPinned);
  m_pinSession->window = panel;
  m_pinSession->setPinned(false);
  keepOnAllWorkspaces(panel);
  if (m_env.mover)
    m_env.mover->registerWindow(panel, /*allowsBackgroundDrag=*/true, /*appliesSettingsSliceCaptureSharing=*/true);
}

SettingsUndockedCardWindowController::~SettingsUndockedCardWindowController() {
  if (m_env.recordingManager) m_env.recordingManager->unregisterSettingsUndockedCardWindowController(this);
  delete m_panel.data();
}

bool SettingsUndockedCardWindowController::isVisible() const { return m_panel && m_panel->isVisible(); }

QString SettingsUndockedCardWindowController::quitProtectionWindowID() const {
  return QStringLiteral("card:") + SettingsPopoutCardIDs::rawValue(m_cardID);
}

void SettingsUndockedCardWindowController::placePanel(QWidget* anchorWindow) {
  if (const auto frame = SettingsCardWindowFrames::restoreUndocked(m_env.settings->defaults(), m_cardID,
                                                                    SettingsCardWindowFrames::screenAreas())) {
    m_panel->setGeometry(frame->toRect());
    return;
  }
  const QSizeF size(SettingsPopoutCardIDs::defaultWindowSize(m_cardID));
  if (!anchorWindow) {
    m_panel->setGeometry(SettingsCardWindowFrames::centredOnPrimaryScreen(size).toRect());
    return;
  }
  const QScreen* screen = anchorWindow->screen() ? anchorWindow->screen() : QGuiApplication::primaryScreen();
  const std::optional<QRectF> area = screen ? std::optional<QRectF>(screen->availableGeometry()) : std::nullopt;
  m_panel->setGeometry(
      SettingsUndockedCardGeometry::placeNearAnchor(QRectF(anchorWindow->frameGeometry()), size, area).toRect());
}

void SettingsUndockedCardWindowController::present() {
  if (!m_panel) return;
  m_panel->show();
  m_panel->raise();
  m_panel->activateWindow();
  if (m_env.recordingManager) m_env.recordingManager->registerSettingsUndockedCardWindowController(this);
  postVisibilityChanged();
}

void SettingsUndockedCardWindowController::setPinned(bool pinned) {
  m_session->setWindowPinned(pinned);
  m_pinSession->setPinned(pinned);
  postVisibilityChanged();
}

void SettingsUndockedCardWindowController::close() {
  if (m_panel) m_panel->close();
}

void SettingsUndockedCardWindowController::saveFrame() {
  if (!m_panel || !m_env.settings) return;
  SettingsCardWindowFrames::saveUndocked(m_env.settings->defaults(), m_cardID, QRectF(m_panel->geometry()));
}

void SettingsUndockedCardWindowController::windowWillClose() {
  if (m_closing) return;
  m_closing = true;
  saveFrame();
  if (m_env.recordingManager) m_env.recordingManager->unregisterSettingsUndockedCardWindowController(this);
  // The panel deletes itself once closed; the controller goes with it.
  m_panel = nullptr;
  emit closing(this);
  postVisibilityChanged();
  deleteLater();
}

void SettingsUndockedCardWindowController::postVisibilityChanged() {
  NotificationCenter* center = m_env.center ? m_env.center : &NotificationCenter::defaultCenter();
  center->post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}
