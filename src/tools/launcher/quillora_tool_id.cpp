#include "tools/launcher/quillora_tool_id.h"

#include "settings/store/system_colors.h"

namespace QuilloraToolIDs {

QList<QuilloraToolID> allCases() {
  return {QuilloraToolID::mediaStudio, QuilloraToolID::magnifier, QuilloraToolID::textToSpeech};
}

QString rawValue(QuilloraToolID tool) {
  switch (tool) {
    case QuilloraToolID::mediaStudio: return QStringLiteral("mediaStudio");
    case QuilloraToolID::magnifier: return QStringLiteral("magnifier");
    case QuilloraToolID::textToSpeech: return QStringLiteral("textToSpeech");
  }
  return {};
}

std::optional<QuilloraToolID> fromRawValue(const QString& raw) {
  for (QuilloraToolID tool : allCases())
    if (rawValue(tool) == raw) return tool;
  return std::nullopt;
}

QString sectionTitle(QuilloraToolID tool) {
  switch (tool) {
    case QuilloraToolID::mediaStudio: return QStringLiteral("Media & Archives");
    case QuilloraToolID::magnifier: return QStringLiteral("Magnification");
    case QuilloraToolID::textToSpeech: return QStringLiteral("Accessibility");
  }
  return {};
}

std::optional<ToolkitHostCapability> requiredCapability(QuilloraToolID tool) {
  switch (tool) {
    case QuilloraToolID::mediaStudio: return std::nullopt;
    case QuilloraToolID::magnifier: return ToolkitHostCapability::magnifierHostUI;
    case QuilloraToolID::textToSpeech: return ToolkitHostCapability::screenReaderHostUI;
  }
  return std::nullopt;
}

QString iconName(QuilloraToolID tool) {
  switch (tool) {
    case QuilloraToolID::mediaStudio: return QStringLiteral("film.stack");
    case QuilloraToolID::magnifier: return QStringLiteral("magnifyingglass.circle");
    case QuilloraToolID::textToSpeech: return QStringLiteral("speaker.wave.2.circle");
  }
  return {};
}

QColor accent(QuilloraToolID tool) {
  switch (tool) {
    case QuilloraToolID::mediaStudio: return SystemColors::mint();
    case QuilloraToolID::magnifier: return SystemColors::blue();
    case QuilloraToolID::textToSpeech: return SystemColors::green();
  }
  return {};
}

QString title(QuilloraToolID tool) {
  switch (tool) {
    case QuilloraToolID::mediaStudio: return QStringLiteral("Media Studio");
    case QuilloraToolID::magnifier: return QStringLiteral("Magnifier");
    case QuilloraToolID::textToSpeech: return QStringLiteral("Text to Speech");
  }
  return {};
}

QString subtitle(QuilloraToolID tool) {
  switch (tool) {
    case QuilloraToolID::mediaStudio:
      return QStringLiteral("Batch process and archive — images, video, and ZIP, 7-Zip, and TAR");
    case QuilloraToolID::magnifier: return QStringLiteral("Toggle the cursor-following magnifier overlay");
    case QuilloraToolID::textToSpeech: return QStringLiteral("Type, paste, or speak selected text aloud");
  }
  return {};
}

QString trailingSymbol(QuilloraToolID tool) {
  return tool == QuilloraToolID::magnifier ? QStringLiteral("power.circle") : QStringLiteral("arrow.up.right.square");
}

QString accessibilityLabel(QuilloraToolID tool) {
  if (tool == QuilloraToolID::magnifier) return QStringLiteral("Toggle Magnifier overlay");
  return QStringLiteral("Open ") + title(tool);
}

QList<Section> toolSections(const QSet<ToolkitHostCapability>& capabilities) {
  QList<Section> sections;
  for (QuilloraToolID tool : allCases()) {
    const std::optional<ToolkitHostCapability> needed = requiredCapability(tool);
    if (needed && !capabilities.contains(*needed)) continue;
    const QString label = sectionTitle(tool);
    if (!sections.isEmpty() && sections.last().label == label) sections.last().tools << tool;
    else sections << Section{label, {tool}};
  }
  return sections;
}

}  // namespace QuilloraToolIDs
