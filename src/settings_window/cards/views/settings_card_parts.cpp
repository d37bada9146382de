#include "settings_window/cards/views/settings_card_parts.h"

#include "ui/controls/views/settings_row_divider.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_buttons.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace SettingsCardParts {

SelectableOptionButton* optionButton(const QString& label, const QColor& accent, bool selected,
                                     std::function<void()> onTap, QWidget* parent) {
  auto* button = new SelectableOptionButton(label, parent);
  button->setAccentColor(accent);
  button->setCornerRadius(10);
  button->setCompact(false);
  button->setShowsAccentFill(true);
  button->setOptionLayout(SelectableOptionButtonLayout::roundedRect);
  button->setSelected(selected);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setAccessibleDescription(selected ? QStringLiteral("On") : QStringLiteral("Off"));
  QObject::connect(button, &QAbstractButton::clicked, button, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  return button;
}

QHBoxLayout* optionRow() {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  return row;
}

QWidget* sectionHeader(const QString& text, QWidget* parent) {
  return new SettingsText(text, SettingsTextStyle::headerTitle, QFont::DemiBold, SettingsText::Tone::primary, parent);
}

namespace {

// A plain button showing the "eye" symbol at 13 points in the secondary colour.
class CardGuideEyeButton : public QToolButton {
 public:
  explicit CardGuideEyeButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFixedSize(24, 24);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ThemeSymbol::paint(p, QRectF(rect()), QStringLiteral("eye"), 13, palette().color(QPalette::PlaceholderText));
  }
};

}  // namespace

QWidget* guideButton(const QString& help, const QString& accessibleName, std::function<void()> onTap,
                     QWidget* parent) {
  auto* button = new CardGuideEyeButton(parent);
  button->setToolTip(help);
  button->setAccessibleName(accessibleName);
  QObject::connect(button, &QToolButton::clicked, button, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  return button;
}

void setLocked(QWidget* section, bool locked) {
  section->setEnabled(!locked);
  auto* effect = new QGraphicsOpacityEffect(section);
  effect->setOpacity(locked ? 0.75 : 1.0);
  effect->setEnabled(locked);
  section->setGraphicsEffect(effect);
}

void addSpacedDivider(QBoxLayout* column) {
  auto* holder = new QWidget;
  auto* box = new QVBoxLayout(holder);
  box->setContentsMargins(0, 4, 0, 4);
  box->addWidget(new SettingsRowDivider(holder));
  column->addWidget(holder);
}

}  // namespace SettingsCardParts

QString settingsSegmentLabel(const char* textKey) { return QCoreApplication::translate("SettingsCards", textKey); }
