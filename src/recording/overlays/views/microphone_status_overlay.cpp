#include "recording/overlays/views/microphone_status_overlay.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/scheduler.h"
#include "recording/overlays/views/floating_overlay_window.h"
#include "recording/overlays/views/overlay_glyphs.h"
#include "settings/store/app_settings.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <utility>

namespace microphone_banner_parts {

QPointer<MicrophoneStatusOverlay>& currentBanner() {
  static QPointer<MicrophoneStatusOverlay> banner;
  return banner;
}

class BannerIcon : public QWidget {
 public:
  BannerIcon(const QString& symbol, const QColor& colour, QWidget* parent)
      : QWidget(parent), m_symbol(symbol), m_colour(colour) {
    setFixedSize(28, 28);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    OverlayGlyphs::paint(p, QRectF(rect()), m_symbol, m_colour);
  }

 private:
  QString m_symbol;
  QColor m_colour;
};

}  // namespace microphone_banner_parts

using microphone_banner_parts::currentBanner;

void MicrophoneStatusOverlay::show() {
  show(AppSettings::shared(), Scheduler::main(), CaptureExclusionRegistry::shared());
}

void MicrophoneStatusOverlay::show(AppSettings& settings, Scheduler& scheduler, CaptureExclusionRegistry& exclusions) {
  if (MicrophoneStatusOverlay* old = currentBanner()) old->dismissImmediately();
  auto* banner = new MicrophoneStatusOverlay(MicrophoneStatusPresentations::current(settings), scheduler, exclusions);
  currentBanner() = banner;
  const QPointer<MicrophoneStatusOverlay> weak(banner);
  banner->m_onDismissed = [weak] {
    if (currentBanner() == weak.data()) currentBanner() = nullptr;
  };
  banner->present();
}

MicrophoneStatusOverlay* MicrophoneStatusOverlay::current() { return currentBanner(); }

MicrophoneStatusOverlay::MicrophoneStatusOverlay(MicrophoneStatusPresentation presentation, Scheduler& scheduler,
                                                 CaptureExclusionRegistry& exclusions)
    : QWidget(nullptr), m_presentation(presentation), m_scheduler(scheduler) {
  FloatingOverlayWindow::configure(this, QStringLiteral("MicrophoneStatusOverlay"), exclusions,
                                   {.transparentForInput = true, .cornerRadius = 14});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(22, 18, 22, 18);
  layout->setSpacing(12);
  const QColor iconColour = presentation == MicrophoneStatusPresentation::on
                                ? colorblindAdjustedColor(QColor(52, 199, 89))
                                : QColor(Qt::white);
  layout->addWidget(
      new microphone_banner_parts::BannerIcon(MicrophoneStatusPresentations::symbolName(presentation), iconColour, this));
  auto* label = new QLabel(text(), this);
  label->setObjectName(QStringLiteral("microphoneStatusText"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setMaximumWidth(360);
  QFont f = font();
  f.setPixelSize(20);
  f.setWeight(QFont::DemiBold);
  label->setFont(f);
  label->setStyleSheet(QStringLiteral("color: white;"));
  layout->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);

  const QSize fitting = sizeHint();
  const QSize size = fitting.width() >= 200 && fitting.height() >= 40 ? QSize(qMin(fitting.width(), 480), fitting.height())
                                                                      : QSize(440, 88);
  resize(size);
  // Centred on the primary screen, a little above the middle.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect v = screen->availableGeometry();
    move(v.left() + (v.width() - size.width()) / 2, v.top() + (v.height() - size.height()) * 2 / 5);
  }
}

MicrophoneStatusOverlay::~MicrophoneStatusOverlay() = default;

QString MicrophoneStatusOverlay::text() const { return MicrophoneStatusPresentations::text(m_presentation); }

void MicrophoneStatusOverlay::present() {
  setWindowOpacity(0);
  QWidget::show();  // the exclusion keeper registers the window as it maps
  raise();
  auto* fadeIn = new QPropertyAnimation(this, "windowOpacity", this);
  fadeIn->setDuration(kFadeMs);
  fadeIn->setEndValue(1.0);
  fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
  const QPointer<MicrophoneStatusOverlay> self(this);
  m_scheduler.after(
      kDisplayMs,
      [self] {
        if (self) self->dismissAnimated();
      },
      this);
}

void MicrophoneStatusOverlay::dismissAnimated() {
  if (m_didDismiss) return;
  m_didDismiss = true;
  auto* fadeOut = new QPropertyAnimation(this, "windowOpacity", this);
  fadeOut->setDuration(kFadeMs);
  fadeOut->setEndValue(0.0);
  fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
  const QPointer<MicrophoneStatusOverlay> self(this);
  m_scheduler.after(
      kFadeMs,
      [self] {
        if (self) self->finishDismissal();
      },
      this);
}

void MicrophoneStatusOverlay::dismissImmediately() {
  if (m_didDismiss) return;
  m_didDismiss = true;
  finishDismissal();
}

void MicrophoneStatusOverlay::finishDismissal() {
  hide();  // the exclusion keeper unregisters the window
  if (auto done = std::exchange(m_onDismissed, nullptr)) done();
  deleteLater();
}

void MicrophoneStatusOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
  p.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.88));
}
