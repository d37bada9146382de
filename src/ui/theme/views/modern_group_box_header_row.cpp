#include "ui/theme/views/modern_group_box_header_row.h"

#include "ui/theme/group_box_header_style.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/modern_group_box_info_popover.h"
#include "ui/theme/views/settings_card_host.h"
#include "ui/theme/views/themed_root.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

GroupBoxIconBadge::GroupBoxIconBadge(const QString& icon, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setInteractive(false);
}

void GroupBoxIconBadge::setInteractive(bool interactive) {
  setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
  setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
  setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize GroupBoxIconBadge::sizeHint() const {
  return GroupBoxHeaderStyle::iconBadgeSize(ThemeEnvironment::context(this)).toSize();
}

void GroupBoxIconBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  GroupBoxHeaderStyle::paintIconBadge(p, rect(), ThemeEnvironment::context(this), m_icon, m_color);
}

GroupBoxParkButton::GroupBoxParkButton(const QColor& color, QWidget* parent) : QAbstractButton(parent), m_color(color) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setObjectName(QStringLiteral("SettingsCardHeaderSliceUndockButton"));
}

QSize GroupBoxParkButton::sizeHint() const {
  const int side = int(GroupBoxHeaderStyle::kParkGlyphSide);
  return {side, side};
}

bool GroupBoxParkButton::hitButton(const QPoint& pos) const {
  // The rounded square the glyph sits on.
  return ThemePaint::roundedRect(QRectF(rect()), 8).contains(QPointF(pos));
}

void GroupBoxParkButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  GroupBoxHeaderStyle::paintParkGlyph(p, rect(), ThemeEnvironment::context(this), m_color);
}

GroupBoxTitle::GroupBoxTitle(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GroupBoxTitle::sizeHint() const {
  const QFontMetricsF m(GroupBoxHeaderStyle::titleFont(font(), ThemeEnvironment::context(this)));
  return {int(std::ceil(m.horizontalAdvance(m_text))) + 1, int(std::ceil(m.height()))};
}

bool GroupBoxTitle::event(QEvent* event) {
  // The title's font is the theme's (Folio spaces its letters): a hint given before the card
  // reached its themed window is measured again once it shows there.
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Show) updateGeometry();
  return QWidget::event(event);
}

void GroupBoxTitle::paintEvent(QPaintEvent*) {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont f = GroupBoxHeaderStyle::titleFont(font(), ctx);
  const QRectF r = rect();
  const QFontMetricsF m(f);
  const QRectF textRect(r.left(), r.top(), std::min(r.width(), m.horizontalAdvance(m_text)), r.height());
  p.setFont(f);
  p.setPen(QPen(GroupBoxHeaderStyle::titleBrush(ctx, textRect), 1));
  p.drawText(r, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, m.elidedText(m_text, Qt::ElideRight, r.width()));
}

ModernGroupBoxHeaderRow::ModernGroupBoxHeaderRow(const QString& title, const QString& icon, const QColor& color,
                                                 QWidget* parent)
    : QWidget(parent), m_title(title), m_color(color) {
  m_row = new QHBoxLayout(this);
  m_row->setContentsMargins(0, 0, 0, 0);
  m_row->setSpacing(12);
  m_badge = new GroupBoxIconBadge(icon, color, this);
  m_row->addWidget(m_badge, 0, Qt::AlignVCenter);
  auto* titleBlock = new QVBoxLayout;
  titleBlock->setSpacing(2);
  titleBlock->setContentsMargins(0, 0, 0, 0);
  m_titleView = new GroupBoxTitle(title, this);
  m_subtitle = new QLabel(this);
  m_subtitle->setTextFormat(Qt::PlainText);
  m_subtitle->hide();
  titleBlock->addWidget(m_titleView);
  titleBlock->addWidget(m_subtitle);
  m_row->addLayout(titleBlock);
  // Title trailing at 2, spacer at 3 (at least 8), park at 4, header trailing at 5.
  m_row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_park = new GroupBoxParkButton(color, this);
  m_park->hide();
  m_row->addWidget(m_park, 0, Qt::AlignVCenter);
  connect(m_badge, &QAbstractButton::clicked, this, &ModernGroupBoxHeaderRow::leadingClicked);
  connect(m_park, &QAbstractButton::clicked, this, &ModernGroupBoxHeaderRow::parkClicked);
  refresh();
}

void ModernGroupBoxHeaderRow::setInfoPopoverText(const std::optional<QString>& text) {
  m_infoPopoverText = text;
  refresh();
}

void ModernGroupBoxHeaderRow::setPopoutCardID(const std::optional<QString>& cardID) {
  m_popoutCardID = cardID;
  refresh();
}

void ModernGroupBoxHeaderRow::setSubtitle(const std::optional<QString>& subtitle) {
  m_subtitle->setText(subtitle.value_or(QString()));
  m_subtitle->setVisible(subtitle && !subtitle->isEmpty());
}

void ModernGroupBoxHeaderRow::setTitleTrailing(QWidget* view) {
  if (m_titleTrailing) m_titleTrailing->deleteLater();
  m_titleTrailing = view;
  if (view) m_row->insertWidget(2, view, 0, Qt::AlignVCenter);
}

void ModernGroupBoxHeaderRow::setHeaderTrailing(QWidget* view) {
  if (m_headerTrailing) m_headerTrailing->deleteLater();
  m_headerTrailing = view;
  if (view) m_row->addWidget(view, 0, Qt::AlignVCenter);
}

GroupBoxHeaderActions ModernGroupBoxHeaderRow::actions() const {
  GroupBoxHeaderActions a;
  a.title = m_title;
  a.popoutCardID = m_popoutCardID;
  a.hostedPopoutCardID = SettingsCardHost::hostedCardID(this);
  a.hostMode = SettingsCardHost::hostMode(this);
  AppSettings* settings = ThemeEnvironment::settings(this);
  a.isPopOutEligible = [settings](const QString& cardID) {
    SettingsCardWindows* windows = SettingsCardWindows::installed();
    return settings && windows && windows->isPopOutEligible(cardID, *settings);
  };
  return a;
}

void ModernGroupBoxHeaderRow::refresh() {
  const GroupBoxHeaderActions a = actions();
  m_cardAtDraw = a.effectivePopoutCardID();
  m_action = m_cardAtDraw ? a.cardAction() : HeaderCardAction::none;
  const bool popOut = m_action == HeaderCardAction::popOut;
  const bool info = !popOut && m_infoPopoverText.has_value();
  m_badge->setInteractive(popOut || info);
  m_badge->setObjectName(popOut ? QStringLiteral("SettingsCardHeaderPopoutButton") : QString());
  if (popOut) {
    m_badge->setToolTip(a.cardActionHelp());
    m_badge->setAccessibleName(a.cardActionAccessibilityLabel());
    m_badge->setAccessibleDescription(a.cardActionAccessibilityHint());
  } else if (info) {
    m_badge->setToolTip(tr("About this section"));
    m_badge->setAccessibleName(tr("About this section"));
    m_badge->setAccessibleDescription(QString());
  } else {
    m_badge->setToolTip(QString());
    m_badge->setAccessibleName(m_title);
    m_badge->setAccessibleDescription(QString());
  }
  if (!info && m_popover) m_popover->close();
  m_park->setVisible(m_action == HeaderCardAction::park);
  m_park->setToolTip(a.cardActionHelp());
  m_park->setAccessibleName(a.cardActionAccessibilityLabel());
  m_park->setAccessibleDescription(a.cardActionAccessibilityHint());
  const ColorScheme scheme = ThemeEnvironment::colorScheme(this);
  m_subtitle->setFont(themedFont(font(), 11, QFont::Normal));
  QPalette palette = m_subtitle->palette();
  palette.setColor(QPalette::WindowText, ThemeSystemColors::secondary(scheme));
  m_subtitle->setPalette(palette);
  m_badge->updateGeometry();
}

bool ModernGroupBoxHeaderRow::event(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == ThemedRoot::themeChangeEventType() || type == QEvent::ParentChange || type == QEvent::Show)
    refresh();
  return QWidget::event(event);
}

void ModernGroupBoxHeaderRow::leadingClicked() {
  if (m_action == HeaderCardAction::popOut && m_cardAtDraw) {
    actions().performCardAction(*m_cardAtDraw);
    return;
  }
  if (m_infoPopoverText) setShowInfoPopover(!m_showInfoPopover);
}

void ModernGroupBoxHeaderRow::parkClicked() {
  const GroupBoxHeaderActions a = actions();
  if (const std::optional<QString> card = a.effectivePopoutCardID()) a.performCardAction(*card);
}

void ModernGroupBoxHeaderRow::setShowInfoPopover(bool show) {
  if (show == m_showInfoPopover) return;
  m_showInfoPopover = show;
  if (show) {
    m_popover = new ModernGroupBoxInfoPopover(m_title, m_infoPopoverText.value_or(QString()), m_badge);
    connect(m_popover, &ModernGroupBoxInfoPopover::closed, this, [this] { m_showInfoPopover = false; });
    m_popover->showBelowAnchor();
  } else if (m_popover) {
    m_popover->close();
  }
}
