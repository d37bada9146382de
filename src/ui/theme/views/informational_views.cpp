#include "ui/theme/views/informational_views.h"

#include "ui/theme/informational_card_container_body.h"
#include "ui/theme/informational_notice_bodies.h"
#include "ui/theme/themed_surfaces.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace informational_views_detail {

InformationalCardThemeContext cardContext(const QWidget* widget) {
  return InformationalCardThemeContext::make(ThemeEnvironment::theme(widget), ThemeEnvironment::colorScheme(widget));
}

// A child that paints over its siblings: the outline layers laid over a card's content.
class OverlayPainter final : public QWidget {
 public:
  OverlayPainter(QWidget* parent, std::function<void(QPainter&)> paint) : QWidget(parent), m_paint(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_paint(p);
  }

 private:
  std::function<void(QPainter&)> m_paint;
};

}  // namespace informational_views_detail

using informational_views_detail::cardContext;
using informational_views_detail::OverlayPainter;

// --- card container ---------------------------------------------------------------------------

InformationalCardContainer::InformationalCardContainer(QWidget* parent) : QWidget(parent) {
  m_layout = new QVBoxLayout(this);
  m_outline = new OverlayPainter(this, [this](QPainter& p) {
    InformationalCardContainer::paintOutlineInto(p);
  });
  m_hoverAnimation.setDuration(300);
  QEasingCurve spring(QEasingCurve::OutBack);
  spring.setOvershoot(0.8);
  m_hoverAnimation.setEasingCurve(spring);
  connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    m_scale = v.toDouble();
    update();
    m_outline->update();
  });
  refresh();
}

InformationalCardThemeContext InformationalCardContainer::context() const { return cardContext(this); }

void InformationalCardContainer::setBorderColor(const QColor& color) {
  m_borderColor = color;
  update();
  m_outline->update();
}

void InformationalCardContainer::setCornerRadius(double radius) {
  m_cornerRadius = radius;
  update();
  m_outline->update();
}

void InformationalCardContainer::refresh() {
  // The shadows need room outside the card; the content sits inside it.
  const int margin = int(InformationalCardContainerModifier::shadowMargin(context()));
  const QMargins around(margin, margin, margin, margin);
  if (m_layout->contentsMargins() != around) m_layout->setContentsMargins(around);
  m_hoverAnimation.stop();
  m_scale = InformationalCardContainerModifier::hoverScale(context(), m_hovered);
  update();
  m_outline->update();
}

void InformationalCardContainer::remeasureSoon() {
  // The card's content measures itself by the theme (its margins, fonts and spacing), and a
  // change made while the window is being shown or switched reaches layouts that are already
  // waiting to run, which then keep the sizes they had (the card drawn smaller than its content,
  // its content cut): once the events settle, every layout of the card is asked again.
  if (m_remeasurePending) return;
  m_remeasurePending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_remeasurePending = false;
        for (QWidget* child : findChildren<QWidget*>()) {
          if (QLayout* inner = child->layout()) inner->invalidate();
          child->updateGeometry();
        }
        m_layout->invalidate();
        updateGeometry();
        // The layouts it sits in are laid out again now, from the card outwards: one left waiting
        // by the switch would not run again by itself.
        m_layout->activate();
        for (QWidget* w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
          if (QLayout* outer = w->layout()) outer->activate();
      },
      Qt::QueuedConnection);
}

QRectF InformationalCardContainer::cardRect() const {
  const double margin = InformationalCardContainerModifier::shadowMargin(context());
  const QRectF card = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
  const QPointF c = card.center();
  return {c.x() - card.width() * m_scale / 2, c.y() - card.height() * m_scale / 2, card.width() * m_scale,
          card.height() * m_scale};
}

void InformationalCardContainer::setHovered(bool hovered) {
  if (m_hovered == hovered) return;
  m_hovered = hovered;
  const double target = InformationalCardContainerModifier::hoverScale(context(), hovered);
  m_hoverAnimation.stop();
  if (!context().definition.effects.usesAnimations) {
    m_scale = target;
    return;
  }
  m_hoverAnimation.setStartValue(m_scale);
  m_hoverAnimation.setEndValue(target);
  m_hoverAnimation.start();
}

void InformationalCardContainer::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QWidget::enterEvent(event);
}

void InformationalCardContainer::leaveEvent(QEvent* event) {
  setHovered(false);
  QWidget::leaveEvent(event);
}

bool InformationalCardContainer::event(QEvent* event) {
  // Showing too: see InformationalNoticeRow::event.
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Polish ||
      event->type() == QEvent::Show)
    refresh();
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Show) remeasureSoon();
  if (m_outline && (event->type() == QEvent::ChildAdded || event->type() == QEvent::LayoutRequest)) m_outline->raise();
  return QWidget::event(event);
}

void InformationalCardContainer::resizeEvent(QResizeEvent* event) {
  m_outline->setGeometry(rect());
  m_outline->raise();
  QWidget::resizeEvent(event);
}

void InformationalCardContainer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor border = m_borderColor.isValid() ? m_borderColor : ThemeEnvironment::context(this).k.accent;
  InformationalCardContainerModifier::paintBackground(p, cardRect(), context(), border, m_cornerRadius);
}

void InformationalCardContainer::paintOutlineInto(QPainter& p) const {
  const QColor border = m_borderColor.isValid() ? m_borderColor : ThemeEnvironment::context(this).k.accent;
  InformationalCardContainerModifier::paintOutline(p, cardRect(), context(), border, m_cornerRadius);
}

// --- notices ----------------------------------------------------------------------------------

InformationalNoticeIcon::InformationalNoticeIcon(const QString& systemName, const QColor& accentColor, QWidget* parent)
    : QWidget(parent), m_systemName(systemName), m_accent(accentColor) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize InformationalNoticeIcon::sizeHint() const { return InformationalNotice::noticeIconSize(cardContext(this)).toSize(); }

bool InformationalNoticeIcon::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) updateGeometry();
  return QWidget::event(event);
}

void InformationalNoticeIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  InformationalNotice::paintNoticeIcon(p, rect(), cardContext(this), m_systemName, m_accent);
}

InformationalNoticeBanner::InformationalNoticeBanner(const QColor& accentColor, QWidget* parent)
    : QWidget(parent), m_accent(accentColor) {
  m_layout = new QHBoxLayout(this);
  m_layout->setSpacing(int(InformationalNotice::kRowSpacing));
  refresh();
}

void InformationalNoticeBanner::refresh() {
  // 16 around the content, plus the room a shadow needs.
  const int pad = int(InformationalNotice::kBannerPadding + InformationalNotice::bannerShadowReach(cardContext(this)));
  m_layout->setContentsMargins(pad, pad, pad, pad);
  update();
}

bool InformationalNoticeBanner::event(QEvent* event) {
  // Showing too: see InformationalNoticeRow::event.
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Polish ||
      event->type() == QEvent::Show)
    refresh();
  return QWidget::event(event);
}

void InformationalNoticeBanner::paintEvent(QPaintEvent*) {
  const InformationalCardThemeContext ctx = cardContext(this);
  const double reach = InformationalNotice::bannerShadowReach(ctx);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  InformationalNotice::paintBanner(p, QRectF(rect()).adjusted(reach, reach, -reach, -reach), ctx, m_accent);
}

InformationalNoticeRow::InformationalNoticeRow(const QString& text, const QColor& accentColor, QWidget* parent)
    : InformationalNoticeBanner(accentColor, parent) {
  auto* icon = new InformationalNoticeIcon(QStringLiteral("info.circle.fill"), accentColor, this);
  m_text = new QLabel(text, this);
  m_text->setTextFormat(Qt::PlainText);
  m_text->setWordWrap(true);
  m_text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);  // kept: the wrapped text gets the height it needs
  m_text->setSizePolicy(policy);
  contentLayout()->addWidget(icon, 0, Qt::AlignVCenter);
  contentLayout()->addWidget(m_text, 1);
  refreshText();
}

void InformationalNoticeRow::refreshText() {
  QFont font = m_text->font();
  font.setPixelSize(13);
  font.setWeight(QFont::Medium);
  m_text->setFont(font);
  QPalette palette = m_text->palette();
  palette.setColor(QPalette::WindowText, InformationalNotice::rowTextColor(cardContext(this)));
  m_text->setPalette(palette);
}

bool InformationalNoticeRow::event(QEvent* event) {
  // Also on showing: a page built after its window first showed may have polished the row before
  // it joined the themed window, and no theme change follows to correct the colour.
  const QEvent::Type type = event->type();
  if (type == ThemedRoot::themeChangeEventType() || type == QEvent::Polish || type == QEvent::Show) refreshText();
  return InformationalNoticeBanner::event(event);
}

SettingsTabHeaderIcon::SettingsTabHeaderIcon(const QString& systemName, const QColor& color, QWidget* parent)
    : QWidget(parent), m_systemName(systemName), m_color(color) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsTabHeaderIcon::sizeHint() const {
  return InformationalNotice::tabHeaderIconSize(cardContext(this)).toSize();
}

bool SettingsTabHeaderIcon::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) updateGeometry();
  return QWidget::event(event);
}

void SettingsTabHeaderIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  InformationalNotice::paintTabHeaderIcon(p, rect(), cardContext(this), m_systemName, m_color);
}

// --- backdrop ---------------------------------------------------------------------------------

ThemedWindowBackdrop::ThemedWindowBackdrop(QWidget* parent) : QWidget(parent) {}

void ThemedWindowBackdrop::setBrightnessDelta(std::optional<double> delta) {
  m_delta = delta;
  update();
}

void ThemedWindowBackdrop::paintEvent(QPaintEvent*) {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  QPainter p(this);
  switch (ctx.theme) {
    case QuilloraUITheme::folio: FolioThemedWindowBackdrop::paint(p, rect(), ctx.scheme, m_delta); break;
    case QuilloraUITheme::highContrast: HighContrastThemedWindowBackdrop::paint(p, rect(), ctx.scheme, m_delta); break;
    default: InformationalSheetBackground::paint(p, rect(), ctx.d); break;
  }
}
