#pragma once

#include "platform/desktop/global_hotkey_facility.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

class QDBusMessage;
class SerialQueue;

// Global shortcuts in a Wayland session, where no application may grab keys: the desktop binds
// them for us through org.freedesktop.portal.GlobalShortcuts. One portal session holds every
// shortcut registered here, each by its purpose's identifier, with its description and the
// trigger we would like (the desktop may give another, or none, and may change it later); the
// whole set is bound again after every change. The set goes with the session's creation too, and
// a desktop that binds it then (KDE Plasma 5.27) is not asked again: a shortcut added or removed
// later goes to a new session made with the whole set, a change of keys alone to BindShortcuts
// (which there opens the desktop's own Shortcuts settings, where its keys are changed). The
// desktop's Activated signal runs the shortcut's handler, as the key's release does on X11.
//
// Where the desktop offers no such portal, registrations go to the fallback (XWayland's grabs,
// which see keys only while a window of an X11 program has the focus), and state() says so: the
// settings then tell the user that the keys are not global and which commands to bind in the
// desktop's own keyboard settings instead.
//
// Portal calls block up to a bound, so they run on a queue of their own; everything else is on
// the main thread.
class PortalGlobalShortcuts : public QObject, public GlobalHotkeyFacility {
  Q_OBJECT
 public:
  enum class State {
    probing,      // asking whether the desktop has the portal
    binding,      // a set of shortcuts is on its way to the desktop
    bound,        // the desktop answered the latest set
    unavailable,  // no global-shortcuts portal: the fallback's keys, over X11 windows only
    failed        // the desktop refused, or the portal failed (failureReason says why)
  };

  // The desktop may ask the user to confirm or choose the keys, so a bind may take a while.
  static constexpr int kBindTimeoutMs = 120000;

  // fallback and key-down monitors: XWayland's facility (may be null). Asks at once, in the
  // background, whether the portal is there.
  explicit PortalGlobalShortcuts(GlobalHotkeyFacility* fallback, QObject* parent = nullptr);
  ~PortalGlobalShortcuts() override;

  Result registerHotkey(quint32 keysym, quint8 modifiers, Precedence precedence, ReleasedHandler onReleased) override;
  // The desktop arbitrates the keys it binds and refuses none for another's; only XWayland's
  // grabs, while they stand in, can be held by someone else. Never a bind of its own.
  bool heldElsewhere(quint32 keysym, quint8 modifiers) override;
  Result registerHotkeyFor(const Purpose& purpose, quint32 keysym, quint8 modifiers, Precedence precedence,
                           ReleasedHandler onReleased) override;
  std::unique_ptr<GlobalHotkeyRegistration> addKeyDownMonitor(KeyDownHandler handler) override;
  void setSuspended(bool suspended) override;
  bool lostOnResume(quint32 keysym, quint8 modifiers) const override;

  State state() const { return m_state; }
  QString failureReason() const { return m_failure; }
  // The session's handle token, the same at every start: a desktop that names what it keeps of an
  // application's shortcuts after it (KDE's shortcut service) sees one application across starts,
  // and asks the user again only about shortcuts that are new or changed.
  static constexpr const char* kSessionToken = "quillora";

  // Whether the keys work whichever application is in front (false until the desktop answered).
  bool keysAreGlobal() const { return m_state == State::bound; }
  // Whether the desktop gave this shortcut keys: only those are bound. One it answered without
  // keys (KDE's, while its own window asks the user to confirm them) works, like the fallback's,
  // only over our own windows until the desktop says it has keys.
  bool desktopGaveKeys(const QString& id) const;
  // Whether the desktop gave this shortcut no keys because another of its own shortcuts holds them
  // (its shortcut service said so): nothing waits for the user to confirm them.
  bool keysHeldByOthers(const QString& id) const;
  // The shortcuts the desktop answered about but gave no keys (in order of registration).
  QStringList shortcutsWithoutKeys() const;
  bool isUnavailable() const { return m_state == State::unavailable; }
  // The identifiers of the shortcuts registered now, in order of registration.
  QStringList shortcutIds() const;
  // What we asked for, in the portal's trigger form ("LOGO+SHIFT+3").
  QString preferredTrigger(const QString& id) const;
  // The desktop's description of the trigger it gave: empty when it gave none (its answer carried
  // no trigger for it, or did not name it); none while it has not answered about this shortcut.
  std::optional<QString> desktopTrigger(const QString& id) const;
  // Whether the desktop gave this shortcut exactly the keys we asked for.
  bool desktopGaveWhatWasAsked(const QString& id) const;

 signals:
  void changed();

 private slots:
  void onActivated(const QDBusMessage& message);
  void onShortcutsChanged(const QDBusMessage& message);

 private:
  friend class PortalShortcutRegistration;
  struct Entry;
  struct BindResult;
  struct Worker;

  void unregister(int key);
  void scheduleBind();
  void bindNow();
  void applyProbe(bool available, const QString& why);
  void applyBind(const BindResult& result);
  void takeTriggers(const QHash<QString, QString>& triggers);
  void moveToFallback(Entry& entry);
  bool usesFallback() const;
  void syncFallbacks();
  const Entry* owner(const QString& id) const;

  GlobalHotkeyFacility* m_fallback;
  std::unique_ptr<SerialQueue> m_queue;
  std::shared_ptr<Worker> m_worker;  // the queue's side: the portal session
  std::map<int, Entry> m_entries;
  int m_nextKey = 1;
  State m_state = State::probing;
  QString m_failure;
  QString m_session;                  // the session's handle once the desktop made it
  QHash<QString, QString> m_triggers;  // id -> the desktop's description
  QHash<QString, QString> m_asked;     // id -> the preferred trigger of the latest answered bind
  QSet<QString> m_heldByOthers;        // ids the desktop's shortcut service refused the keys of
  bool m_bindScheduled = false;
  bool m_suspended = false;
  quint64 m_generation = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
