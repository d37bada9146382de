#pragma once

#include "guide/catalog/quillora_feature_section.h"

#include <QJsonArray>

// The catalogue as plain JSON (for guide-dump and its golden files): every field by its name,
// accents and actions by case name, absent optional fields left out.
QJsonArray featureCatalogJson(const QList<QuilloraFeatureSection>& sections);
