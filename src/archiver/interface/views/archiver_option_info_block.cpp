#include "archiver/interface/views/archiver_option_info_block.h"

#include "ui/kit/views/tools_label.h"

#include <QVBoxLayout>

ArchiverOptionInfoBlock::ArchiverOptionInfoBlock(const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(new ToolsLabel(title, ToolsTextStyle::subheadline, QFont::Medium, ToolsLabel::Foreground::primary, this));
  auto* detailLabel =
      new ToolsLabel(detail, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, this);
  detailLabel->setObjectName(QStringLiteral("optionInfoDetail"));
  column->addWidget(detailLabel);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}
