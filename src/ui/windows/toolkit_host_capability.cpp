#include "ui/windows/toolkit_host_capability.h"

namespace ToolkitHostCapabilities {

QString rawValue(ToolkitHostCapability capability) {
  switch (capability) {
    case ToolkitHostCapability::magnifierHostUI: return QStringLiteral("magnifier_host_ui");
    case ToolkitHostCapability::screenReaderHostUI: return QStringLiteral("screen_reader_host_ui");
  }
  return {};
}

std::optional<ToolkitHostCapability> fromRawValue(const QString& raw) {
  for (ToolkitHostCapability c : {ToolkitHostCapability::magnifierHostUI, ToolkitHostCapability::screenReaderHostUI})
    if (raw == rawValue(c)) return c;
  return std::nullopt;
}

const QSet<ToolkitHostCapability>& available() {
  static const QSet<ToolkitHostCapability> offered{ToolkitHostCapability::magnifierHostUI,
                                                   ToolkitHostCapability::screenReaderHostUI};
  return offered;
}

}  // namespace ToolkitHostCapabilities
