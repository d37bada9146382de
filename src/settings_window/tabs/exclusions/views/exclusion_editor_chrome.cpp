#include "settings_window/tabs/exclusions/views/exclusion_editor_chrome.h"

#include "ui/controls/views/settings_text.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"

#include "ui/controls/views/readable_text_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ExclusionEditorChrome {

void addExplanation(QVBoxLayout* column, const QString& text, QWidget* parent) {
  auto* label = new SettingsText(text, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary, parent);
  label->setObjectName(QStringLiteral("exclusionExplanation"));
  label->setWordWrap(true);
  column->addWidget(label);
}

ButtonRow addButtonRow(QVBoxLayout* column, QWidget* parent) {
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  line->addStretch(1);
  ButtonRow row;
  row.add = new ExclusionCircleButton(QStringLiteral("plus"), 16, parent);
  row.add->setObjectName(QStringLiteral("exclusionAddButton"));
  row.add->setFill(ExclusionListParts::adjustedGreen());
  row.add->setToolTip(QObject::tr("Add Application to Exclusion List"));
  row.add->setAccessibleName(QObject::tr("Add Application to Exclusion List"));
  line->addWidget(row.add);
  row.remove = new ExclusionCircleButton(QStringLiteral("trash"), 14, parent);
  row.remove->setObjectName(QStringLiteral("exclusionRemoveButton"));
  row.remove->setFill(ExclusionListParts::adjustedRed());
  row.remove->setAccessibleName(QObject::tr("Remove Application from Exclusion List"));
  line->addWidget(row.remove);
  column->addLayout(line);
  return row;
}

QWidget* clearAllRow(QWidget* parent, QPushButton** button) {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 16, 0, 0);
  line->addStretch(1);
  // Red as the other destructive texts, made to read on what lies behind the flat button.
  auto* clear = new ReadableTextButton(QStringLiteral("Clear All..."), ExclusionListParts::adjustedRed, row);
  clear->setObjectName(QStringLiteral("exclusionClearAllButton"));
  clear->setFlat(true);
  clear->setCursor(Qt::PointingHandCursor);
  line->addWidget(clear);
  *button = clear;
  return row;
}

void setHalfTransparent(QWidget* widget, bool half) {
  if (!half) {
    widget->setGraphicsEffect(nullptr);
    return;
  }
  auto* faded = new QGraphicsOpacityEffect(widget);
  faded->setOpacity(0.5);
  widget->setGraphicsEffect(faded);
}

}  // namespace ExclusionEditorChrome
