#pragma once

#include <QString>
#include <QUrl>

// Why an update check failed; each case has the one sentence the Updates card, the menu prompt
// and the connection test show.
struct AppUpdateCheckFailure {
  enum class Kind {
    unexpectedStatus,
    missingCredential,
    invalidAddress,
    timedOut,
    notAuthorized,
    unreadableResponse,
    unrecognizedStatus,
    invalidDownloadLink,
    certificateNotVerified,
    requestFailed,
  };
  Kind kind = Kind::requestFailed;
  int status = 0;  // unexpectedStatus only: the HTTP status, 0 when the reply was not HTTP
  // certificateNotVerified only: whose certificate it was and why it was refused ("it is
  // self-signed"), as the download names them.
  QString host;
  QString certificateProblem;

  QString text() const {
    switch (kind) {
      case Kind::unexpectedStatus:
        return QStringLiteral("The update service returned status %1. You can check again.").arg(status);
      case Kind::missingCredential:
        // A fresh build without an update service: say so, and where one is set, not a fault.
        return QStringLiteral("This build of Quillora has no update service: it is set when Quillora is built "
                              "(QUILLORA_UPDATE_KEY) or in the SupportUpdateKey setting. Updates come from where you "
                              "installed it.");
      case Kind::invalidAddress:
        return QStringLiteral("The update address is not valid. You can check again.");
      case Kind::timedOut:
        return QStringLiteral("The update check timed out. You can check again.");
      case Kind::notAuthorized:
        return QStringLiteral("The update feed rejected the update key. You can check again.");
      case Kind::unreadableResponse:
        return QStringLiteral("The update response could not be read. You can check again.");
      case Kind::unrecognizedStatus:
        return QStringLiteral("The update service returned an unrecognized status. You can check again.");
      case Kind::invalidDownloadLink:
        return QStringLiteral("An update was reported, but the download link is not valid. You can check again.");
      case Kind::certificateNotVerified:
        return QStringLiteral("The update check failed. %1 You can check again.")
            .arg(certificateProblem.isEmpty()
                     ? QStringLiteral("The certificate of %1 could not be verified.").arg(host)
                     : QStringLiteral("The certificate of %1 could not be verified: %2.").arg(host, certificateProblem));
      case Kind::requestFailed:
        break;
    }
    return QStringLiteral("The update check failed. You can check again.");
  }

  friend bool operator==(const AppUpdateCheckFailure& a, const AppUpdateCheckFailure& b) {
    return a.kind == b.kind && (a.kind != Kind::unexpectedStatus || a.status == b.status) &&
           (a.kind != Kind::certificateNotVerified || (a.host == b.host && a.certificateProblem == b.certificateProblem));
  }
};

// What one update check found. An offered update always comes with an https address and the
// SHA-256 digest (lower-case hex) the saved archive must have.
struct AppUpdateCheckOutcome {
  enum class Kind { updateAvailable, upToDate, paused, failed, unreachable };
  Kind kind = Kind::failed;
  QUrl downloadURL;
  QString title;
  QString offeredVersion;
  QString sha256;
  qint64 declaredBytes = 0;  // the archive's size as the feed gives it ("size"); 0: not given
  AppUpdateCheckFailure failure;  // failed only

  static AppUpdateCheckOutcome failedWith(AppUpdateCheckFailure::Kind why, int status = 0) {
    AppUpdateCheckOutcome outcome{Kind::failed};
    outcome.failure = AppUpdateCheckFailure{why, status};
    return outcome;
  }

  // The one line of the Updates card's connection test.
  QString connectionTestText() const {
    switch (kind) {
      case Kind::updateAvailable:
      case Kind::upToDate:
        return QStringLiteral("Connected. The update server responded.");
      case Kind::paused:
        return QStringLiteral("Paused. Updates are paused.");
      case Kind::unreachable:
        return QStringLiteral("Unreachable. The update service could not be reached.");
      case Kind::failed:
        break;
    }
    return failure.text();
  }

  friend bool operator==(const AppUpdateCheckOutcome& a, const AppUpdateCheckOutcome& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Kind::failed) return a.failure == b.failure;
    if (a.kind != Kind::updateAvailable) return true;
    return a.downloadURL == b.downloadURL && a.title == b.title && a.offeredVersion == b.offeredVersion &&
           a.sha256 == b.sha256 && a.declaredBytes == b.declaredBytes;
  }
};
