#include "settings_window/guides/views/engine_comparison_popup_view.h"

#include "guide_windows/layout/views/informational_guide_grid.h"
#include "ui/controls/views/informational_cards.h"
#include "settings_window/guides/informational_guide_content.h"
#include "settings_window/guides/views/informational_guide_parts.h"

#include <QVBoxLayout>

using namespace InformationalGuideParts;

EngineComparisonPopupView::EngineComparisonPopupView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("EngineComparisonPopupView"));
  QVBoxLayout* column = centredColumn(this, 24, 20, 20, Qt::AlignTop | Qt::AlignLeading);
  column->addWidget(heading(QStringLiteral("Recording Engines"), this));
  const QList<EngineComparisonCardContent> engines = InformationalGuideContent::engineCards();
  QWidget* host = gridHost(int(engines.size()), this, &m_grid);
  for (const EngineComparisonCardContent& engine : engines) m_grid->addWidget(new EngineComparisonCard(engine, host));
  column->addWidget(host);
  column->addStretch(1);
}

QList<EngineComparisonCard*> EngineComparisonPopupView::cards() const {
  QList<EngineComparisonCard*> cards;
  for (int i = 0; i < m_grid->count(); ++i)
    if (auto* card = qobject_cast<EngineComparisonCard*>(m_grid->itemAt(i)->widget())) cards.append(card);
  return cards;
}
