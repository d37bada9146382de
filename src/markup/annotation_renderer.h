#pragma once

#include "markup/annotation_object.h"

#include <QImage>
#include <QList>
#include <QRectF>

#include <optional>

// Flattens markup objects onto their source image at the image's own pixel scale, then crops.
namespace AnnotationRenderer {

// The objects are drawn in list order (the first at the bottom) onto a premultiplied ARGB copy of
// the source; redactions read the unedited source, never what was drawn below them. A crop is
// cut to the image and widened to whole pixels; one that misses the image leaves it uncropped.
// None only when no bitmap could be made.
std::optional<QImage> render(const QImage& source, const QList<AnnotationObjectPtr>& objects,
                             const std::optional<QRectF>& cropRect);

}  // namespace AnnotationRenderer
