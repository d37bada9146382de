#pragma once

#include "ui/controls/informational_card_contents.h"

#include <QList>

// The engine comparison and screenshot format guides' cards.
namespace InformationalGuideContent {
QList<EngineComparisonCardContent> engineCards();
QList<FormatCardContent> formatCards();
}  // namespace InformationalGuideContent
