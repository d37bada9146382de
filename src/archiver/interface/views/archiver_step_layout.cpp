#include "archiver/interface/views/archiver_step_layout.h"

#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_symbol_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

QVBoxLayout* archiverStepColumn(QWidget* step, int spacing) {
  auto* outer = new QVBoxLayout(step);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(step);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);
  auto* holder = new QWidget(scroll);
  holder->setAutoFillBackground(false);
  auto* centring = new QHBoxLayout(holder);
  centring->setContentsMargins(0, 0, 0, 0);
  auto* column = new QWidget(holder);
  column->setObjectName(QStringLiteral("archiverStepColumn"));
  column->setMaximumWidth(420 + 32);
  centring->addStretch(1);
  centring->addWidget(column, 100);
  centring->addStretch(1);
  scroll->setWidget(holder);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(spacing);
  layout->setAlignment(Qt::AlignTop);
  return layout;
}

QWidget* archiverWarningLabel(QWidget* parent, ToolsLabel** text) {
  auto* warning = new QWidget(parent);
  warning->setObjectName(QStringLiteral("archiverWarning"));
  auto* row = new QHBoxLayout(warning);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new ToolsSymbolView(QStringLiteral("exclamationmark.triangle"), 11, warning), 0, Qt::AlignTop);
  *text = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, warning);
  row->addWidget(*text, 1);
  return warning;
}

QWidget* archiverDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setFixedHeight(1);
  return line;
}
