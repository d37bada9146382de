#pragma once

#include "markup/annotation_tool.h"

#include <QString>
#include <optional>

// One-letter keys that pick markup tools, and the letter each tool shows in its help text.
namespace AnnotationToolShortcut {

// None unless the key is exactly one character; the letter is compared lower-cased.
std::optional<AnnotationTool> toolForKey(const QString& key);
// The letter shown for a tool ("A" for the arrow).
QString letter(AnnotationTool tool);
// "Arrow" becomes "Arrow (A)".
QString helpText(const QString& text, AnnotationTool tool);

}  // namespace AnnotationToolShortcut
