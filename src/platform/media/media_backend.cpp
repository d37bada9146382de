#include "platform/media/media_backend.h"

#include <QByteArray>
#include <QtGlobal>

void configureMediaBackend() {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}
