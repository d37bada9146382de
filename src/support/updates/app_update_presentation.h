#pragma once

#include "support/updates/app_update_check_outcome.h"

#include <QString>
#include <QUrl>
#include <optional>

// What the Updates card shows of the checks.
struct AppUpdatePresentation {
  enum class Kind { updateAvailable, failed, idle, checking, upToDate, paused, unreachable };
  Kind kind = Kind::idle;
  QUrl url;        // updateAvailable
  QString title;   // updateAvailable
  QString sha256;  // updateAvailable: the digest the saved archive must have
  qint64 declaredBytes = 0;  // updateAvailable: its size as the feed gives it; 0: not given
  AppUpdateCheckFailure failure;  // failed

  static AppUpdatePresentation of(const AppUpdateCheckOutcome& outcome) {
    AppUpdatePresentation p;
    switch (outcome.kind) {
      case AppUpdateCheckOutcome::Kind::updateAvailable:
        p.kind = Kind::updateAvailable;
        p.url = outcome.downloadURL;
        p.title = outcome.title;
        p.sha256 = outcome.sha256;
        p.declaredBytes = outcome.declaredBytes;
        break;
      case AppUpdateCheckOutcome::Kind::failed:
        p.kind = Kind::failed;
        p.failure = outcome.failure;
        break;
      case AppUpdateCheckOutcome::Kind::upToDate: p.kind = Kind::upToDate; break;
      case AppUpdateCheckOutcome::Kind::paused: p.kind = Kind::paused; break;
      case AppUpdateCheckOutcome::Kind::unreachable: p.kind = Kind::unreachable; break;
    }
    return p;
  }

  // The card's status line; none while idle or checking.
  std::optional<QString> statusText() const {
    switch (kind) {
      case Kind::updateAvailable:
        return title.isEmpty() ? QStringLiteral("An update is available.") : title;
      case Kind::failed: return failure.text();
      case Kind::upToDate: return QStringLiteral("You\u2019re up to date!");
      case Kind::paused: return QStringLiteral("Paused. Updates are paused.");
      case Kind::unreachable: return QStringLiteral("Unreachable. The update service could not be reached.");
      case Kind::idle:
      case Kind::checking: break;
    }
    return std::nullopt;
  }

  friend bool operator==(const AppUpdatePresentation& a, const AppUpdatePresentation& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Kind::failed) return a.failure == b.failure;
    if (a.kind == Kind::updateAvailable) return a.url == b.url && a.title == b.title && a.sha256 == b.sha256 &&
                                              a.declaredBytes == b.declaredBytes;
    return true;
  }
};
