#pragma once

#include "platform/capture/portal/portal_request.h"

#include <QImage>
#include <QString>

// A client of org.freedesktop.portal.Screenshot: one non-interactive screenshot of the whole
// desktop, as the desktop writes it to a file and names it in its answer. Blocking, with a bound;
// never on the interface thread.
namespace PortalScreenshot {

struct Result {
  PortalRequest::Answer answer;
  QImage image;  // the desktop's picture (success only)
  QString uri;   // where the desktop put it
};

Result take(int timeoutMs);

// The picture a portal's answer names: only a local, regular file is read, and only as an image.
// The file stays where the desktop put it: it is the desktop's, not ours to remove.
QImage readAnswer(const QString& uri, QString* error);

}  // namespace PortalScreenshot
