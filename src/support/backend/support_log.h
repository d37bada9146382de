#pragma once

#include <QString>

// System-log lines of the support area (subsystem "com.quillora", category "SupportAdmin").
// Plain process-log lines with their "[Quillora …]" tags go through qlog directly. No line
// ever carries a token, code, verifier or state.
namespace SupportLog {

void info(const QString& text);
void error(const QString& text);
QString flag(bool value);  // "true" / "false"

}  // namespace SupportLog
