#include "ui/kit/views/tools_progress_block.h"

#include "colour_vision/colour_vision_mapping.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Assistive technology reads the block as one element: its status title and the value text.
class ToolsProgressBlockAccessible : public QAccessibleWidget {
 public:
  explicit ToolsProgressBlockAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ProgressBar) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return static_cast<ToolsProgressBlock*>(widget())->accessibleValueText();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* toolsProgressBlockAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("ToolsProgressBlock") && object && object->isWidgetType())
    return new ToolsProgressBlockAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

}  // namespace

int ToolsProgressBlock::percentage(double progress) {
  if (!std::isfinite(progress)) return 0;
  const double clamped = std::clamp(progress, 0.0, 1.0);
  return int(std::round(clamped * 100));  // std::round rounds halves away from zero
}

QString ToolsProgressBlock::accessibilityValue(double progress, const std::optional<QString>& batchStatusText,
                                               const std::optional<QString>& currentItemName) {
  QString value = QString::number(percentage(progress)) + QStringLiteral(" percent");
  if (batchStatusText) value += QStringLiteral(", ") + *batchStatusText;
  if (currentItemName) value += QStringLiteral(", ") + *currentItemName;
  return value;
}

ToolsProgressBlock::ToolsProgressBlock(Fields fields, QWidget* parent) : QWidget(parent), m_fields(std::move(fields)) {
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(toolsProgressBlockAccessibleFactory);
    return true;
  }();
  Q_UNUSED(accessibleInstalled);
  ToolsGroupedPanelStyle::apply(this, 10);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  m_bar = new QProgressBar(this);
  m_bar->setRange(0, 1000);
  m_bar->setTextVisible(false);
  m_bar->setMinimumHeight(10);
  column->addWidget(m_bar);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  m_percentage = new ToolsLabel({}, ToolsTextStyle::title3, QFont::DemiBold, ToolsLabel::Foreground::primary, this);
  m_percentage->setObjectName(QStringLiteral("progressPercentage"));
  QFont digits = m_percentage->font();
  digits.setStyleHint(QFont::Monospace);
  m_percentage->setFont(digits);
  m_title = new ToolsLabel({}, ToolsTextStyle::headline, QFont::DemiBold, ToolsLabel::Foreground::primary, this);
  titleRow->addWidget(m_percentage, 0, Qt::AlignBaseline);
  titleRow->addWidget(m_title, 0, Qt::AlignBaseline);
  titleRow->addStretch(1);
  column->addLayout(titleRow);
  m_item = new ToolsLabel({}, ToolsTextStyle::subheadline, QFont::Normal, ToolsLabel::Foreground::secondary, this);
  m_item->setObjectName(QStringLiteral("progressItem"));
  m_item->setElideMode(Qt::ElideMiddle);
  column->addWidget(m_item);
  m_batch = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, this);
  m_batch->setObjectName(QStringLiteral("progressBatch"));
  column->addWidget(m_batch);
  auto* cancelRow = new QHBoxLayout;
  cancelRow->addStretch(1);
  m_cancel = new SelectableOptionButton({}, this);
  m_cancel->setSelected(false);
  m_cancel->setAccentColor(colorblindAdjustedColor(QColor(142, 142, 147)));
  m_cancel->setCornerRadius(10);
  m_cancel->setCompact(true);
  m_cancel->setOptionLayout(SelectableOptionButtonLayout::roundedRect);
  m_cancel->setShowsAccentFill(true);
  connect(m_cancel, &QAbstractButton::clicked, this, [this] {
    if (m_fields.onCancel) m_fields.onCancel();
  });
  cancelRow->addWidget(m_cancel);
  column->addLayout(cancelRow);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] {
    if (m_cancel->isEnabled() && m_fields.onCancel) m_fields.onCancel();
  });
  apply();
}

bool ToolsProgressBlock::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType())
    m_cancel->setAccentColor(colorblindAdjustedColor(QColor(142, 142, 147)));
  return QWidget::event(event);
}

void ToolsProgressBlock::setFields(Fields fields) {
  m_fields = std::move(fields);
  apply();
}

QString ToolsProgressBlock::percentageText() const { return m_percentage->text(); }
bool ToolsProgressBlock::showsItemLine() const { return !m_item->isHidden(); }
bool ToolsProgressBlock::showsBatchLine() const { return !m_batch->isHidden(); }

void ToolsProgressBlock::apply() {
  const int percent = percentage(m_fields.progress);
  const double fraction = std::isfinite(m_fields.progress) ? std::clamp(m_fields.progress, 0.0, 1.0) : 0.0;
  m_bar->setValue(int(std::round(fraction * 1000)));
  QPalette barPalette = m_bar->palette();
  barPalette.setColor(QPalette::Highlight, m_fields.accent);
  m_bar->setPalette(barPalette);
  m_percentage->setText(QString::number(percent) + QLatin1Char('%'));
  m_title->setText(m_fields.statusTitle);
  m_item->setText(m_fields.currentItemName.value_or(QString()));
  m_item->setHidden(!m_fields.currentItemName || m_fields.currentItemName->isEmpty());
  m_batch->setText(m_fields.batchStatusText.value_or(QString()));
  m_batch->setHidden(!m_fields.batchStatusText || m_fields.batchStatusText->isEmpty());
  m_cancel->setText(m_fields.cancelLabel);
  m_cancel->setAccessibleName(m_fields.cancelLabel);
  m_cancel->setEnabled(!m_fields.isCancelDisabled);
  setAccessibleName(m_fields.statusTitle);
  m_accessibleValue = accessibilityValue(m_fields.progress, m_fields.batchStatusText, m_fields.currentItemName);
}
