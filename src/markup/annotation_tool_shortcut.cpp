#include "markup/annotation_tool_shortcut.h"

#include <QHash>
#include <QTextBoundaryFinder>

namespace AnnotationToolShortcut {

namespace {

const QHash<QString, AnnotationTool>& keyTable() {
  static const QHash<QString, AnnotationTool> table{
      {QStringLiteral("s"), AnnotationTool::select},    {QStringLiteral("a"), AnnotationTool::arrow},
      {QStringLiteral("l"), AnnotationTool::line},      {QStringLiteral("r"), AnnotationTool::rectangle},
      {QStringLiteral("e"), AnnotationTool::ellipse},   {QStringLiteral("o"), AnnotationTool::ellipse},
      {QStringLiteral("t"), AnnotationTool::text},      {QStringLiteral("d"), AnnotationTool::freehand},
      {QStringLiteral("f"), AnnotationTool::freehand},  {QStringLiteral("p"), AnnotationTool::pixelate},
      {QStringLiteral("b"), AnnotationTool::pixelate},  {QStringLiteral("c"), AnnotationTool::counter},
      {QStringLiteral("n"), AnnotationTool::counter},   {QStringLiteral("h"), AnnotationTool::highlighter},
  };
  return table;
}

int graphemeCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

}  // namespace

std::optional<AnnotationTool> toolForKey(const QString& key) {
  if (key.isEmpty() || graphemeCount(key) != 1) return std::nullopt;
  const auto it = keyTable().constFind(key.toLower());
  if (it == keyTable().constEnd()) return std::nullopt;
  return *it;
}

QString letter(AnnotationTool tool) {
  switch (tool) {
    case AnnotationTool::select: return QStringLiteral("S");
    case AnnotationTool::arrow: return QStringLiteral("A");
    case AnnotationTool::line: return QStringLiteral("L");
    case AnnotationTool::rectangle: return QStringLiteral("R");
    case AnnotationTool::ellipse: return QStringLiteral("E");
    case AnnotationTool::text: return QStringLiteral("T");
    case AnnotationTool::freehand: return QStringLiteral("D");
    case AnnotationTool::pixelate: return QStringLiteral("P");
    case AnnotationTool::counter: return QStringLiteral("C");
    case AnnotationTool::highlighter: return QStringLiteral("H");
  }
  return {};
}

QString helpText(const QString& text, AnnotationTool tool) {
  const QString l = letter(tool);
  return l.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, l);
}

}  // namespace AnnotationToolShortcut
