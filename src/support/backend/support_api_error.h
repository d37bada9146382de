#pragma once

#include <QString>
#include <optional>

// Error of the server-function, sign-in and hosted-authentication clients: what to tell the
// user, what was being done, and the HTTP status when a reply came. A transport failure carries
// the network layer's own description as its message, with neither step nor status.
struct SupportAPIError {
  QString message;
  std::optional<QString> step;
  std::optional<int> status;
  bool transport = false;

  static SupportAPIError of(const QString& message, const QString& step, std::optional<int> status = std::nullopt) {
    return {message, step, status, false};
  }
  static SupportAPIError transportFailure(const QString& description) { return {description, std::nullopt, std::nullopt, true}; }

  QString errorDescription() const {
    const bool hasStep = step && !step->isEmpty();
    if (hasStep && status) return QStringLiteral("%1 (HTTP %2). %3").arg(*step).arg(*status).arg(message);
    if (hasStep) return *step + QStringLiteral(". ") + message;
    if (status) return QStringLiteral("%1 (HTTP %2)").arg(message).arg(*status);
    return message;
  }
};
