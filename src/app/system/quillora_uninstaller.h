#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class LoginLaunchManager;
class UserDefaults;

enum class UninstallAuthenticationResult { authenticated, cancelled, unavailable };

// Removes Quillora's own files after the user has authenticated: log-in entries and
// preferences at once, then, from a script that outlives the process, the data, configuration
// and cache folders (and the program itself only when it is the user's own AppImage). Once the
// user has authenticated, the quit that follows cannot be cancelled.
class QuilloraUninstaller : public QObject {
  Q_OBJECT
 public:
  static const QString authenticationReason;  // "Authenticate to uninstall Quillora"
  static const QString polkitActionID;         // "com.orbitalquarry.Quillora.uninstall"
  static constexpr int kOwnerExitWaitSeconds = 30;

  struct Environment {
    QString pkcheck = QStringLiteral("pkcheck");
    qint64 processID = 0;       // whose exit the script waits for; 0: this process
    QString runtimeFolder;      // where the script and "quillora_uninstall.log" go; empty: the runtime folder
    QString program;            // removed only when `programIsRemovable`
    bool programIsRemovable = false;
    LoginLaunchManager* loginLaunch = nullptr;
    UserDefaults* defaults = nullptr;
    std::function<void()> terminate;  // a quit nothing may cancel
  };

  explicit QuilloraUninstaller(Environment environment, QObject* parent = nullptr);
  // The running program and whether it may go: an AppImage in a folder the user owns.
  static Environment standardEnvironment();

  using Completion = std::function<void(UninstallAuthenticationResult)>;
  void performUninstall(Completion completion);
  void authenticateForUninstall(const QString& reason, Completion completion);
  void uninstallTeardown();
  // Writes and starts the post-quit script; false with the reason.
  bool schedulePostQuitScript(QString* error);

  // What the script removes, in this order, for the environment's folders at call time.
  static QStringList removedPaths();
  static QString shellQuoted(const QString& text);
  static QString buildUninstallScript(const QString& program, const QStringList& paths, qint64 ownerPID,
                                      const QString& logPath);
  QString logPath() const;

 private:
  Environment m_env;
};
