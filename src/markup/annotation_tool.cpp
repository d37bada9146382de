#include "markup/annotation_tool.h"

namespace AnnotationTools {

QList<AnnotationTool> allCases() {
  return {AnnotationTool::select,   AnnotationTool::arrow,    AnnotationTool::line,    AnnotationTool::rectangle,
          AnnotationTool::ellipse,  AnnotationTool::text,     AnnotationTool::freehand, AnnotationTool::pixelate,
          AnnotationTool::counter,  AnnotationTool::highlighter};
}

QString rawValue(AnnotationTool tool) {
  switch (tool) {
    case AnnotationTool::select: return QStringLiteral("select");
    case AnnotationTool::arrow: return QStringLiteral("arrow");
    case AnnotationTool::line: return QStringLiteral("line");
    case AnnotationTool::rectangle: return QStringLiteral("rectangle");
    case AnnotationTool::ellipse: return QStringLiteral("ellipse");
    case AnnotationTool::text: return QStringLiteral("text");
    case AnnotationTool::freehand: return QStringLiteral("freehand");
    case AnnotationTool::pixelate: return QStringLiteral("pixelate");
    case AnnotationTool::counter: return QStringLiteral("counter");
    case AnnotationTool::highlighter: return QStringLiteral("highlighter");
  }
  return {};
}

std::optional<AnnotationTool> fromRawValue(const QString& value) {
  for (AnnotationTool tool : allCases()) {
    if (rawValue(tool) == value) return tool;
  }
  return std::nullopt;
}

}  // namespace AnnotationTools
