#include "recording/overlays/views/mobility_core_recording_overlay_view.h"

#include "platform/desktop/x11_application_connection.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/capture/display_helpers.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_display_order.h"
#include "recording/manager/recording_manager.h"
#include "recording/overlays/views/overlay_glyphs.h"
#include "recording/overlays/views/recording_controls_help_popover.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace control_bar_view_parts {

// `colour` as text or a symbol on the bar's card: darkened or lightened until it reads at 4.5:1
// (7:1 under high contrast), or at `ratio` when given, on the card laid over either desktop (the
// card lets the desktop through, so a light or a dark one may be behind it).
QColor readableOnCard(const QColor& colour, const ThemeContext& ctx, double ratio = 0) {
  const QColor card = ctx.k.recordingOverlayBackground;
  if (ratio <= 0) ratio = ctx.theme == QuilloraUITheme::highContrast ? 7.0 : 4.5;
  const QColor worse = ThemePaint::luminance(card) > 0.4 ? QColor(Qt::black) : QColor(Qt::white);
  const QColor other = worse == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
  // A hair above the floor: what the screen shows is rounded to whole steps of each channel.
  QColor readable = ThemePaint::readableText(colour, ThemePaint::composited(card, worse), ratio + 0.1);
  if (ThemePaint::contrastRatio(readable, ThemePaint::composited(card, other)) < ratio)
    readable = ThemePaint::readableText(readable, ThemePaint::composited(card, other), ratio + 0.1);
  return readable;
}

// The paused look: `colour` taken halfway to the card, then brought back to what reads there, so
// the bar looks quieter while its time and status still read.
QColor pausedOnCard(const QColor& colour, const ThemeContext& ctx, double ratio = 0) {
  const QColor card = ThemePaint::composited(ctx.k.recordingOverlayBackground, Qt::white);
  return readableOnCard(ThemePaint::composited(colour, card, 0.5), ctx, ratio);
}

// The recording indicator: a 12-px disc in the pulse colour with a glow that breathes while
// recording and rests while paused.
class Indicator : public QWidget {
 public:
  explicit Indicator(QWidget* parent) : QWidget(parent) { setFixedSize(28, 28); }
  QColor colour;
  bool paused = false;
  bool pulsing = false;
  double phase = 0;  // 0…1, the breathing of the glow

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double glow = (pulsing && !paused) ? 4 + 4 * phase : 4;
    QColor halo = colour;
    halo.setAlphaF(colour.alphaF() * 0.6 * (paused ? 0.35 : 1.0));
    QRadialGradient gradient(c, 6 + glow);
    gradient.setColorAt(0.5, halo);
    halo.setAlpha(0);
    gradient.setColorAt(1, halo);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(c, 6 + glow, 6 + glow);
    p.setBrush(colour);
    p.drawEllipse(c, 6, 6);
  }
};

// What the bar records. The status row leaves it about a third of the bar's width, less than
// "MobilityCore: Main Display" needs at the bar's default size: what does not fit on one line is
// broken between words onto two smaller ones (the engine above what it records), and only what
// fits on neither is cut with "…", the full text then its tool tip.
class TargetLabel : public QLabel {
 public:
  explicit TargetLabel(QWidget* parent) : QLabel(parent) {}
  QColor colour;

  struct Line {
    QString text;
    QFont font;
  };
  QList<Line> lines() const {
    const QString whole = text();
    const int room = contentsRect().width();
    if (QFontMetrics(font()).horizontalAdvance(whole) <= room) return {{whole, font()}};
    QFont small = font();
    small.setPixelSize(kTwoLinePixels);
    const QFontMetrics metrics(small);
    // After the engine's name where both halves fit, else the longest start that fits, else the
    // first word (which is then cut).
    qsizetype cut = whole.indexOf(QLatin1Char(' '));
    const qsizetype engineEnd = whole.indexOf(QStringLiteral(": "));
    if (engineEnd > 0 && metrics.horizontalAdvance(whole.left(engineEnd + 1)) <= room &&
        metrics.horizontalAdvance(whole.mid(engineEnd + 2)) <= room)
      cut = engineEnd + 1;
    else
      for (qsizetype i = whole.size() - 1; i > 0; --i)
        if (whole.at(i) == QLatin1Char(' ') && metrics.horizontalAdvance(whole.left(i)) <= room) {
          cut = i;
          break;
        }
    if (cut <= 0) return {{QFontMetrics(font()).elidedText(whole, Qt::ElideRight, room), font()}};
    return {{metrics.elidedText(whole.left(cut), Qt::ElideRight, room), small},
            {metrics.elidedText(whole.mid(cut + 1), Qt::ElideRight, room), small}};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QList<Line> shown = lines();
    QStringList texts;
    for (const Line& line : shown) texts << line.text;
    setToolTip(texts.join(QLatin1Char(' ')) == text() ? QString() : text());
    p.setPen(colour.isValid() ? colour : palette().color(foregroundRole()));
    const QRect area = contentsRect();
    if (shown.size() == 1) {
      p.setFont(shown.first().font);
      p.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter), shown.first().text);
      return;
    }
    // Two lines set closer than the font's own spacing, so the pair stays within the row.
    const QFontMetrics metrics(shown.first().font);
    const int pitch = metrics.ascent() + 2;
    const int top = area.top() + (area.height() - (pitch + metrics.ascent() + metrics.descent())) / 2;
    p.setFont(shown.first().font);
    for (qsizetype i = 0; i < shown.size(); ++i)
      p.drawText(QPoint(area.left(), top + metrics.ascent() + int(i) * pitch), shown.at(i).text);
  }

 private:
  static constexpr int kTwoLinePixels = 12;
};

// The microphone setting, status only: it takes no clicks.
class MicrophoneIcon : public QWidget {
 public:
  explicit MicrophoneIcon(QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 20);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  bool on = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor colour = readableOnCard(
        on ? colorblindAdjustedColor(QColor(52, 199, 89)) : palette().color(QPalette::PlaceholderText),
        ThemeEnvironment::context(this));
    OverlayGlyphs::paint(p, QRectF(rect()), on ? QStringLiteral("mic.fill") : QStringLiteral("mic.slash"), colour);
  }
};

class HelpButton : public QAbstractButton {
 public:
  explicit HelpButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Session bar help"));
    setAccessibleDescription(QStringLiteral("Shows or hides an explanation of the session bar."));
    setToolTip(QStringLiteral("Session bar help"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const ThemeContext ctx = ThemeEnvironment::context(this);
    OverlayGlyphs::paint(p, QRectF(rect()).adjusted(5, 5, -5, -5), QStringLiteral("questionmark.circle"),
                         readableOnCard(ctx.k.textSecondary, ctx));
  }
};

}  // namespace control_bar_view_parts

using namespace control_bar_view_parts;

namespace {

bool engineIsRecording(MobilityCoreState state) {
  return state == MobilityCoreState::recording || state == MobilityCoreState::paused;
}

}  // namespace

// ---- wide buttons --------------------------------------------------------------------------

RecordingControlBarButton::RecordingControlBarButton(Kind kind, QWidget* parent) : QAbstractButton(parent), m_kind(kind) {
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(44);
  // The two buttons share the card's height left under the status row: the card the user sized
  // holds its controls, not an empty band under Stop.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setSymbol(kind == Kind::stop ? QStringLiteral("stop.circle.fill") : QStringLiteral("pause.circle.fill"));
}

void RecordingControlBarButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const bool highContrast = ctx.theme == QuilloraUITheme::highContrast;
  const bool essential = ctx.theme == QuilloraUITheme::essential;
  const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor content = ctx.k.textPrimary;
  double radius = highContrast ? 4 : 10;
  QPainterPath shape;
  if (m_kind == Kind::pauseResume) {
    shape.addRoundedRect(plate, radius, radius);
    p.fillPath(shape, ctx.k.surface2);
    // Under High Contrast the edge shows where the button begins, at 3:1 on the card around it.
    if (highContrast) p.setPen(QPen(control_bar_view_parts::readableOnCard(ctx.k.border, ctx, 3.0), 2));
    else p.setPen(QPen(ctx.k.border, 1));
    p.drawPath(shape);
  } else if (highContrast) {
    // The theme's red lightened under its dark label until the label reads at 7:1.
    shape.addRoundedRect(plate, 4, 4);
    content = ctx.k.primaryButtonText;
    p.fillPath(shape, ThemePaint::readableFill(ctx.k.error, content, 1.0, 7.0));
  } else {
    radius = 10;
    shape.addRoundedRect(plate, radius, radius);
    if (essential) {
      p.fillPath(shape, ctx.k.surface2);
      p.setPen(QPen(ctx.k.border, 1));
      p.drawPath(shape);
    } else {
      // Deep enough under its label, also where the gradient lets the desktop through.
      content = ctx.k.primaryButtonText;
      const QColor face = ThemePaint::readableFill(ctx.k.error, content, 0.8);
      QLinearGradient gradient(plate.topLeft(), plate.bottomRight());
      QColor faded = face;
      faded.setAlphaF(face.alphaF() * 0.8);
      gradient.setColorAt(0, face);
      gradient.setColorAt(1, faded);
      p.fillPath(shape, gradient);
    }
  }
  if (isDown()) p.fillPath(shape, QColor(0, 0, 0, 30));

  QFont f = themedFont(font(), 14, QFont::DemiBold);
  const QFontMetricsF metrics(f);
  const double symbolSize = 18, spacing = 10;
  const double total = symbolSize + spacing + metrics.horizontalAdvance(text());
  const double x = plate.center().x() - total / 2;
  OverlayGlyphs::paint(p, QRectF(x, plate.center().y() - symbolSize / 2, symbolSize, symbolSize), m_symbol, content);
  p.setFont(f);
  p.setPen(content);
  p.drawText(QRectF(x + symbolSize + spacing, plate.top(), total, plate.height()), Qt::AlignLeft | Qt::AlignVCenter,
             text());
}

// ---- the bar ---------------------------------------------------------------------------------

namespace {

bool isRegionTargetValue(const QString& target) {
  return target == QLatin1String("region") || target == QLatin1String("multiRegion");
}

}  // namespace

MobilityCoreRecordingOverlayView::MobilityCoreRecordingOverlayView(RecordingControlBarContext context,
                                                                   bool isSizePreview, QWidget* parent)
    : QWidget(parent), m_ctx(std::move(context)), m_isSizePreview(isSizePreview), m_observers(*m_ctx.center) {
  setObjectName(QStringLiteral("MobilityCoreRecordingOverlayView"));
  setAttribute(Qt::WA_TranslucentBackground);
  // A compositing manager may come or go while the bar shows: its corners follow (one X round
  // trip a second while it is on screen).
  m_shapeWatch.setInterval(1000);
  connect(&m_shapeWatch, &QTimer::timeout, this, [this] { cutWindowToCard(); });
  m_shownTarget = m_ctx.settings->recordingTarget();
  m_empty = !m_isSizePreview && isRegionTargetValue(m_shownTarget);
  m_lastState = recordingState();
  buildContent();

  connect(m_ctx.settings, &AppSettings::settingChanged, this, [this](SettingId) { settingChanged(); });
  connect(m_ctx.manager, &RecordingManager::stateChanged, this, [this] { handleEngineStateChange(); });

  const QPointer<MobilityCoreRecordingOverlayView> self(this);
  m_observers.add(QStringLiteral("QuilloraActiveDisplayDidSwitch"), [self](const Notification& n) {
    if (!self || self->m_ctx.settings->recordingTarget() != QLatin1String("active")) return;
    const QVariant value = n.userInfo.value(QStringLiteral("displayID"));
    bool ok = false;
    const qulonglong id = value.toULongLong(&ok);
    if (!value.isValid() || !ok || id > 0xFFFFFFFFull || value.typeId() == QMetaType::QString) return;
    self->m_activeDisplayID = quint32(id);
    self->refresh();
  });
  m_observers.add(QStringLiteral("QuilloraActiveDisplayMemoryPressure"), [self](const Notification& n) {
    if (!self || self->m_ctx.settings->recordingTarget() != QLatin1String("active")) return;
    const QVariant value = n.userInfo.value(QStringLiteral("memoryPressureLevel"));
    if (value.typeId() != QMetaType::QString) return;
    self->m_memoryPressureHint = QStringLiteral("Memory ") + value.toString();
    self->refresh();
  });
  m_observers.add(QStringLiteral("MobilityCoreRecordingOverlayCleared"), [self](const Notification&) {
    if (!self) return;
    self->m_activeDisplayID.reset();
    self->m_memoryPressureHint.reset();
    self->refresh();
  });
  refresh();
}

MobilityCoreRecordingOverlayView::~MobilityCoreRecordingOverlayView() {
  if (m_popover) m_popover->deleteLater();
}

void MobilityCoreRecordingOverlayView::buildContent() {
  auto* card = new QVBoxLayout(this);
  card->setContentsMargins(16, 16, 16, 16);
  card->setSpacing(16);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  m_statusRow = new QWidget(this);
  m_statusRow->setObjectName(QStringLiteral("statusRow"));
  // Pressing and dragging anywhere on the status items moves the bar.
  m_statusRow->setProperty(QuilloraBorderlessWindowMovementController::kDragHandleProperty, true);
  auto* status = new QHBoxLayout(m_statusRow);
  status->setContentsMargins(4, 0, 4, 0);
  status->setSpacing(12);
  m_indicator = new Indicator(m_statusRow);
  m_indicator->setObjectName(QStringLiteral("recordingIndicator"));
  m_label = new TargetLabel(m_statusRow);
  m_label->setObjectName(QStringLiteral("targetLabel"));
  m_label->setTextFormat(Qt::PlainText);
  m_label->setFont(themedFont(font(), 14, QFont::DemiBold));
  m_label->setMinimumWidth(0);
  m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_micIcon = new MicrophoneIcon(m_statusRow);
  m_micIcon->setObjectName(QStringLiteral("microphoneIcon"));
  m_time = new QLabel(m_statusRow);
  m_time->setObjectName(QStringLiteral("elapsedTime"));
  QFont mono = themedFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), 16, QFont::Bold);
  m_time->setFont(mono);
  for (QWidget* w : {static_cast<QWidget*>(m_indicator), static_cast<QWidget*>(m_label), m_micIcon,
                     static_cast<QWidget*>(m_time)})
    w->setProperty(QuilloraBorderlessWindowMovementController::kDragHandleProperty, true);
  status->addWidget(m_indicator);
  // The row's own spacing keeps the label clear of the microphone: no spacer on top of it, the
  // label needs every pixel.
  status->addWidget(m_label, 1);
  status->addWidget(m_micIcon);
  status->addWidget(m_time);
  row->addWidget(m_statusRow, 1);

  m_help = new HelpButton(this);
  m_help->setObjectName(QStringLiteral("helpButton"));
  connect(m_help, &QAbstractButton::clicked, this, &MobilityCoreRecordingOverlayView::toggleHelp);
  row->addWidget(m_help);
  card->addLayout(row);

  m_pauseResume = new RecordingControlBarButton(RecordingControlBarButton::Kind::pauseResume, this);
  m_pauseResume->setObjectName(QStringLiteral("pauseResumeButton"));
  connect(m_pauseResume, &QAbstractButton::clicked, this, &MobilityCoreRecordingOverlayView::togglePauseResume);
  card->addWidget(m_pauseResume);

  m_stop = new RecordingControlBarButton(RecordingControlBarButton::Kind::stop, this);
  m_stop->setObjectName(QStringLiteral("stopButton"));
  m_stop->setText(QStringLiteral("Stop Recording"));
  connect(m_stop, &QAbstractButton::clicked, this, &MobilityCoreRecordingOverlayView::stopFromBar);
  card->addWidget(m_stop);

  if (m_empty)
    for (QWidget* w : {m_statusRow, static_cast<QWidget*>(m_help), static_cast<QWidget*>(m_pauseResume),
                       static_cast<QWidget*>(m_stop)})
      w->hide();
}

bool MobilityCoreRecordingOverlayView::isPaused() const {
  // A pause held until the recording starts is what the user asked for: the bar shows it.
  return recordingState() == MobilityCoreState::paused || m_ctx.manager->isPauseHeld();
}

QString MobilityCoreRecordingOverlayView::activeDisplayName(quint32 id) const {
  QList<quint32> known;
  for (QScreen* screen : QGuiApplication::screens()) {
    known << displayID(screen);
    if (displayID(screen) == id) {
      const QString name = screen->name().trimmed();
      if (!name.isEmpty()) return name;
      break;
    }
  }
  known.clear();
  for (QScreen* screen : QGuiApplication::screens()) known << displayID(screen);
  return QStringLiteral("Display %1").arg(recordingDisplayOrdinal(id, known));
}

QString MobilityCoreRecordingOverlayView::targetLabel() const {
  if (!m_isSizePreview && isPaused()) return QStringLiteral("Paused");
  std::optional<QString> name;
  if (m_activeDisplayID) name = activeDisplayName(*m_activeDisplayID);
  // What the recording records, as it was started: a setting changed since names the next one.
  const bool running = !m_isSizePreview && m_ctx.manager;
  return RecordingControlBarText::targetLabel(running ? m_ctx.manager->runTarget() : m_ctx.settings->recordingTarget(),
                                              running ? m_ctx.manager->runEngine() : m_ctx.settings->recordingEngine(),
                                              m_isSizePreview, name, m_memoryPressureHint);
}

QString MobilityCoreRecordingOverlayView::formattedDuration() const {
  return RecordingControlBarText::formattedDuration(m_recordingDuration);
}

std::optional<bool> MobilityCoreRecordingOverlayView::microphoneState() const {
  return RecordingControlBarText::microphoneState(m_ctx.settings->recordingEngine(), m_ctx.settings->recordMicrophone(),
                                                  m_ctx.settings->appCoreMicrophoneEnabled());
}

QString MobilityCoreRecordingOverlayView::pauseResumeText() const {
  return isPaused() ? QStringLiteral("Resume Recording") : QStringLiteral("Pause Recording");
}

RecordingControlsHelpPopover* MobilityCoreRecordingOverlayView::helpPopover() const { return m_popover; }

// The clock refreshes the bar ten times a second; a style sheet set again, even unchanged, makes Qt
// polish the label anew each time, so it is set only when its colour changes.
static void setColourSheet(QWidget* widget, const QColor& colour) {
  const QString sheet = QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb));
  if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

void MobilityCoreRecordingOverlayView::refresh() {
  if (m_empty) return;
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const bool paused = !m_isSizePreview && isPaused();
  auto* indicator = static_cast<Indicator*>(m_indicator);
  // The disc is the bar's status: it reads at 3:1 on the card, paused in a quieter shade.
  indicator->colour = paused ? pausedOnCard(ctx.k.recordingPulse, ctx, 3.0) : readableOnCard(ctx.k.recordingPulse, ctx, 3.0);
  indicator->paused = paused;
  indicator->pulsing = m_isPulsing;
  indicator->update();
  m_label->setText(targetLabel());
  setColourSheet(m_label, ctx.k.textPrimary);
  static_cast<TargetLabel*>(m_label)->colour = ctx.k.textPrimary;
  const std::optional<bool> mic = microphoneState();
  m_micIcon->setVisible(mic.has_value());
  m_micIcon->setAccessibleName(mic.value_or(false) ? QStringLiteral("Microphone on") : QStringLiteral("Microphone off"));
  static_cast<MicrophoneIcon*>(m_micIcon)->on = mic.value_or(false);
  m_micIcon->update();
  const QColor timeColour = paused ? pausedOnCard(ctx.k.recordingPulse, ctx) : readableOnCard(ctx.k.recordingPulse, ctx);
  m_time->setText(formattedDuration());
  setColourSheet(m_time, timeColour);
  m_pauseResume->setText(pauseResumeText());
  m_pauseResume->setSymbol(paused ? QStringLiteral("play.circle.fill") : QStringLiteral("pause.circle.fill"));
  update();
}

QStringList MobilityCoreRecordingOverlayView::shownTargetLines() const {
  QStringList texts;
  for (const TargetLabel::Line& line : static_cast<const TargetLabel*>(m_label)->lines()) texts << line.text;
  return texts;
}

void MobilityCoreRecordingOverlayView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_empty) return;
  cutWindowToCard();
  if (QGuiApplication::platformName() == QLatin1String("xcb")) m_shapeWatch.start();
  m_isPulsing = true;
  // The clock starts with the recording: the bar may come up while the engine is still starting.
  if (!m_isSizePreview && !m_clock.isStarted() && engineIsRecording(recordingState())) startTimer();
  else scheduleTick();
  refresh();
}

void MobilityCoreRecordingOverlayView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_shapeWatch.stop();
  setHelpRequested(false);
}

MobilityCoreState MobilityCoreRecordingOverlayView::recordingState() const {
  const MobilityCoreState engine = m_ctx.manager->mobilityCoreState();
  if (engine != MobilityCoreState::idle || m_ctx.settings->recordingTarget() != QLatin1String("webRecording") ||
      !m_ctx.manager->isRecording())
    return engine;
  return m_ctx.manager->isWebRecordingPaused() ? MobilityCoreState::paused : MobilityCoreState::recording;
}

void MobilityCoreRecordingOverlayView::startTimer() {
  m_clock.start(m_ctx.scheduler->monotonicMs());
  m_recordingDuration = 0;
  scheduleTick();
}

void MobilityCoreRecordingOverlayView::scheduleTick() {
  if (m_tickScheduled) return;
  m_tickScheduled = true;
  // The view is the context: the clock ends with it instead of ticking into a view that is gone.
  m_ctx.scheduler->after(
      kClockIntervalMs,
      [this] {
        m_tickScheduled = false;
        if (m_clock.isStarted()) m_recordingDuration = m_clock.elapsedSeconds(m_ctx.scheduler->monotonicMs());
        static_cast<Indicator*>(m_indicator)->phase =
            0.5 + 0.5 * std::sin(double(m_ctx.scheduler->monotonicMs()) / 800.0 * 3.14159265358979);
        refresh();
        scheduleTick();
      },
      this);
}

void MobilityCoreRecordingOverlayView::handleEngineStateChange() {
  const MobilityCoreState state = recordingState();
  const bool pauseHeld = m_ctx.manager->isPauseHeld();
  if (state == m_lastState && pauseHeld == m_lastPauseHeld) return;
  m_lastState = state;
  m_lastPauseHeld = pauseHeld;
  if (!m_isSizePreview && !m_empty && !m_clock.isStarted() && engineIsRecording(state)) startTimer();
  m_clock.handleEngineStateChange(state, m_ctx.scheduler->monotonicMs());
  if (m_clock.isStarted()) m_recordingDuration = m_clock.elapsedSeconds(m_ctx.scheduler->monotonicMs());
  refresh();
}

void MobilityCoreRecordingOverlayView::settingChanged() {
  const QString target = m_ctx.settings->recordingTarget();
  if (m_empty) {
    // Only a change this empty view sees takes the bar down, not the target it was shown with.
    if (target != m_shownTarget && m_ctx.hideControlBar) {
      m_shownTarget = target;
      m_ctx.hideControlBar();
    }
    return;
  }
  m_shownTarget = target;
  refresh();
}

double MobilityCoreRecordingOverlayView::cardRadius() const {
  return ThemeEnvironment::context(this).theme == QuilloraUITheme::highContrast ? 8 : 14;
}

void MobilityCoreRecordingOverlayView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  cutWindowToCard();
}

void MobilityCoreRecordingOverlayView::cutWindowToCard() {
  QWidget* top = window();
  if (m_empty || !top || top == this || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  QRegion mask;
  if (!X11ApplicationConnection::compositingManagerRunning()) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(mapTo(top, QPoint(0, 0))), QSizeF(size())), cardRadius(), cardRadius());
    mask = QRegion(shape.toFillPolygon().toPolygon());
  }
  if (mask == m_windowMask) return;
  m_windowMask = mask;
  if (mask.isEmpty()) top->clearMask();
  else top->setMask(mask);
}

void MobilityCoreRecordingOverlayView::paintEvent(QPaintEvent*) {
  if (m_empty) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const bool highContrast = ctx.theme == QuilloraUITheme::highContrast;
  const double radius = cardRadius();
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(card, radius, radius);
  p.fillPath(shape, ctx.k.recordingOverlayBackground);
  QColor outline = ctx.k.border;
  if (!highContrast && ctx.theme != QuilloraUITheme::essential) {
    outline = ctx.k.recordingPulse;
    outline.setAlphaF(outline.alphaF() * 0.3);
  }
  p.setPen(QPen(outline, 1));
  p.drawPath(shape);
}

void MobilityCoreRecordingOverlayView::togglePauseResume() {
  if (m_isSizePreview) return;
  const bool managerPaused = isPaused();
  qlog(managerPaused ? QStringLiteral("▶️ MobilityCoreRecordingOverlay: Resume button pressed")
                     : QStringLiteral("⏸️ MobilityCoreRecordingOverlay: Pause button pressed"));
  const bool facadePaused = m_ctx.facadeState && m_ctx.facadeState() == MobilityCoreState::paused;
  if (facadePaused || managerPaused) {
    if (m_ctx.resumeRecording) m_ctx.resumeRecording();
  } else if (m_ctx.pauseRecording) {
    m_ctx.pauseRecording();
  }
}

void MobilityCoreRecordingOverlayView::stopFromBar() {
  if (m_isSizePreview) return;
  qlog(QStringLiteral("🛑 MobilityCoreRecordingOverlay: Stop button pressed"));
  if (m_ctx.stopRecording) m_ctx.stopRecording();
}

// ---- help popover ------------------------------------------------------------------------------

void MobilityCoreRecordingOverlayView::toggleHelp() { setHelpRequested(!m_showRecordingControlsHelp); }

void MobilityCoreRecordingOverlayView::setHelpRequested(bool requested) {
  m_showRecordingControlsHelp = requested;
  if (requested) {
    presentHelp();
  } else if (m_popover) {
    m_popover->hide();
  }
}

void MobilityCoreRecordingOverlayView::presentHelp() {
  if ((m_popover && m_popover->isVisible()) || m_isPresentingHelp) return;
  m_isPresentingHelp = true;
  // Deferred one turn: several requests in that turn make one popover.
  const QPointer<MobilityCoreRecordingOverlayView> self(this);
  m_ctx.scheduler->async([self] {
    if (!self) return;
    self->showHelpPopover();
    self->m_isPresentingHelp = false;
  });
}

void MobilityCoreRecordingOverlayView::showHelpPopover() {
  if (m_popover && m_popover->isVisible()) return;
  if (!m_help->isVisible() || !m_showRecordingControlsHelp) return;
  const QPointer<MobilityCoreRecordingOverlayView> self(this);
  m_popover = new RecordingControlsHelpPopover(
      m_help,
      [self] {
        if (!self) return;
        self->m_popover = nullptr;
        self->m_ctx.scheduler->async([self] {
          if (self && self->m_showRecordingControlsHelp) self->m_showRecordingControlsHelp = false;
        });
      },
      m_ctx.exclusions ? *m_ctx.exclusions : CaptureExclusionRegistry::shared());
  m_popover->presentAboveAnchor();
}
