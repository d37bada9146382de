#include "markup/annotation_escape_policy.h"

namespace AnnotationEscapePolicy {

AnnotationEscapeAction action(bool isEditingText, bool isCropModeOn, bool isToolNotSelect, bool hasSelection) {
  if (isEditingText) return AnnotationEscapeAction::commitTextEditing;
  if (isCropModeOn) return AnnotationEscapeAction::exitCropMode;
  if (isToolNotSelect) return AnnotationEscapeAction::switchToSelectTool;
  if (hasSelection) return AnnotationEscapeAction::clearSelection;
  return AnnotationEscapeAction::none;
}

}  // namespace AnnotationEscapePolicy
