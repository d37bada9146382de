#include "recording/overlays/views/multi_region_session_panel.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/user_defaults.h"
#include "recording/overlays/multi_region_session_panel_model.h"
#include "recording/overlays/views/floating_overlay_window.h"
#include "recording/overlays/views/region_selection_overlay.h"
#include "settings/store/app_settings.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSessionHeaderHeight = 44;

QFont sessionPanelFont(const QFont& base, int pixelSize, QFont::Weight weight) {
  QFont font = base;
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

}  // namespace

// ---- the panel ----------------------------------------------------------------------------------

MultiRegionSessionPanel::MultiRegionSessionPanel(MultiRegionSessionPanelModel* model, AppSettings& settings)
    : m_model(model), m_settings(settings) {
  setFixedSize(kWidth, kHeight);
  m_header = new QWidget(this);
  m_header->setGeometry(0, 0, kWidth, kSessionHeaderHeight);
  m_header->setProperty(QuilloraBorderlessWindowMovementController::kDragHandleProperty, true);
  m_header->setAccessibleName(QStringLiteral("Drag to reposition regions panel"));
  m_header->setCursor(Qt::OpenHandCursor);
  ThemedRoot::install(this, settings);
  if (model) connect(model, &MultiRegionSessionPanelModel::changed, this, qOverload<>(&QWidget::update));
}

void MultiRegionSessionPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const ThemedRoot* root = ThemedRoot::of(this);
  const QuilloraUITheme theme = root ? root->theme() : m_settings.uiThemeCase();
  const ColorScheme scheme = root ? root->colorScheme() : ThemeSystemColors::systemScheme();
  const QuilloraUIThemeColors colors = QuilloraUIThemes::definition(theme, scheme).colors;
  const QColor highlight = regionSelectionOutlineColor();
  QColor secondary = colors.primaryText;
  secondary.setAlphaF(0.6);

  const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor border = colors.border;
  border.setAlphaF(0.35);
  painter.setPen(QPen(border, 1));
  painter.setBrush(colors.windowBackground);
  painter.drawRoundedRect(body, 12, 12);
  if (!m_model) return;

  // Header: "Regions" and the count.
  painter.setPen(secondary);
  painter.setFont(sessionPanelFont(font(), 12, QFont::DemiBold));
  painter.drawText(QRectF(12, 12, 16, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("≡"));
  painter.setPen(colors.primaryText);
  painter.setFont(sessionPanelFont(font(), 15, QFont::DemiBold));
  painter.drawText(QRectF(32, 12, 140, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Regions"));
  painter.setPen(secondary);
  painter.setFont(sessionPanelFont(font(), 13, QFont::Normal));
  painter.drawText(QRectF(kWidth - 112, 12, 100, 20), Qt::AlignVCenter | Qt::AlignRight, m_model->countText());

  // Status line.
  const double statusTop = kSessionHeaderHeight;
  if (!m_model->isComplete()) {
    painter.setPen(QPen(highlight, 1.5, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(13, statusTop + 4, 14, 10));
  } else {
    painter.setPen(QPen(secondary, 2));
    painter.drawArc(QRectF(12, statusTop + 2, 14, 14), 90 * 16, 270 * 16);
  }
  painter.setPen(colors.primaryText);
  painter.setFont(sessionPanelFont(font(), 13, QFont::Medium));
  painter.drawText(QRectF(34, statusTop, kWidth - 46, 18), Qt::AlignVCenter | Qt::AlignLeft, m_model->statusText());

  // Rows, or the hint while none is drawn.
  const double listTop = statusTop + 26;
  const auto& regions = m_model->committedRegions();
  if (regions.empty()) {
    painter.setPen(secondary);
    painter.drawText(QRectF(16, listTop + 24, kWidth - 32, kHeight - listTop - 48), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Drag on screen to define each region"));
    return;
  }
  double y = listTop;
  QColor fill = highlight;
  fill.setAlphaF(0.1);
  QColor outline = highlight;
  outline.setAlphaF(0.35);
  for (size_t i = 0; i < regions.size() && y + 50 <= kHeight - 10; ++i) {
    const QRectF row(10, y, kWidth - 20, 50);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(row, 8, 8);
    const QRectF badge(row.left() + 8, row.center().y() - 11, 22, 22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlight);
    painter.drawEllipse(badge);
    painter.setPen(Qt::white);
    painter.setFont(sessionPanelFont(font(), 11, QFont::Bold));
    painter.drawText(badge, Qt::AlignCenter, QString::number(i + 1));
    painter.setPen(colors.primaryText);
    painter.setFont(sessionPanelFont(font(), 13, QFont::Medium));
    painter.drawText(QRectF(badge.right() + 8, row.top() + 8, row.width() - 46, 17), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Region %1").arg(i + 1));
    painter.setPen(secondary);
    painter.setFont(sessionPanelFont(font(), 11, QFont::Normal));
    painter.drawText(QRectF(badge.right() + 8, row.top() + 27, row.width() - 46, 15), Qt::AlignLeft | Qt::AlignVCenter,
                     MultiRegionSessionPanelModel::rowDetail(regions[i], &MultiRegionSessionPanelModel::displayLabel));
    y += 56;
  }
}

// ---- the controller -----------------------------------------------------------------------------

MultiRegionSessionPanelController& MultiRegionSessionPanelController::shared() {
  static MultiRegionSessionPanelController* instance = [] {
    Services s;
    s.settings = &AppSettings::shared();
    s.defaults = &UserDefaults::standard();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.mover = &QuilloraBorderlessWindowMovementController::shared();
    s.pointer = [] { return QPointF(QCursor::pos()); };
    return new MultiRegionSessionPanelController(std::move(s));
  }();
  return *instance;
}

MultiRegionSessionPanelController::MultiRegionSessionPanelController(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

MultiRegionSessionPanelController::~MultiRegionSessionPanelController() {
  if (m_panel) {
    if (m_services.mover) m_services.mover->unregisterWindow(m_panel);
    delete m_panel.data();
  }
}

void MultiRegionSessionPanelController::show(MultiRegionSessionPanelModel* model) {
  hide();
  m_panelModel = model;
  auto* panel = new MultiRegionSessionPanel(model, *m_services.settings);
  FloatingOverlayWindow::configure(panel, QString::fromLatin1(MultiRegionSessionPanel::kIdentifier), *m_services.exclusions,
                                   {.cornerRadius = 12});
  panel->setWindowTitle(QStringLiteral("Regions"));
  // Unmanaged like the selection windows, so it can stand above them; it still takes the presses
  // that move it.
  panel->setWindowFlag(Qt::X11BypassWindowManagerHint, true);
  panel->setAttribute(Qt::WA_DeleteOnClose, false);
  panel->resize(MultiRegionSessionPanel::kWidth, MultiRegionSessionPanel::kHeight);
  if (m_services.mover) {
    QPointer<MultiRegionSessionPanelController> self(this);
    m_services.mover->registerWindow(panel, true, false, [self](bool active) {
      if (self && self->m_dragActive) self->m_dragActive(active);
    });
  }
  m_panel = panel;
  if (!restoreSavedPosition()) placeAtDefaultPosition();
  panel->installEventFilter(this);
  panel->show();
  panel->raise();
}

void MultiRegionSessionPanelController::hide() {
  if (m_panel) {
    savePosition();
    m_panel->removeEventFilter(this);
    if (m_services.mover) m_services.mover->unregisterWindow(m_panel);
    m_panel->hide();
    m_panel->deleteLater();
  }
  m_panel = nullptr;
  m_panelModel = nullptr;
}

bool MultiRegionSessionPanelController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_panel && event->type() == QEvent::Move && m_panel->isVisible()) savePosition();
  return QObject::eventFilter(watched, event);
}

void MultiRegionSessionPanelController::savePosition() {
  if (!m_panel) return;
  m_services.defaults->set(QString::fromLatin1(kOriginXKey), double(m_panel->x()));
  m_services.defaults->set(QString::fromLatin1(kOriginYKey), double(m_panel->y()));
}

QPointF MultiRegionSessionPanelController::clampedOrigin(const QPointF& origin, const QSizeF& size,
                                                         const OverlayScreenLayout& screens) {
  const OverlayScreen* screen = screens.containing(origin);
  if (!screen) screen = screens.mainOrFirst();
  if (!screen) return origin;
  return clampOriginIntoVisibleFrame(origin, size, screen->visibleFrame);
}

bool MultiRegionSessionPanelController::isReachableOnScreen(const QPointF& origin, const QSizeF& size,
                                                            const OverlayScreenLayout& screens) {
  const QRectF centre = QRectF(origin, size).adjusted(80, 80, -80, -80);
  for (const OverlayScreen& screen : screens.screens)
    if (centre.intersects(screen.visibleFrame)) return true;
  return false;
}

std::optional<QPointF> MultiRegionSessionPanelController::defaultOrigin(const QPointF& pointer, const QSizeF& size,
                                                                         const OverlayScreenLayout& screens) {
  const OverlayScreen* screen = screens.containing(pointer);
  if (!screen) screen = screens.mainScreen();
  if (!screen) return std::nullopt;
  const QRectF visible = screen->visibleFrame;
  return clampedOrigin({visible.left() + 24, visible.center().y() - size.height() / 2}, size, screens);
}

bool MultiRegionSessionPanelController::restoreSavedPosition() {
  const std::optional<double> x = m_services.defaults->doubleValue(QString::fromLatin1(kOriginXKey));
  if (!x) return false;
  const double y = m_services.defaults->doubleOr(QString::fromLatin1(kOriginYKey), 0);
  const OverlayScreenLayout screens = m_services.screens();
  const QSizeF size(m_panel->size());
  const QPointF origin = clampedOrigin({*x, y}, size, screens);
  if (!isReachableOnScreen(origin, size, screens)) return false;
  m_panel->move(origin.toPoint());
  return true;
}

void MultiRegionSessionPanelController::placeAtDefaultPosition() {
  const QPointF pointer = m_services.pointer ? m_services.pointer() : QPointF();
  if (const std::optional<QPointF> origin = defaultOrigin(pointer, QSizeF(m_panel->size()), m_services.screens()))
    m_panel->move(origin->toPoint());
}
