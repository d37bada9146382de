#pragma once

#include <QString>
#include <optional>

// Whether the embedded web engine can start in this process. As the root user it refuses to run
// with its sandbox, and refusing ends the whole process (tray, recordings and all): the support
// pages, their website data and anything else that would start the engine ask here first and
// stay closed instead.
namespace SupportWebEngine {

// None when the engine can start; else the sentence that says why the page cannot open.
std::optional<QString> unavailableReason();

}  // namespace SupportWebEngine
