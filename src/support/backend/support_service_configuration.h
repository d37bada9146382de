#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class UserDefaults;

// The support area's addresses and keys. Each is a user-defaults setting whose default comes
// from the build; none is ever logged.
class SupportServiceConfiguration {
 public:
  // User-defaults keys of the settings.
  static const QString kOriginKey;            // "SupportSiteOrigin"
  static const QString kWWWHostKey;           // "SupportSiteWWWHost"
  static const QString kBotChallengeHostKey;  // "SupportBotChallengeHost"
  static const QString kAuthServiceURLKey;    // "SupportAuthServiceURL"
  static const QString kAuthAnonKeyKey;       // "SupportAuthAnonKey"
  static const QString kProjectRefKey;        // "SupportAuthProjectRef"
  static const QString kTicketFunctionIDKey;  // "SupportTicketListFunctionID"
  static const QString kUpdateIngestPathCodeKey;  // "SupportUpdateIngestPathCode"
  static const QString kUpdateKeyKey;             // "SupportUpdateKey"
  // Every key above: where tokens and requests go, never taken from a preferences backup.
  static QStringList settingKeys();

  explicit SupportServiceConfiguration(UserDefaults& defaults);
  static SupportServiceConfiguration& shared();

  UserDefaults& defaults() const { return m_defaults; }

  // The support web site's origin: scheme, host and port, no path.
  QUrl origin() const;
  // origin() as text without a trailing slash, e.g. "https://example.org".
  QString originText() const;
  // The two host names the site answers under, lower-cased: the origin's host and the www one.
  QString siteHost() const;
  QString wwwHost() const;
  QString botChallengeHost() const;
  // The hosted authentication service's origin, without a trailing slash.
  QString authServiceBaseURL() const;
  QString authServiceAnonKey() const;
  // The anonymous key's "ref" claim when it has one, else the configured reference.
  QString projectRef() const;
  QString ticketListFunctionID() const;
  // The update check's address: the origin, "/api/public/in/" and the ingest path code. Invalid
  // when the origin is not https or the code is not plain letters and digits.
  QUrl updateCheckURL() const;
  // The key the update check sends; empty when none is configured.
  QString updateKey() const;
  // "Quillora/<version> (Linux; AdminPortal)".
  static QString adminUserAgent();

 private:
  QString setting(const QString& key, const char* fallback) const;
  UserDefaults& m_defaults;
};
