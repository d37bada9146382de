#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class SupportServiceConfiguration;
class SupportTokenStore;
class UserDefaults;

// The scripts the support pages run at document start in their main frame: the lock scripts
// that keep a page on its allowed addresses and report blocked links and locations, the session
// script and the clear-storage script. Their texts live in src/support/web/scripts/; the
// builders here fill in the site's origin, hosts and the page's choices as script literals.
namespace SupportPageScripts {

// The site the scripts are built for: its origin without trailing slash and its host names.
struct Site {
  QString origin;
  QStringList hosts;
};
Site siteOf(const SupportServiceConfiguration& configuration);

// A script string: backslashes doubled, then double quotes escaped, in double quotes.
QString scriptStringLiteral(const QString& text);
// A script text of src/support/web/scripts/ with its @NAME@ fields filled in one pass (a value
// is never scanned again).
QString fillTemplate(const QString& name, const QHash<QString, QString>& fields);

QString supportScriptPrelude(const Site& site);
QString getHelpLockScript(const Site& site, bool preserveChallenge, bool notifyAccount, bool browsePublic,
                          bool websiteAuth, const QString& formPath, const QStringList& extraPaths);
QString liveChatLockScript(const Site& site);
// The session of the token store as the storing script; the removing script when signed out;
// none when a record cannot be built.
std::optional<QString> websiteSessionScript(SupportTokenStore& tokens, const SupportServiceConfiguration& configuration,
                                            qint64 nowSeconds);
std::optional<QString> websiteSessionScript();
QString clearStorageScript();
// The web channel's client and the queue behind `quilloraPost`; installed first in every page
// that receives the scripts' messages.
QString webChannelScript();
QString messageBridgeScript();

}  // namespace SupportPageScripts
