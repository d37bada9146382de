#include "ui/controls/views/settings_window_menu_rows.h"

#include "platform/desktop/x11_application_connection.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/quillora_outside_click_dismiss_monitor.h"
#include "ui/theme/views/option_group_keys.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

// --- help popover --------------------------------------------------------------------------------

SettingsWindowMenuSectionHelpPopover::SettingsWindowMenuSectionHelpPopover(const QString& sectionTitle,
                                                                           const QString& text, QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("settingsWindowMenuSectionHelpPopover"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Its rounded corners are see-through only where a compositing manager shows them so; without
  // one they would be black.
  setAttribute(Qt::WA_TranslucentBackground, QGuiApplication::platformName() != QLatin1String("xcb") ||
                                                 X11ApplicationConnection::compositingManagerRunning());
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("About ") + sectionTitle);
  setAccessibleDescription(text);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setSpacing(10);
  m_title = new SettingsText(sectionTitle, SettingsTextStyle::body, QFont::DemiBold, SettingsText::Tone::primary, this);
  m_text = new SettingsText(text, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary, this);
  stack->addWidget(m_title);
  stack->addWidget(m_text);
  setMinimumWidth(240);
  setMaximumWidth(340);
  const int natural = QFontMetrics(m_text->font()).horizontalAdvance(text) + 32;
  setFixedWidth(std::clamp(natural, 240, 340));
}

void SettingsWindowMenuSectionHelpPopover::enterEvent(QEnterEvent* event) {
  emit hoveredChanged(true);
  QFrame::enterEvent(event);
}

void SettingsWindowMenuSectionHelpPopover::leaveEvent(QEvent* event) {
  emit hoveredChanged(false);
  QFrame::leaveEvent(event);
}

void SettingsWindowMenuSectionHelpPopover::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // Square where nothing shows through: a plain card, every pixel drawn.
  const QPainterPath shape = ThemePaint::roundedRect(r, testAttribute(Qt::WA_TranslucentBackground) ? 10 : 0);
  ThemePaint::fill(p, shape, ThemeSystemColors::windowBackground(ctx.scheme));
  ThemePaint::stroke(p, shape, ThemeSystemColors::separator(ctx.scheme), 1);
}

// --- help button ---------------------------------------------------------------------------------

SettingsWindowMenuSectionHelpButton::SettingsWindowMenuSectionHelpButton(const QString& sectionTitle,
                                                                         const QString& helpText,
                                                                         const QColor& accentColor,
                                                                         Scheduler& scheduler, QWidget* parent)
    : QToolButton(parent),
      m_sectionTitle(sectionTitle),
      m_helpText(helpText),
      m_accent(accentColor),
      m_scheduler(scheduler),
      m_dismissMonitor(new QuilloraOutsideClickDismissMonitor(this)) {
  setObjectName(QStringLiteral("settingsWindowMenuSectionHelpButton"));
  setFixedSize(28, 28);
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("About ") + sectionTitle);
  setAccessibleDescription(helpText);
  setAttribute(Qt::WA_Hover);
  connect(this, &QToolButton::clicked, this, &SettingsWindowMenuSectionHelpButton::clickedButton);
}

SettingsWindowMenuSectionHelpButton::~SettingsWindowMenuSectionHelpButton() {
  m_dismissMonitor->stop();
  delete m_popover.data();
}

QColor SettingsWindowMenuSectionHelpButton::iconColor() const {
  return isBrownColor(m_accent) ? SystemColors::orange() : m_accent;
}

void SettingsWindowMenuSectionHelpButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (ThemeSymbol::paint(p, QRectF(rect()), QStringLiteral("questionmark.circle"), 14, iconColor())) return;
  const QPointF c = QRectF(rect()).center();
  p.setPen(QPen(iconColor(), 1.4));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 7.5, 7.5);
  QFont f = font();
  f.setPixelSize(11);
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  p.drawText(QRectF(c.x() - 8, c.y() - 8, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
}

void SettingsWindowMenuSectionHelpButton::enterEvent(QEnterEvent* event) {
  setButtonHovered(true);
  QToolButton::enterEvent(event);
}

void SettingsWindowMenuSectionHelpButton::leaveEvent(QEvent* event) {
  setButtonHovered(false);
  QToolButton::leaveEvent(event);
}

void SettingsWindowMenuSectionHelpButton::setButtonHovered(bool hovered) {
  m_buttonHovered = hovered;
  if (hovered) setPopoverPresented(true);
  else scheduleCloseCheck();
}

void SettingsWindowMenuSectionHelpButton::setPopoverHovered(bool hovered) {
  m_popoverHovered = hovered;
  if (hovered) setPopoverPresented(true);
  else scheduleCloseCheck();
}

void SettingsWindowMenuSectionHelpButton::clickedButton() {
  if (m_pinnedByClick) {
    m_pinnedByClick = false;
    setPopoverPresented(m_buttonHovered);
  } else {
    m_pinnedByClick = true;
    setPopoverPresented(true);
  }
}

void SettingsWindowMenuSectionHelpButton::scheduleCloseCheck() {
  // Every scheduling runs its own check; none is cancelled.
  m_scheduler.after(kCloseCheckMs, [this] {
    if (m_buttonHovered || m_popoverHovered || m_pinnedByClick) return;
    setPopoverPresented(false);
  }, this);
}

void SettingsWindowMenuSectionHelpButton::popoverDismissed() {
  m_pinnedByClick = false;
  m_buttonHovered = false;
  m_popoverHovered = false;
  setPopoverPresented(false);
}

void SettingsWindowMenuSectionHelpButton::setPopoverPresented(bool presented) {
  if (presented == m_popoverPresented) return;
  m_popoverPresented = presented;
  if (!presented) {
    m_dismissMonitor->stop();
    if (m_popover) m_popover->hide();
    return;
  }
  if (!m_popover) {
    m_popover = new SettingsWindowMenuSectionHelpPopover(m_sectionTitle, m_helpText, this);
    connect(m_popover, &SettingsWindowMenuSectionHelpPopover::hoveredChanged, this,
            &SettingsWindowMenuSectionHelpButton::setPopoverHovered);
    if (ThemedRoot* root = ThemedRoot::of(this)) ThemedRoot::install(m_popover, root->settings());
  }
  m_popover->adjustSize();
  // Above the button, its arrow edge at the bottom, kept on the button's screen.
  const QPoint top = mapToGlobal(QPoint(width() / 2, 0));
  QPoint origin(top.x() - m_popover->width() / 2, top.y() - m_popover->height() - 4);
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - m_popover->width())));
    if (origin.y() < area.top()) origin.setY(mapToGlobal(QPoint(0, height())).y() + 4);
  }
  m_popover->move(origin);
  m_popover->show();
  if (QWidget* w = window()) {
    QPointer<SettingsWindowMenuSectionHelpButton> self(this);
    m_dismissMonitor->start(w, [self] { return self && self->m_popoverPresented; },
                            [self](const QPoint& global) {
                              if (!self) return;
                              // A click on the button itself is the button's own.
                              if (self->rect().contains(self->mapFromGlobal(global))) return;
                              if (self->m_popover && self->m_popover->geometry().contains(global)) return;
                              self->popoverDismissed();
                            });
  }
}

// --- heading -------------------------------------------------------------------------------------

SettingsWindowMenuSectionHeading::SettingsWindowMenuSectionHeading(const QString& title, const QString& helpText,
                                                                   const QColor& accentColor, int topPadding,
                                                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("settingsWindowMenuSectionHeading"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(28, topPadding, 28, 0);
  row->setSpacing(6);
  m_title = new SettingsText(title, SettingsTextStyle::title3, QFont::Bold, SettingsText::Tone::primary, this);
  m_title->setWordWrap(false);
  m_title->setAccessibleName(title);
  row->addWidget(m_title, 0, Qt::AlignVCenter);
  m_help = new SettingsWindowMenuSectionHelpButton(title, helpText, accentColor, Scheduler::main(), this);
  row->addWidget(m_help, 0, Qt::AlignVCenter);
  row->addStretch(1);
}

void SettingsWindowMenuSectionHeading::setHelpText(const QString& helpText) {
  if (helpText == m_help->accessibleDescription()) return;
  // The popover is made from the text when it is first shown; a changed text makes a new one.
  auto* replacement = new SettingsWindowMenuSectionHelpButton(m_title->text(), helpText, m_help->iconColor(),
                                                              Scheduler::main(), this);
  delete layout()->replaceWidget(m_help, replacement);
  delete m_help;
  m_help = replacement;
}

// --- Off/On row ----------------------------------------------------------------------------------

SelectableOptionButton* makeSettingsWindowMenuChoiceButton(const QString& text, const QColor& accent, QWidget* parent) {
  auto* button = new SelectableOptionButton(text, parent);
  button->setAccentColor(accent);
  button->setCornerRadius(10);
  button->setCompact(false);
  button->setLayoutMetrics(std::nullopt);
  button->setOptionLayout(SelectableOptionButtonLayout::roundedRect);
  button->setShowsAccentFill(true);
  button->setFont(settingsFont(button->font(), SettingsTextStyle::subheadline, QFont::Medium));
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumWidth(40);
  return button;
}

SettingsWindowMenuOffOnRow::SettingsWindowMenuOffOnRow(const QString& title, const QString& blurb, BoolBinding isOn,
                                                       const QColor& accentColor, bool isEnabled, QWidget* parent)
    : QWidget(parent), m_isOn(std::move(isOn)) {
  setObjectName(QStringLiteral("settingsWindowMenuOffOnRow"));
  setAccessibleName(title);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(28, 0, 28, 0);
  stack->setSpacing(8);
  m_title = new SettingsText(title, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::primary, this);
  stack->addWidget(m_title);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  m_off = makeSettingsWindowMenuChoiceButton(QStringLiteral("Off"), accentColor, this);
  m_on = makeSettingsWindowMenuChoiceButton(QStringLiteral("On"), accentColor, this);
  m_off->setAccessibleName(title + QStringLiteral(", Off"));
  m_on->setAccessibleName(title + QStringLiteral(", On"));
  buttons->addWidget(m_off, 1);
  buttons->addWidget(m_on, 1);
  OptionGroupKeys::formGroup({m_off, m_on});
  stack->addLayout(buttons);
  m_blurb = new SettingsText(blurb, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary, this);
  m_blurb->setVisible(!blurb.isEmpty());
  stack->addWidget(m_blurb);
  connect(m_off, &QAbstractButton::clicked, this, [this] {
    m_isOn.assign(false);
    reload();
  });
  connect(m_on, &QAbstractButton::clicked, this, [this] {
    m_isOn.assign(true);
    reload();
  });
  setRowEnabled(isEnabled);
  reload();
}

void SettingsWindowMenuOffOnRow::setBlurb(const QString& blurb) {
  m_blurb->setText(blurb);
  m_blurb->setVisible(!blurb.isEmpty());
}

void SettingsWindowMenuOffOnRow::setRowEnabled(bool enabled) {
  m_enabled = enabled;
  setEnabled(enabled);
  if (enabled) {
    setGraphicsEffect(nullptr);
  } else {
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(kDisabledOpacity);
    setGraphicsEffect(effect);
  }
}

void SettingsWindowMenuOffOnRow::reload() {
  const bool on = m_isOn.value();
  m_off->setSelected(!on);
  m_on->setSelected(on);
  setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
}

// --- labels --------------------------------------------------------------------------------------

SettingsWindowMenuGroupLabel::SettingsWindowMenuGroupLabel(const QString& text, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settingsWindowMenuGroupLabel"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(28, 0, 28, 0);
  m_text = new SettingsText(text.toUpper(), SettingsTextStyle::caption, QFont::DemiBold, SettingsText::Tone::secondary, this);
  m_text->setAccessibleName(text);
  row->addWidget(m_text);
}

SettingsText* makeSettingsWindowMenuControlLabel(const QString& text, QWidget* parent) {
  return new SettingsText(text, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary, parent);
}
