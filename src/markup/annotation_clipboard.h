#pragma once

#include "markup/annotation_object.h"

class AnnotationDocument;

// Holds at most one copied object for every editor window of the process. Never written to disk
// or to the system clipboard. Main thread only.
class AnnotationClipboard {
 public:
  AnnotationClipboard() = default;
  static AnnotationClipboard& shared();

  AnnotationObjectPtr copiedObject() const { return m_copiedObject; }

  // Keeps a duplicate of the selected object; false (clipboard unchanged) without a selection.
  bool copy(const AnnotationDocument& document);
  // Adds a fresh duplicate moved by (dx, dy); false when nothing was copied.
  bool paste(AnnotationDocument& document, qreal dx, qreal dy) const;

 private:
  AnnotationObjectPtr m_copiedObject;
};
