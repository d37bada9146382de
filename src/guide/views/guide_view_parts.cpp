#include "guide/views/guide_view_parts.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "guide_windows/views/guide_window_controller.h"
#include "guide_windows/views/screenshot_guide_panels.h"
#include "settings/store/app_settings.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace GuideViewParts {

QColor adjusted(const QColor& systemColor) { return colorblindAdjustedColor(systemColor); }

QColor primaryAt(const QWidget* widget, double opacity) {
  QColor colour = ThemeSystemColors::primary(ThemeEnvironment::colorScheme(widget));
  colour.setAlphaF(float(colour.alphaF() * opacity));
  return colour;
}

SettingsText* text(const QString& text, SettingsTextStyle style, QFont::Weight weight, SettingsText::Tone tone) {
  auto* label = new SettingsText(text, style, weight, tone);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  return label;
}

SettingsText* headline(const QString& title) {
  return text(title, SettingsTextStyle::body, QFont::DemiBold, SettingsText::Tone::primary);
}

QWidget* symbol(const QString& name, double pointSize, const QColor& color, double frameWidth) {
  auto* image = new SettingsSymbol(name, frameWidth > 0 ? frameWidth : pointSize + 2, [pointSize, color](const QWidget*) {
    return SettingsSymbol::Look{pointSize, color};
  });
  image->setAccessibleName(QString());
  return image;
}

QWidget* secondarySymbol(const QString& name, double pointSize, double frameWidth) {
  return new SettingsSymbol(name, frameWidth > 0 ? frameWidth : pointSize + 2, [pointSize](const QWidget* self) {
    return SettingsSymbol::Look{pointSize, ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(self))};
  });
}

namespace {

// Qt's box layouts remember their height for one width only, and ask the layouts inside them for
// their minimum height afresh every time, so that a page of nested wrapping texts is measured
// again from top to bottom many times per layout pass. These remember the last few widths until
// something in them changes.
template <typename Box>
class MeasuredBoxLayout final : public Box {
 public:
  using Box::Box;

  int heightForWidth(int width) const override {
    if (m_measuring) return Box::heightForWidth(width);
    return measured(width).height;
  }
  int minimumHeightForWidth(int width) const override {
    if (m_measuring) return Box::minimumHeightForWidth(width);
    return measured(width).minimum;
  }
  void invalidate() override {
    for (Measure& entry : m_measures) entry = {};
    Box::invalidate();
  }

 private:
  struct Measure {
    int width = -1;
    int height = -1;
    int minimum = -1;
  };
  const Measure& measured(int width) const {
    for (const Measure& entry : m_measures)
      if (entry.width == width) return entry;
    Measure& entry = m_measures[m_next];
    m_next = (m_next + 1) % kWidths;
    m_measuring = true;
    entry = {width, Box::heightForWidth(width), Box::minimumHeightForWidth(width)};
    m_measuring = false;
    return entry;
  }
  static constexpr int kWidths = 4;
  mutable Measure m_measures[kWidths];
  mutable int m_next = 0;
  mutable bool m_measuring = false;
};

}  // namespace

QVBoxLayout* column(QWidget* owner, int spacing, const QMargins& margins) {
  auto* layout = new MeasuredBoxLayout<QVBoxLayout>(owner);
  layout->setSpacing(spacing);
  layout->setContentsMargins(margins);
  layout->setAlignment(Qt::AlignTop);
  return layout;
}

QHBoxLayout* row(QWidget* owner, int spacing, const QMargins& margins) {
  auto* layout = new MeasuredBoxLayout<QHBoxLayout>(owner);
  layout->setSpacing(spacing);
  layout->setContentsMargins(margins);
  return layout;
}

QAbstractButton* glassyButton(const QString& title, const QColor& tint, bool prominent, const QString& hint) {
  auto* button = new GlassyButton(title);
  button->setColor(tint);
  button->setProminent(prominent);
  button->setCompact(true);
  button->setFont(themedFont(button->font(), 12, QFont::Medium));
  button->setAccessibleName(title);
  if (!hint.isEmpty()) button->setAccessibleDescription(hint);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

void openGuide(GuideWindowID id, const std::optional<FeatureGuideFocus>& focus) {
  switch (id) {
    case GuideWindowID::screenshotFormat: ScreenshotFormatGuidePanelController::shared().present(); return;
    case GuideWindowID::screenshotAvailability: ScreenshotAvailabilityGuidePanelController::shared().present(); return;
    default: GuideWindowController::show(id, std::nullopt, focus); return;
  }
}

}  // namespace GuideViewParts

GuideSurface::GuideSurface(double radius, QWidget* parent) : QWidget(parent), m_radius(radius) {
  setAttribute(Qt::WA_StyledBackground, false);
}

void GuideSurface::setOpacities(double fill, double stroke) {
  m_fill = fill;
  m_stroke = stroke;
  update();
}

void GuideSurface::setTint(const QColor& tint) {
  m_tint = tint;
  update();
}

void GuideSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  QPainterPath shape;
  shape.addRoundedRect(bounds, m_radius, m_radius);
  auto tinted = [this](double opacity) {
    if (!m_tint) return GuideViewParts::primaryAt(this, opacity);
    QColor colour = *m_tint;
    colour.setAlphaF(float(opacity));
    return colour;
  };
  painter.fillPath(shape, tinted(m_fill));
  painter.setPen(QPen(tinted(m_stroke), 0.5));
  painter.drawPath(shape);
}

GuideAccentBar::GuideAccentBar(const QColor& color, int width, double radius, QWidget* parent)
    : QWidget(parent), m_color(color), m_radius(radius) {
  setFixedWidth(width);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setMinimumHeight(8);
}

void GuideAccentBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_color);
  painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

GuideRebuildingView::GuideRebuildingView(AppSettings& settings, QWidget* parent) : QWidget(parent), m_settings(settings) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  colorVisionChangeObserver(settings, this, [this] { restyle(); });
  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::uiTheme) restyle();
  });
}

void GuideRebuildingView::rebuildNow() {
  m_pending = false;
  QWidget* fresh = buildContent();
  if (m_content) {
    layout()->removeWidget(m_content);
    m_content->hide();
    m_content->deleteLater();
  }
  m_content = fresh;
  layout()->addWidget(fresh);
  ++m_builds;
}

void GuideRebuildingView::scheduleRebuild() {
  if (m_pending) return;
  m_pending = true;
  QTimer::singleShot(0, this, [this] {
    if (m_pending) rebuildNow();
  });
}

bool GuideRebuildingView::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) restyle();
  return QWidget::event(event);
}
