#include "settings_window/cardwindows/views/settings_parked_card_modeless_prompt.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/desktop/x11_application_connection.h"
#include "settings_window/cardwindows/settings_card_window_frames.h"
#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "settings_window/cardwindows/settings_undocked_card_geometry.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/all_workspaces_keeper.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace parked_prompt_detail {

constexpr int kPromptWidth = 380;

// The prompt's window: a close request never closes it (it cancels an open prompt), and Return
// confirms whatever has the focus inside.
class PromptPanel : public QWidget {
 public:
  explicit PromptPanel(SettingsParkedCardModelessPromptController* controller)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_controller(controller) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (m_controller) m_controller->cancel();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_controller) {
      m_controller->confirm();
      return event->accept();
    }
    QWidget::keyPressEvent(event);
  }

 private:
  QPointer<SettingsParkedCardModelessPromptController> m_controller;
};

// The prompt itself: the message, its explanation and the buttons on the theme's window colour
// in a rounded frame.
class PromptView : public QWidget {
 public:
  PromptView(const SettingsParkedCardPromptContent& content, const QColor& confirmTint,
             SettingsParkedCardModelessPromptController* controller) {
    setObjectName(QStringLiteral("SettingsParkedCardModelessPrompt"));
    setAccessibleName(content.messageText);
    setFixedWidth(kPromptWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new SettingsText(content.messageText, SettingsTextStyle::body, QFont::DemiBold,
                                       SettingsText::Tone::primary));
    column->addWidget(new SettingsText(content.informativeText, SettingsTextStyle::subheadline, QFont::Normal,
                                       SettingsText::Tone::secondary));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    if (content.cancelButtonTitle) {
      auto* cancel = new GlassyButton(*content.cancelButtonTitle);
      cancel->setObjectName(QStringLiteral("SettingsParkedCardPromptCancelButton"));
      QObject::connect(cancel, &QAbstractButton::clicked, controller,
                       &SettingsParkedCardModelessPromptController::cancel, Qt::QueuedConnection);
      row->addWidget(cancel);
    }
    auto* confirm = new GlassyButton(content.confirmButtonTitle);
    confirm->setObjectName(QStringLiteral("SettingsParkedCardPromptConfirmButton"));
    confirm->setProminent(true);
    confirm->setColor(confirmTint);
    // Queued: the answer deletes this view, which must not happen inside its own button's signal.
    QObject::connect(confirm, &QAbstractButton::clicked, controller,
                     &SettingsParkedCardModelessPromptController::confirm, Qt::QueuedConnection);
    row->addWidget(confirm);
    column->addLayout(row);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ThemeContext ctx = ThemeEnvironment::context(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    ThemePaint::fill(p, ThemePaint::roundedRect(frame, 12), ctx.d.colors.windowBackground);
    ThemePaint::innerStroke(p, frame, 12, atPercent(ctx.d.colors.primaryText, 30), 1);
  }
};

// The window highlight colour (orange in place of brown) as the colour-vision mapping shows it.
QColor confirmTint(const AppSettings& settings) {
  QColor tint = AppearanceSettings::windowHighlightColor(settings);
  if (isBrownColor(tint)) tint = SystemColors::orange();
  return colorblindAdjustedNSColor(tint);
}

}  // namespace parked_prompt_detail

using namespace parked_prompt_detail;

SettingsParkedCardModelessPromptController& SettingsParkedCardModelessPromptController::shared() {
  static auto* controller = new SettingsParkedCardModelessPromptController(AppSettings::shared());
  return *controller;
}

SettingsParkedCardModelessPromptController::SettingsParkedCardModelessPromptController(AppSettings& settings,
                                                                                       QObject* parent)
    : QObject(parent), m_settings(settings) {
  auto* panel = new PromptPanel(this);
  panel->setObjectName(QStringLiteral("SettingsParkedCardModelessPromptPanel"));
  panel->setWindowTitle(QStringLiteral("Quillora"));
  // Without a compositing manager the see-through corners would show black.
  const bool translucent = X11ApplicationConnection::compositingManagerRunning();
  panel->setAttribute(Qt::WA_TranslucentBackground, translucent);
  panel->setAutoFillBackground(!translucent);
  panel->resize(kPromptWidth, 160);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  ThemedRoot::install(panel, settings);
  keepOnAllWorkspaces(panel);
  m_panel = panel;
}

SettingsParkedCardModelessPromptController::~SettingsParkedCardModelessPromptController() {
  removeKeyMonitor();
  if (ParkedCardTurnOffAskPrompt::installed() == this) ParkedCardTurnOffAskPrompt::install(nullptr);
  delete m_panel.data();
}

void SettingsParkedCardModelessPromptController::showPopInConfirmation(const QString& cardTitle, QWidget* anchorWindow,
                                                                       std::function<void()> onConfirm,
                                                                       std::function<void()> onCancel) {
  show(SettingsParkedCardPromptContent::popInConfirmation(cardTitle), anchorWindow, std::move(onConfirm),
       std::move(onCancel));
}

void SettingsParkedCardModelessPromptController::showTurnOffAskConfirmation(QWidget* anchorWindow,
                                                                            std::function<void()> onConfirm) {
  show(SettingsParkedCardPromptContent::turnOffAskConfirmation(), anchorWindow, std::move(onConfirm));
}

void SettingsParkedCardModelessPromptController::showPinnedNotice(QWidget* anchorWindow) {
  show(SettingsParkedCardPromptContent::pinnedNotice(), anchorWindow, {});
}

void SettingsParkedCardModelessPromptController::showPopInAllConfirmation(QWidget* anchorWindow,
                                                                          std::function<void()> onConfirm) {
  if (!SettingsParkedCompanionsStore::hasParkedCards()) return;
  show(SettingsParkedCardPromptContent::popInAllConfirmation(), anchorWindow, std::move(onConfirm));
}

void SettingsParkedCardModelessPromptController::show(const SettingsParkedCardPromptContent& content,
                                                      QWidget* anchorWindow, std::function<void()> onConfirm,
                                                      std::function<void()> onCancel) {
  // Under the test host a prompt with nowhere to appear is left out.
  if (!anchorWindow && qEnvironmentVariableIsSet("QUILLORA_TEST_HOST")) return;
  m_answer.begin(std::move(onConfirm), std::move(onCancel));
  if (!m_panel) return;
  discardView();
  auto* view = new PromptView(content, confirmTint(m_settings), this);
  m_panel->layout()->addWidget(view);
  m_view = view;

  const QSize fitting(kPromptWidth, view->hasHeightForWidth() ? view->heightForWidth(kPromptWidth)
                                                              : view->sizeHint().height());
  const QSize size = SettingsParkedCardPromptGeometry::contentSize(QSizeF(fitting)).toSize();
  m_panel->setFixedSize(size);
  QWidget* anchor = anchorWindow ? anchorWindow->window() : nullptr;
  if (anchor && anchor->isVisible()) {
    m_panel->move(SettingsParkedCardPromptGeometry::origin(QRectF(anchor->frameGeometry()), QSizeF(size)).toPoint());
  } else {
    m_panel->move(SettingsCardWindowFrames::centredOnPrimaryScreen(QSizeF(size)).topLeft().toPoint());
  }
  removeKeyMonitor();
  qApp->installEventFilter(this);
  m_keyMonitorInstalled = true;
  m_panel->show();
  m_panel->raise();
  m_panel->activateWindow();
}

void SettingsParkedCardModelessPromptController::confirm() {
  if (m_answer.isFinished()) return;
  const std::function<void()> action = m_answer.confirm();
  hidePrompt();
  if (action) action();
}

void SettingsParkedCardModelessPromptController::cancel() {
  if (!m_answer.cancel()) return;
  const std::function<void()> action = m_answer.takeCancelAction();
  hidePrompt();
  if (action) action();
}

bool SettingsParkedCardModelessPromptController::isShowing() const { return m_panel && m_panel->isVisible(); }

void SettingsParkedCardModelessPromptController::hidePrompt() {
  removeKeyMonitor();
  if (m_panel) m_panel->hide();
  discardView();
}

// The answered view is deleted later (its own button may still be on the stack), but it leaves
// the panel's layout now: lingering there it would take room from the next prompt's view and
// squeeze that view's buttons to nothing, where a click no longer lands.
void SettingsParkedCardModelessPromptController::discardView() {
  if (!m_view) return;
  m_view->hide();
  if (m_panel && m_panel->layout()) m_panel->layout()->removeWidget(m_view);
  m_view->deleteLater();
  m_view = nullptr;
}

void SettingsParkedCardModelessPromptController::removeKeyMonitor() {
  if (!m_keyMonitorInstalled) return;
  qApp->removeEventFilter(this);
  m_keyMonitorInstalled = false;
}

// Escape is the prompt's own: in its window it cancels (once) and goes no further; every other
// key, and Escape in any other window, passes on.
bool SettingsParkedCardModelessPromptController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
    return QObject::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !m_panel || widget->window() != m_panel) return QObject::eventFilter(watched, event);
  cancel();
  return true;
}
