#include "settings_window/guides/views/informational_guide_parts.h"

#include "guide_windows/layout/views/informational_guide_grid.h"
#include "ui/controls/views/settings_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace InformationalGuideParts {

constexpr int kSidePadding = 28;

QVBoxLayout* centredColumn(QWidget* host, int spacing, int top, int bottom, Qt::Alignment alignment) {
  auto* outer = new QHBoxLayout(host);
  outer->setContentsMargins(0, top, 0, bottom);
  auto* column = new QWidget(host);
  column->setMaximumWidth(1200);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  outer->addWidget(column, 1, Qt::AlignTop);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  layout->setAlignment(alignment);
  return layout;
}

QWidget* heading(const QString& text, QWidget* parent) {
  auto* label = new SettingsText(text, SettingsTextStyle::title3, QFont::Bold, SettingsText::Tone::primary, parent);
  label->setContentsMargins(kSidePadding, 16, kSidePadding, 0);
  return label;
}

SettingsText* note(const QString& text, QWidget* parent) {
  auto* label = new SettingsText(text, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary, parent);
  label->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
  return label;
}

QWidget* gridHost(int itemCount, QWidget* parent, InformationalGuideGrid** grid) {
  auto* host = new QWidget(parent);
  auto* layout = new InformationalGuideGrid(itemCount, 320, 24, host);
  layout->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  host->setSizePolicy(policy);
  if (grid) *grid = layout;
  return host;
}

}  // namespace InformationalGuideParts
