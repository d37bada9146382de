#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

// The application-wide memory pressure level, as the memory-pressure monitor publishes it in
// the "pressure" entry of "MemoryPressureDidChange". Raw values are part of that contract.
enum class SystemMemoryPressure : int { normal = 0, warning = 1, critical = 2, emergency = 3 };
Q_DECLARE_METATYPE(SystemMemoryPressure)

// "Normal", "Warning", "Critical", "Emergency".
QString systemMemoryPressureTitle(SystemMemoryPressure pressure);

// The level a notification carries: a SystemMemoryPressure, or its raw integer value.
std::optional<SystemMemoryPressure> systemMemoryPressureFromVariant(const QVariant& value);
