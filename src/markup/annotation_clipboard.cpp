#include "markup/annotation_clipboard.h"

#include "markup/annotation_document.h"

AnnotationClipboard& AnnotationClipboard::shared() {
  static AnnotationClipboard clipboard;
  return clipboard;
}

bool AnnotationClipboard::copy(const AnnotationDocument& document) {
  const AnnotationObjectPtr selected = document.selectedObject();
  if (!selected) return false;
  m_copiedObject = selected->duplicate();
  return true;
}

bool AnnotationClipboard::paste(AnnotationDocument& document, qreal dx, qreal dy) const {
  if (!m_copiedObject) return false;
  const AnnotationObjectPtr copy = m_copiedObject->duplicate();
  copy->translate(dx, dy);
  document.add(copy);
  return true;
}
