#include "platform/foundation/uuid.h"

#include <QUuid>

namespace Uuid {

QString make() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

bool isValid(const QString& text) {
  return text.size() == 36 && !QUuid::fromString(text).isNull();
}

}  // namespace Uuid
