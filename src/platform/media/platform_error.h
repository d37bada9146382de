#pragma once

#include <QString>

// An error as the platform layer reports it: a domain, a code and the text shown for it.
struct PlatformError {
  QString domain;
  int code = 0;
  QString localizedDescription;

  bool operator==(const PlatformError&) const = default;
};
