#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

// What one banner says. Banners are silent unless a caller asks otherwise.
struct UserNotificationContent {
  QString title;
  QString body;
  QString categoryIdentifier;
  bool silent = true;
  // Of the moment only: not kept in the desktop's list once it goes, and may be taken back
  // (remove()).
  bool transient = false;
};

// The desktop's notification centre as the application uses it: ask whether banners may be
// shown, deliver one, register the categories banners are filed under. Completions run on the
// interface thread, exactly once, and never inside the call that started them.
class UserNotificationCenter {
 public:
  enum class AuthorizationStatus { notDetermined, denied, authorized };
  using StatusCompletion = std::function<void(AuthorizationStatus)>;
  // Empty error: the banner was handed to the desktop.
  using AddCompletion = std::function<void(const QString& error)>;

  virtual ~UserNotificationCenter() = default;

  virtual void getAuthorizationStatus(StatusCompletion completion) = 0;
  virtual void add(const QString& requestIdentifier, const UserNotificationContent& content,
                   AddCompletion completion) = 0;
  // Takes a transient banner given to add() off the screen (what it said is no longer true); one
  // not yet delivered is not shown at all. Any thread.
  virtual void remove(const QString& /*requestIdentifier*/) {}
  virtual void setCategories(const QStringList& identifiers) = 0;
  virtual QStringList categories() const = 0;

  // The desktop has no permission to ask for: the request is logged and answers whether banners
  // can be shown now (the service answers). The completion runs once, on the interface thread.
  virtual void requestAuthorization(std::function<void(bool granted)> completion);
  // Questions and banners handed to the centre whose completion has not run yet: a quit waits
  // (bounded) for them so that the last notices reach the desktop.
  virtual int requestsInFlight() const { return 0; }

  // The centre of this desktop session (org.freedesktop.Notifications on the session bus).
  static UserNotificationCenter& current();
};

// org.freedesktop.Notifications over D-Bus. "Authorised" means the service answers; there is
// no permission to ask for, so a request for one only reports whether it answers.
class FreedesktopNotificationCenter final : public QObject, public UserNotificationCenter {
  Q_OBJECT
 public:
  explicit FreedesktopNotificationCenter(QObject* parent = nullptr);

  void getAuthorizationStatus(StatusCompletion completion) override;
  void add(const QString& requestIdentifier, const UserNotificationContent& content,
           AddCompletion completion) override;
  void remove(const QString& requestIdentifier) override;
  void setCategories(const QStringList& identifiers) override;
  QStringList categories() const override;
  int requestsInFlight() const override { return m_inFlight.load(); }

  // Bounded waits for the service, so a hung notification daemon never holds a completion back.
  static constexpr int callTimeoutMs = 3000;

 private:
  void deliver(const QString& requestIdentifier, const UserNotificationContent& content,
               const AddCompletion& completion);

  void close(quint32 id);
  // Interface thread only: asks the service what it reads, unless a question is on its way; its
  // answer settles every status asked for meanwhile.
  void askCapabilities();

  // Interface thread only: the service (its unique name) whose capabilities were read, for as
  // long as it keeps the name. Its answer stands for it: a notice then costs one call, not two,
  // which is what lets a quit's last notice reach the desktop within the quit's short wait.
  QString m_answeredBy;
  bool m_asking = false;
  quint64 m_ownerChanges = 0;
  std::vector<StatusCompletion> m_askers;
  // Interface thread only: the desktop's ids of the banners delivered, by request, and the
  // requests taken back before theirs was.
  QHash<QString, quint32> m_delivered;
  QSet<QString> m_removed;
  QStringList m_categories;
  bool m_bodyMarkup = false;
  std::atomic<int> m_inFlight{0};
};
