#pragma once

#include <QList>
#include <QString>
#include <optional>

// The editing tool. Stored by its raw value, which is the case name.
enum class AnnotationTool { select, arrow, line, rectangle, ellipse, text, freehand, pixelate, counter, highlighter };

namespace AnnotationTools {

QList<AnnotationTool> allCases();
QString rawValue(AnnotationTool tool);
// Exact match, case included.
std::optional<AnnotationTool> fromRawValue(const QString& rawValue);

}  // namespace AnnotationTools
