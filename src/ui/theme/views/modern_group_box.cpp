#include "ui/theme/views/modern_group_box.h"

#include "ui/theme/group_box_card_style.h"
#include "ui/theme/theme_card_chrome.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

class GroupBoxDivider final : public QWidget {
 public:
  explicit GroupBoxDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), GroupBoxCardStyle::dividerColor(ThemeEnvironment::context(this)));
  }
};

QMargins shadowRoom(const ThemeContext& ctx) {
  const QMarginsF m = themeShadowExtent(ctx.d.shadows);
  return {int(std::ceil(m.left())), int(std::ceil(m.top())), int(std::ceil(m.right())), int(std::ceil(m.bottom()))};
}

}  // namespace

ModernGroupBox::ModernGroupBox(const QString& title, const QString& icon, const QColor& color, QWidget* content,
                               QWidget* parent)
    : QWidget(parent), m_color(color), m_content(content) {
  m_outer = new QVBoxLayout(this);
  m_outer->setSpacing(0);
  m_headerFrame = new QWidget(this);
  m_headerLayout = new QVBoxLayout(m_headerFrame);
  m_header = new ModernGroupBoxHeaderRow(title, icon, color, m_headerFrame);
  m_headerLayout->addWidget(m_header, 0, Qt::AlignVCenter);
  m_outer->addWidget(m_headerFrame);
  m_dividerLayout = new QHBoxLayout;
  m_divider = new GroupBoxDivider(this);
  m_dividerLayout->addWidget(m_divider);
  m_outer->addLayout(m_dividerLayout);
  m_contentLayout = new QVBoxLayout;
  if (content) m_contentLayout->addWidget(content);
  m_outer->addLayout(m_contentLayout, 1);
  applyLayout();
}

void ModernGroupBox::applyLayout() {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const GroupBoxCardStyle::Layout l = GroupBoxCardStyle::layout(ctx);
  m_outer->setContentsMargins(shadowRoom(ctx));
  m_headerLayout->setContentsMargins(l.header);
  m_headerFrame->setMinimumHeight(l.headerMinimumHeight);
  m_divider->setVisible(l.divider);
  m_dividerLayout->setContentsMargins(l.dividerInset, 0, l.dividerInset, 0);
  m_contentLayout->setContentsMargins(l.content);
  updateGeometry();
  update();
}

bool ModernGroupBox::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::ParentChange) applyLayout();
  return QWidget::event(event);
}

QRectF ModernGroupBox::cardRect() const { return QRectF(rect()).marginsRemoved(QMarginsF(m_outer->contentsMargins())); }

double ModernGroupBox::cornerRadius() const {
  return GroupBoxCardStyle::cornerRadius(ThemeEnvironment::theme(this));
}

void ModernGroupBox::paintEvent(QPaintEvent*) {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const QRectF card = cardRect();
  const double r = cornerRadius();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  applyThemeShadows(p, ThemePaint::roundedRect(card, r), ctx.d.shadows, m_color);
  GroupBoxCardStyle::paintSurface(p, card, ctx, r);
  themeCardBorderOverlay(p, card, ctx.profile(), ctx.d, ctx.scheme, m_color, r);
}
