#pragma once

#include <QList>
#include <QString>
#include <optional>

// The archiver's option panels that open in a window of their own.
enum class ArchiverOptionsPanelID { completion };

inline size_t qHash(ArchiverOptionsPanelID id, size_t seed = 0) noexcept { return ::qHash(int(id), seed); }

namespace ArchiverOptionsPanelIDs {
QList<ArchiverOptionsPanelID> allCases();
QString rawValue(ArchiverOptionsPanelID id);      // "completion"
std::optional<ArchiverOptionsPanelID> fromRawValue(const QString& raw);
QString displayTitle(ArchiverOptionsPanelID id);  // "Completion Options"
QString frameKey(ArchiverOptionsPanelID id);      // "QuilloraArchiverOptionsWindowFrame.completion"
}  // namespace ArchiverOptionsPanelIDs
