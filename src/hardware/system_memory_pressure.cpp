#include "hardware/system_memory_pressure.h"

#include <QVariant>

QString systemMemoryPressureTitle(SystemMemoryPressure pressure) {
  switch (pressure) {
    case SystemMemoryPressure::normal: return QStringLiteral("Normal");
    case SystemMemoryPressure::warning: return QStringLiteral("Warning");
    case SystemMemoryPressure::critical: return QStringLiteral("Critical");
    case SystemMemoryPressure::emergency: return QStringLiteral("Emergency");
  }
  return QStringLiteral("Normal");
}

std::optional<SystemMemoryPressure> systemMemoryPressureFromVariant(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<SystemMemoryPressure>())
    return value.value<SystemMemoryPressure>();
  if (value.metaType() == QMetaType::fromType<int>()) {
    const int raw = value.toInt();
    if (raw >= 0 && raw <= 3) return SystemMemoryPressure(raw);
  }
  return std::nullopt;
}
