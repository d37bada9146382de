#pragma once

#include <QString>

// Error of the administrator and presence requests. `transport` carries the network layer's own
// description unchanged (no connection, time-out, a refused certificate).
struct SupportAdminAPIError {
  enum class Kind { message, unauthorized, authenticatorRequired, forbidden, rateLimited, transport };
  Kind kind = Kind::message;
  QString text;  // message and transport only

  static SupportAdminAPIError message(const QString& text) { return {Kind::message, text}; }
  static SupportAdminAPIError transport(const QString& text) { return {Kind::transport, text}; }
  static SupportAdminAPIError of(Kind kind) { return {kind, {}}; }

  QString errorDescription() const {
    switch (kind) {
      case Kind::message:
      case Kind::transport: return text;
      case Kind::unauthorized: return QStringLiteral("Your admin session expired.");
      case Kind::authenticatorRequired: return QStringLiteral("Sign in again to continue.");
      case Kind::forbidden: return QStringLiteral("You don't have access to do that.");
      case Kind::rateLimited: return QStringLiteral("Too many requests. Please try again later.");
    }
    return text;
  }
  bool operator==(const SupportAdminAPIError&) const = default;
};
