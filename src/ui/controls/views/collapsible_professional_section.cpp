#include "ui/controls/views/collapsible_professional_section.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_behavior_sections.h"
#include "ui/controls/views/professional_section_chrome.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/return_presses_button.h"
#include "ui/theme/views/themed_root.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

// The header as one plain button: its label is the themed card with the symbol, title and chevron.
class CollapsibleSectionHeaderButton : public QAbstractButton {
 public:
  explicit CollapsibleSectionHeaderButton(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    ReturnPressesButton::pressOnReturn(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
  }
  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

QColor collapsibleAlpha(QColor c, double a) {
  c.setAlphaF(float(c.alphaF() * a));
  return c;
}

}  // namespace

CollapsibleSectionHeaderSymbol::CollapsibleSectionHeaderSymbol(const QString& icon, const QColor& color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(color) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

CollapsibleSectionHeaderSymbol::Kind CollapsibleSectionHeaderSymbol::kind() const {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  if (ctx.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential) return Kind::plain;
  if (ctx.d.effects.settingsIconMode == QuilloraSettingsIconMode::performance) return Kind::coloured;
  if (ctx.profile() == QuilloraUIThemeChromeProfile::folioEditorial) return Kind::folioSquare;
  if (ctx.profile() == QuilloraUIThemeChromeProfile::terraceLayered) return Kind::terraceSquare;
  return Kind::gradientCircle;
}

QSize CollapsibleSectionHeaderSymbol::sizeHint() const { return kind() == Kind::plain ? QSize(28, 28) : QSize(32, 32); }

bool CollapsibleSectionHeaderSymbol::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) updateGeometry();
  return QWidget::event(event);
}

void CollapsibleSectionHeaderSymbol::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const QRectF r(QPointF(0, 0), QSizeF(sizeHint()));
  switch (kind()) {
    case Kind::plain: ThemeSymbol::paint(p, r, m_icon, 15, ThemeSystemColors::secondary(ctx.scheme)); return;
    case Kind::coloured: ThemeSymbol::paint(p, r, m_icon, 16, m_color); return;
    case Kind::folioSquare:
    case Kind::terraceSquare: {
      const double radius = kind() == Kind::folioSquare ? 2 : 6;
      ThemePaint::fill(p, ThemePaint::roundedRect(r, radius), m_color);
      ThemeSymbol::paint(p, r, m_icon, 14, Qt::white);
      return;
    }
    case Kind::gradientCircle: {
      QPainterPath circle;
      circle.addEllipse(r);
      ThemePaint::fill(p, circle, ThemePaint::diagonalGradient(r, {collapsibleAlpha(m_color, 0.2), collapsibleAlpha(m_color, 0.05)}));
      ThemeSymbol::paint(p, r, m_icon, 16, m_color);
      return;
    }
  }
}

CollapsibleProfessionalSection::CollapsibleProfessionalSection(const QString& sectionID, const QString& storageKey,
                                                               const QString& title, const QString& icon,
                                                               const QColor& color, ContentBuilder content,
                                                               QWidget* parent)
    : CollapsibleProfessionalSection(sectionID, storageKey, title, icon, color, std::move(content),
                                     UserDefaults::standard(), NotificationCenter::defaultCenter(), parent) {}

CollapsibleProfessionalSection::CollapsibleProfessionalSection(const QString& sectionID, const QString& storageKey,
                                                               const QString& title, const QString& icon,
                                                               const QColor& color, ContentBuilder content,
                                                               UserDefaults& defaults, NotificationCenter& center,
                                                               QWidget* parent)
    : QWidget(parent),
      m_sectionID(sectionID),
      m_storageKey(storageKey),
      m_builder(std::move(content)),
      m_defaults(defaults),
      m_observers(std::make_unique<NotificationObserverSet>(center)) {
  setObjectName(QStringLiteral("collapsibleProfessionalSection"));
  m_stack = new QVBoxLayout(this);
  m_stack->setContentsMargins(0, 0, 0, 0);
  m_stack->setSpacing(12);

  m_header = new CollapsibleSectionHeaderButton(this);
  m_header->setAccessibleName(title);
  m_header->setAccessibleDescription(QStringLiteral("Click to expand or collapse this section"));
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  line->addWidget(new CollapsibleSectionHeaderSymbol(icon, color, row), 0, Qt::AlignVCenter);
  auto* titleText = new SettingsText(title, SettingsTextStyle::headerTitle, QFont::DemiBold, SettingsText::Tone::primary, row);
  titleText->setAttribute(Qt::WA_TransparentForMouseEvents);
  line->addWidget(titleText, 1);
  line->addSpacing(8);
  m_chevron = new SettingsSymbol(QStringLiteral("chevron.right"), 20, [](const QWidget* self) {
    return SettingsSymbol::Look{13, ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(self))};
  }, row);
  line->addWidget(m_chevron, 0, Qt::AlignVCenter | Qt::AlignTrailing);
  auto* card = new ProfessionalSectionChrome(row, m_header);
  card->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_header->layout()->addWidget(card);
  m_stack->addWidget(m_header);
  connect(m_header, &QAbstractButton::clicked, this, &CollapsibleProfessionalSection::tap);

  setExpanded(AppBehaviorSectionCollapseState::isExpanded(m_sectionID, m_defaults), false);
  m_observers->add(QStringLiteral("AppSettingsChanged"), [this](const Notification&) { refreshFromStore(); });
}

CollapsibleProfessionalSection::~CollapsibleProfessionalSection() = default;

void CollapsibleProfessionalSection::tap() {
  setExpanded(!m_expanded, true);
  m_defaults.set(m_storageKey, m_expanded);
}

void CollapsibleProfessionalSection::refreshFromStore() {
  const bool stored = AppBehaviorSectionCollapseState::isExpanded(m_sectionID, m_defaults);
  if (stored != m_expanded) setExpanded(stored, false);
}

void CollapsibleProfessionalSection::setExpanded(bool expanded, bool animated) {
  const bool changed = expanded != m_expanded || (expanded && !m_content);
  m_expanded = expanded;
  m_chevron->setSymbolName(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
  if (!changed) return;
  if (expanded) {
    if (!m_content && m_builder) {
      m_content = m_builder();
      if (m_content) m_stack->addWidget(m_content);
    } else if (m_content) {
      m_content->setGraphicsEffect(nullptr);
    }
    if (m_content && animated) {
      auto* effect = new QGraphicsOpacityEffect(m_content);
      effect->setOpacity(0);
      m_content->setGraphicsEffect(effect);
      auto* fade = new QPropertyAnimation(effect, "opacity", effect);
      fade->setDuration(kFadeMs);
      fade->setEasingCurve(QEasingCurve::InOutQuad);
      fade->setEndValue(1.0);
      QPointer<QWidget> faded = m_content;
      connect(fade, &QPropertyAnimation::finished, this, [faded] {
        if (faded) faded->setGraphicsEffect(nullptr);
      });
      fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
  } else if (m_content) {
    QPointer<QWidget> leaving = m_content;
    m_content = nullptr;
    if (animated) {
      auto* effect = new QGraphicsOpacityEffect(leaving);
      leaving->setGraphicsEffect(effect);
      auto* fade = new QPropertyAnimation(effect, "opacity", effect);
      fade->setDuration(kFadeMs);
      fade->setEasingCurve(QEasingCurve::InOutQuad);
      fade->setStartValue(1.0);
      fade->setEndValue(0.0);
      connect(fade, &QPropertyAnimation::finished, this, [leaving] {
        if (leaving) leaving->deleteLater();
      });
      fade->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
      delete leaving.data();
    }
  }
  emit expandedChanged(m_expanded);
}
