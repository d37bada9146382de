#include "recording/overlays/views/recording_controls_help_popover.h"

#include "platform/desktop/desktop_session.h"
#include "platform/desktop/x11_pointer_monitor.h"
#include "recording/overlays/views/floating_overlay_window.h"
#include "ui/theme/views/themed_root.h"

#include <QApplication>
#include <QCursor>
#include <QWindow>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <utility>

namespace {

double cornerRadius(const ThemeContext& ctx) { return ctx.theme == QuilloraUITheme::highContrast ? 4 : 10; }

// The help closed by an Escape the watcher had not seen yet: it is that Escape's, for a moment.
QElapsedTimer& closedByUnclaimedEscape() {
  static QElapsedTimer timer;
  return timer;
}
constexpr qint64 kEscapeClaimMs = 1000;

}  // namespace

RecordingControlsHelpPopover::RecordingControlsHelpPopover(QWidget* anchor, std::function<void()> onClosed,
                                                           CaptureExclusionRegistry& exclusions)
    // Not a popup: a popup grabs the keyboard and the pointer, so the recording's hot keys would not
    // fire and the first click on Stop would only close the help. Placed by us, outside the
    // window manager's stacking, above the bar.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint |
                           Qt::X11BypassWindowManagerHint),
      m_anchor(anchor),
      m_onClosed(std::move(onClosed)) {
  setObjectName(QStringLiteral("RecordingControlsHelpPopover"));
  setFocusPolicy(Qt::StrongFocus);
  // The bar going away takes its help with it.
  connect(anchor, &QObject::destroyed, this, &QWidget::hide);
  qApp->installEventFilter(this);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  if (AppSettings* settings = ThemeEnvironment::settings(anchor)) ThemedRoot::install(this, *settings);
  const ThemeContext ctx = ThemeEnvironment::context(anchor);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kInset, kInset, kInset, kInset);
  layout->setSpacing(6);
  auto* title = new QLabel(titleText(), this);
  title->setObjectName(QStringLiteral("title"));
  title->setTextFormat(Qt::PlainText);
  title->setFont(themedFont(font(), 13, QFont::DemiBold));
  title->setStyleSheet(QStringLiteral("color: %1;").arg(ctx.k.textPrimary.name(QColor::HexArgb)));
  auto* body = new QLabel(bodyText(), this);
  body->setObjectName(QStringLiteral("body"));
  body->setTextFormat(Qt::PlainText);
  body->setWordWrap(true);
  body->setFont(themedFont(font(), 12, QFont::Normal));
  body->setStyleSheet(QStringLiteral("color: %1;").arg(ctx.k.textSecondary.name(QColor::HexArgb)));
  body->setFixedWidth(kContentWidth);
  layout->addWidget(title);
  layout->addWidget(body);
  setAccessibleName(titleText() + QLatin1Char(' ') + bodyText());
  adjustSize();
  resize(qMax(kContentWidth + 2 * kInset, width()), qMax(80, height()));
  // Without a compositing manager the corners outside the card would show black.
  new RoundedCardCutter(this, cornerRadius(ctx));
  // It stays up while the recording runs: left out of the movie as the bar it explains is.
  new CaptureExclusionKeeper(this, exclusions);
}

RecordingControlsHelpPopover::~RecordingControlsHelpPopover() = default;

QString RecordingControlsHelpPopover::titleText() { return QStringLiteral("Session bar"); }

QString RecordingControlsHelpPopover::bodyText() { return bodyText(DesktopSession::isWayland()); }

QString RecordingControlsHelpPopover::bodyText(bool barIsRecorded) {
  return (barIsRecorded ? QStringLiteral("On this desktop this toolbar shows in recordings. ")
                        : QStringLiteral("This toolbar is not recorded. ")) +
         QStringLiteral(
      "Pause, resume, or stop here; drag or resize as you like. The microphone icon "
      "is status only. Change the mic in Settings \u2192 Recording \u2192 Recording Target. Hide it in Settings "
      "\u2192 Appearance \u2192 Interface Theme \u2192 Settings Window & Menu\u2026 \u2192 What Appears in Recordings "
      "\u2192 Session bar.");
}

void RecordingControlsHelpPopover::place() {
  if (!m_anchor) return;
  const QPoint anchorTop = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, 0));
  QPoint origin(anchorTop.x() - width() / 2, anchorTop.y() - height() - 4);
  if (QScreen* screen = QGuiApplication::screenAt(anchorTop)) {
    const QRect v = screen->availableGeometry();
    // No room above: below the whole bar, never over its buttons (a click meant for Stop would
    // land on the help).
    if (origin.y() < v.top()) origin.setY(m_anchor->window()->geometry().bottom() + 1 + 4);
    origin.setX(qMin(qMax(origin.x(), v.left()), v.right() + 1 - width()));
  }
  if (pos() != origin) move(origin);
}

void RecordingControlsHelpPopover::presentAboveAnchor() {
  if (!m_anchor) return;
  place();
  show();
  // Focused (not grabbed) so that Escape reaches it; a click in another window moves the focus away.
  activateWindow();
}

void RecordingControlsHelpPopover::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_presses || DesktopSession::isWayland()) return;
  m_presses = std::make_unique<X11PointerMonitor>();
  X11PointerMonitor::Callbacks callbacks;
  const QPointer<RecordingControlsHelpPopover> self(this);
  callbacks.clicked = [self] {
    if (self) self->closeOnAPressElsewhere();
  };
  if (!m_presses->start(std::move(callbacks))) m_presses.reset();
}

void RecordingControlsHelpPopover::closeOnAPressElsewhere() {
  if (!isVisible()) return;
  const QPoint at = QCursor::pos();
  // Presses on our own windows are seen by the event filter (the help button toggles the help).
  if (frameGeometry().contains(at)) return;
  if (m_anchor && m_anchor->window()->frameGeometry().contains(at)) return;
  if (QWidget* under = QApplication::widgetAt(at); under && under->window() != this) return;
  hide();
}

bool RecordingControlsHelpPopover::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate && isVisible()) hide();
  return QWidget::event(event);
}

bool RecordingControlsHelpPopover::eventFilter(QObject* watched, QEvent* event) {
  // The bar moved (a drag, the program, another display) or changed its size, or the help button
  // moved in it: the help goes with it.
  if (isVisible() && m_anchor && (watched == m_anchor || watched == m_anchor->window()) &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    place();
  // A press on one of our windows that never take the focus (the bar) is a click elsewhere too; it
  // still goes on to what was clicked. The help button itself opens and closes the help.
  if (event->type() == QEvent::MouseButtonPress && isVisible()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool onAnchor = widget && m_anchor && (widget == m_anchor || m_anchor->isAncestorOf(widget));
    if (widget && widget->window() != this && !onAnchor) hide();
  }
  return QWidget::eventFilter(watched, event);
}

bool RecordingControlsHelpPopover::claimEscape() {
  QElapsedTimer& closed = closedByUnclaimedEscape();
  if (closed.isValid()) {
    const bool recent = closed.elapsed() < kEscapeClaimMs;
    closed.invalidate();
    if (recent) return true;
  }
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* help = qobject_cast<RecordingControlsHelpPopover*>(window);
    if (help && help->isVisible() && help->isActiveWindow() && !help->m_escapeClaimed) {
      help->m_escapeClaimed = true;
      return true;
    }
  }
  return false;
}

void RecordingControlsHelpPopover::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (!std::exchange(m_escapeClaimed, false)) closedByUnclaimedEscape().start();
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

void RecordingControlsHelpPopover::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const double radius = cornerRadius(ctx);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.fillPath(shape, ctx.k.surface2);
  p.setPen(QPen(ctx.k.border, 1));
  p.drawPath(shape);
}

void RecordingControlsHelpPopover::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_presses.reset();
  if (auto closed = std::exchange(m_onClosed, nullptr)) closed();
  deleteLater();
}
