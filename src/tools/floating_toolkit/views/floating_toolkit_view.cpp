#include "tools/floating_toolkit/views/floating_toolkit_view.h"

#include "settings/store/app_settings.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/views/themed_root.h"
#include "tools/floating_toolkit/views/floating_toolbar_content.h"
#include "tools/floating_toolkit/views/floating_toolkit_button.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace floating_toolkit_view_detail {
constexpr int kBarSideRoom = 12;
constexpr int kBarVerticalRoom = 8;
constexpr int kPillSide = 52;
constexpr double kCornerRadius = 14;
}  // namespace floating_toolkit_view_detail

using namespace floating_toolkit_view_detail;

FloatingToolkitView::FloatingToolkitView(AppSettings& settings, const FloatingToolkitDoors& doors, Scheduler& scheduler,
                                         QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_content(new FloatingToolbarContent(settings, doors, scheduler, this)),
      m_pill(new FloatingToolkitButton(QStringLiteral("chevron.right"), 14, QStringLiteral("Expand on-screen toolkit"), this)) {
  setObjectName(QStringLiteral("floatingToolkitView"));
  setAttribute(Qt::WA_TranslucentBackground);
  m_pill->setFixedFace(QSize(36, 36));
  connect(m_pill, &QToolButton::clicked, this, [this] { m_settings.setFloatingToolkitCollapsed(false); });
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::floatingToolkitCollapsed || id == SettingId::floatingToolkitCollapsibleModeEnabled) applyMode();
  });
  applyMode();
}

bool FloatingToolkitView::showsPill() const {
  return m_settings.floatingToolkitCollapsibleModeEnabled() && m_settings.floatingToolkitCollapsed();
}

void FloatingToolkitView::recordingStateChanged() { m_content->recordingStateChanged(); }

QSize FloatingToolkitView::sizeHint() const {
  if (showsPill()) return QSize(kPillSide, kPillSide);
  const QSize bar = m_content->sizeHint();
  return QSize(bar.width() + 2 * kBarSideRoom, bar.height() + 2 * kBarVerticalRoom);
}

void FloatingToolkitView::applyMode() {
  const bool pill = showsPill();
  m_content->setVisible(!pill);
  m_pill->setVisible(pill);
  updateGeometry();
  report();
}

// The view's own size, whatever the panel's, handed to the settings (which drop sizes of 1 or
// less and changes of half a pixel).
void FloatingToolkitView::report() {
  const QSize size = sizeHint();
  resize(size);
  if (showsPill()) {
    m_pill->setGeometry((kPillSide - 36) / 2, (kPillSide - 36) / 2, 36, 36);
  } else {
    m_content->setGeometry(kBarSideRoom, kBarVerticalRoom, size.width() - 2 * kBarSideRoom,
                           size.height() - 2 * kBarVerticalRoom);
  }
  m_settings.updateFloatingToolkitMeasuredSize(size.width(), size.height());
}

bool FloatingToolkitView::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::LayoutRequest) report();
  return handled;
}

void FloatingToolkitView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ColorScheme scheme = ThemeEnvironment::colorScheme(this);
  const QuilloraUIThemeDefinition definition = QuilloraUIThemes::definition(ThemeEnvironment::theme(this), scheme);
  // A thin translucent surface in the theme's window colour, and a faint inside border.
  QColor surface = definition.colors.windowBackground;
  surface.setAlphaF(0.86);
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(surface);
  p.drawRoundedRect(shape, kCornerRadius, kCornerRadius);
  QColor border = FloatingToolkitButton::toolkitForeground(this);
  border.setAlphaF(0.08);
  p.setPen(QPen(border, 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(shape.adjusted(0.25, 0.25, -0.25, -0.25), kCornerRadius, kCornerRadius);
}
