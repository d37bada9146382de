#include "recording/overlays/views/recording_paused_overlay.h"

#include "platform/desktop/x11_application_connection.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/overlays/recording_control_bar_text.h"
#include "recording/overlays/views/overlay_glyphs.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QShowEvent>
#include <QPainterPath>
#include <QVBoxLayout>

namespace paused_overlay_parts {

QColor adjustedOrange(double alpha) {
  QColor orange = colorblindAdjustedColor(QColor(255, 149, 0));
  orange.setAlphaF(orange.alphaF() * alpha);
  return orange;
}

class PauseSymbol : public QWidget {
 public:
  explicit PauseSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(40, 40); }
  double opacity = 1.0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setOpacity(opacity);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(adjustedOrange(1.0));
    p.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
    p.setBrush(Qt::white);
    const QPointF c = QRectF(rect()).center();
    p.drawRoundedRect(QRectF(c.x() - 7, c.y() - 8, 5, 16), 1, 1);
    p.drawRoundedRect(QRectF(c.x() + 2, c.y() - 8, 5, 16), 1, 1);
  }
};

class ResumeButton : public QAbstractButton {
 public:
  explicit ResumeButton(QWidget* parent) : QAbstractButton(parent) {
    setText(QStringLiteral("Resume"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Resume recording"));
    setToolTip(QStringLiteral("Resume the paused screen recording"));
    setAttribute(Qt::WA_Hover);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    setFont(f);
  }
  QSize sizeHint() const override {
    return {14 + 14 + 6 + fontMetrics().horizontalAdvance(text()) + 14, 7 + qMax(14, fontMetrics().height()) + 7};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, adjustedOrange(underMouse() ? 1.0 : 0.85));
    OverlayGlyphs::paint(p, QRectF(14, r.center().y() - 7, 14, 14), QStringLiteral("play.circle.fill"), Qt::white);
    p.setPen(Qt::white);
    p.drawText(r.adjusted(14 + 14 + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
  }
};

}  // namespace paused_overlay_parts

using namespace paused_overlay_parts;

RecordingPausedOverlay::RecordingPausedOverlay(Scheduler& scheduler, const QString& pauseShortcut,
                                               std::function<void()> resume)
    : QWidget(nullptr), m_scheduler(scheduler), m_pausedAtMs(scheduler.monotonicMs()) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(18, 12, 18, 12);
  row->setSpacing(14);

  auto* handle = new QWidget(this);
  handle->setObjectName(QStringLiteral("pausedOverlayDragArea"));
  handle->setAccessibleDescription(QStringLiteral("Drag to reposition pause overlay"));
  handle->setProperty(QuilloraBorderlessWindowMovementController::kDragHandleProperty, true);
  auto* group = new QHBoxLayout(handle);
  group->setContentsMargins(0, 0, 0, 0);
  group->setSpacing(14);
  m_symbol = new PauseSymbol(handle);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* title = new QLabel(QStringLiteral("Recording Paused"), handle);
  QFont titleFont = font();
  titleFont.setPixelSize(13);
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setStyleSheet(QStringLiteral("color: white;"));
  m_clock = new QLabel(handle);
  m_clock->setObjectName(QStringLiteral("pauseClock"));
  QFont clockFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  clockFont.setPixelSize(12);
  m_clock->setFont(clockFont);
  m_clock->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 217);"));
  m_hint = new QLabel(hintText(pauseShortcut), handle);
  m_hint->setObjectName(QStringLiteral("pauseHint"));
  QFont hintFont = font();
  hintFont.setPixelSize(11);
  m_hint->setFont(hintFont);
  m_hint->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 166);"));
  for (QLabel* label : {title, m_clock, m_hint}) {
    label->setTextFormat(Qt::PlainText);
    label->setProperty(QuilloraBorderlessWindowMovementController::kDragHandleProperty, true);
    texts->addWidget(label);
  }
  m_symbol->setProperty(QuilloraBorderlessWindowMovementController::kDragHandleProperty, true);
  group->addWidget(m_symbol);
  group->addLayout(texts);
  row->addWidget(handle, 1);

  m_resume = new ResumeButton(this);
  m_resume->setObjectName(QStringLiteral("resumeButton"));
  connect(m_resume, &QAbstractButton::clicked, this, [resume = std::move(resume)] {
    qlog(QStringLiteral("▶️ RecordingPausedOverlay: Resume button clicked"));
    if (resume) resume();
  });
  row->addWidget(m_resume, 0, Qt::AlignVCenter);
  tick();
}

QString RecordingPausedOverlay::hintText(const QString& pauseShortcut) {
  return pauseShortcut.isEmpty() ? QStringLiteral("or use the system tray") : QStringLiteral("or press ") + pauseShortcut;
}

QString RecordingPausedOverlay::clockText() const { return m_clock->text(); }
QString RecordingPausedOverlay::hint() const { return m_hint->text(); }

void RecordingPausedOverlay::tick() {
  const double seconds = double(m_scheduler.monotonicMs() - m_pausedAtMs) / 1000.0;
  m_clock->setText(QStringLiteral("Paused for ") + RecordingControlBarText::pausedDuration(seconds));
  // The slow pulse of the symbol: 0.9 s each way.
  const qint64 phase = (m_scheduler.monotonicMs() - m_pausedAtMs) / 900;
  static_cast<PauseSymbol*>(m_symbol)->opacity = phase % 2 ? 0.55 : 1.0;
  m_symbol->update();
  if (isVisible()) cutWindowToPanel();
  m_scheduler.after(
      1000 - int((m_scheduler.monotonicMs() - m_pausedAtMs) % 1000), [this] { tick(); }, this);
}

void RecordingPausedOverlay::cutWindowToPanel() {
  if (!isWindow() || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  // Without a compositing manager the transparent corners show black: the window is cut to the
  // panel's rounded shape instead, so the screen shows there. Checked again each second, as a
  // compositing manager may come or go while the panel shows.
  QRegion mask;
  if (!X11ApplicationConnection::compositingManagerRunning()) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    mask = QRegion(shape.toFillPolygon().toPolygon());
  }
  if (mask == m_windowMask) return;
  m_windowMask = mask;
  if (mask.isEmpty()) clearMask();
  else setMask(mask);
}

void RecordingPausedOverlay::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  cutWindowToPanel();
}

void RecordingPausedOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  cutWindowToPanel();
}

void RecordingPausedOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
  p.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.78));
  p.setPen(QPen(adjustedOrange(0.8), 1.5));
  p.drawPath(shape);
}
