#pragma once

#include <QString>

// A base name typed by the user, made safe to use as a file name in a chosen folder: trimmed,
// cut to its last path component, "/" and ":" turned into "-", control characters dropped. When
// nothing usable is left (empty, only dots, "." or ".."), `fallback` is returned instead; the
// cleaned name otherwise keeps its dots.
QString sanitizedOutputBaseName(const QString& name, const QString& fallback);
