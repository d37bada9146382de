#pragma once

#include "support/web/support_site_web_page.h"
#include "support/web/support_window_id.h"

#include <QStringList>

class SupportServiceConfiguration;
#include <memory>
#include <optional>

// The page of a locked support window (account, ticket submission, ticket status,
// vulnerability disclosure, administration): confined to the addresses its window is for by its
// address rule and its lock script, with the notice telling what the window is for. The account
// page also switches between browsing the signed-in site and signing in, and a "/login" it
// reaches signs the application out; the form pages hand their paths to the website sign-out
// watcher.
class SupportLockedSiteWebPage final : public SupportSiteWebPage {
  Q_OBJECT
 public:
  enum class LocationHandling { none, account, form };
  // One row of the pages' configuration.
  struct Row {
    QUrl pageURL;
    QString storeID;
    QString noticeText;
    bool isAccountPage = false;
    bool browsesPublicSite = false;
    bool allowsWebsiteAuth = false;
    std::optional<QString> anchoredFormPath;
    std::optional<QStringList> mainFrameAllowList;
    bool showsDifferentAccountButton = false;
    bool watchesFormSignOut = false;
    bool sessionScript = false;
    LocationHandling location = LocationHandling::none;
    bool preserveChallenge = false;
  };

  // The row of `id` (none for the account and live-chat windows).
  static std::optional<Row> row(SupportWindowID id, const SupportPageContext& context);
  // The account rows; the signed-out one carries a fresh sign-in address (none when the sign-in
  // flow could not start one).
  static Row accountRow(bool signedIn, const SupportPageContext& context);

  // Built and loading; none for `account` and `liveChat`.
  static std::unique_ptr<SupportLockedSiteWebPage> makePage(SupportWindowID id,
                                                            const SupportPageContext& context = SupportPageContext::current());
  static std::unique_ptr<SupportLockedSiteWebPage> makeAccountPage(bool signedIn,
                                                                   const SupportPageContext& context = SupportPageContext::current());
  SupportLockedSiteWebPage(Row row, SupportPageContext context, QObject* parent = nullptr);
  ~SupportLockedSiteWebPage() override;

  QUrl pageURL() const { return m_row.pageURL; }
  bool isAccountPage() const { return m_row.isAccountPage; }
  bool browsesPublicSite() const { return m_row.browsesPublicSite; }
  bool allowsWebsiteAuth() const { return m_row.allowsWebsiteAuth; }
  bool showsDifferentAccountButton() const { return m_row.showsDifferentAccountButton; }
  bool clearsStorageOnce() const { return m_clearsStorageOnce; }
  void setClearsStorageOnce() { m_clearsStorageOnce = true; }
  const Row& configuration() const { return m_row; }

  bool allowsNavigation(const QUrl& url, bool mainFrame) const override;
  // The address rule of a page configured as `row`.
  static bool rowAllows(const Row& row, const QUrl& url, bool mainFrame, const SupportServiceConfiguration& site);
  void installScripts(bool preserveChallenge, bool includeSession, bool clearStorage);
  void browsePublicSite();
  void showSignIn(bool includeSession);
  // Runs the clear-storage script in the current document at once.
  void clearStorageNow();
  void accountPathReported(const QString& path);
  void formPathReported(const QString& path);

  static QStringList extraAllowedPaths(const std::optional<QStringList>& list, const std::optional<QString>& formPath);

 signals:
  void showsDifferentAccountButtonChanged();

 protected:
  void navigationFinished(bool ok) override;

 private:
  void setShowsDifferentAccountButton(bool shows);
  QUrl siteURL(const QString& path) const;

  Row m_row;
  bool m_clearsStorageOnce = false;
};
