#pragma once

#include <QSet>
#include <QString>
#include <optional>

// What a toolkit host offers beyond the capture tools. Every door that lists or opens the
// magnifier or the text-to-speech reader asks here first.
enum class ToolkitHostCapability { magnifierHostUI, screenReaderHostUI };

inline size_t qHash(ToolkitHostCapability capability, size_t seed = 0) noexcept {
  return ::qHash(int(capability), seed);
}

namespace ToolkitHostCapabilities {

QString rawValue(ToolkitHostCapability capability);  // "magnifier_host_ui", "screen_reader_host_ui"
// Exactly one of the two raw values; nothing for any other text.
std::optional<ToolkitHostCapability> fromRawValue(const QString& raw);

// The capabilities this build offers: made once, never changed. Both tools are built in.
const QSet<ToolkitHostCapability>& available();
inline bool isSupported(ToolkitHostCapability capability) { return available().contains(capability); }

}  // namespace ToolkitHostCapabilities
