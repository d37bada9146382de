#pragma once

enum class AnnotationEscapeAction { commitTextEditing, exitCropMode, switchToSelectTool, clearSelection, none };

// What Escape does in the markup editor; the first that applies wins.
namespace AnnotationEscapePolicy {

AnnotationEscapeAction action(bool isEditingText, bool isCropModeOn, bool isToolNotSelect, bool hasSelection);

}  // namespace AnnotationEscapePolicy
