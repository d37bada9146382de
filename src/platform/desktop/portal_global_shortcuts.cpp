#include "platform/desktop/portal_global_shortcuts.h"

#include "platform/desktop/portal_request.h"
#include "platform/desktop/portal_shortcut_triggers.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <optional>

// The portal's wire format (named: the area compiles in unity batches).
namespace PortalShortcutsWire {

const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// One shortcut as the portal's a(sa{sv}) carries it.
struct PortalShortcut {
  QString id;
  QVariantMap properties;
};

}  // namespace PortalShortcutsWire

Q_DECLARE_METATYPE(PortalShortcutsWire::PortalShortcut)

namespace PortalShortcutsWire {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
  argument.beginStructure();
  argument << shortcut.id << shortcut.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
  argument.beginStructure();
  argument >> shortcut.id >> shortcut.properties;
  argument.endStructure();
  return argument;
}

void registerTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    return true;
  }();
  (void)registered;
}

// id -> trigger_description of an a(sa{sv}) value (in a Response's results or a signal).
QHash<QString, QString> triggersOf(const QVariant& value) {
  QHash<QString, QString> triggers;
  if (!value.canConvert<QDBusArgument>()) return triggers;
  QList<PortalShortcut> shortcuts;
  value.value<QDBusArgument>() >> shortcuts;
  for (const PortalShortcut& shortcut : shortcuts)
    triggers.insert(shortcut.id, shortcut.properties.value(QStringLiteral("trigger_description")).toString());
  return triggers;
}

QString outcomeText(const PortalRequest::Answer& answer) {
  switch (answer.outcome) {
    case PortalRequest::Answer::Outcome::cancelled: return QStringLiteral("the shortcuts were dismissed in the desktop's dialog");
    case PortalRequest::Answer::Outcome::refused: return QStringLiteral("the desktop refused the shortcuts");
    case PortalRequest::Answer::Outcome::noService: return QStringLiteral("the desktop offers no global shortcuts");
    case PortalRequest::Answer::Outcome::timedOut: return QStringLiteral("the desktop did not answer");
    case PortalRequest::Answer::Outcome::success:
    case PortalRequest::Answer::Outcome::withdrawn:
    case PortalRequest::Answer::Outcome::failed: break;
  }
  return answer.error.isEmpty() ? QStringLiteral("the portal failed") : answer.error;
}

// KDE Plasma 5.27 answers each shortcut with the keys it was asked for even where its shortcut
// service refused them (another component of the desktop holds those keys): the service itself
// says which keys it holds. Our component there is named after the session's token (after the
// application's id, where the front end knows one): the one that ends so and holds every shortcut
// answered. Where there is no such service, or no such component, the answer stands. Returns the
// shortcuts whose keys the service refused.
QSet<QString> takeKeysTheServiceHolds(QHash<QString, QString>& triggers, const QString& token) {
  const QString service = QStringLiteral("org.kde.kglobalaccel");
  const QString componentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
  QDBusConnection bus = PortalRequest::bus();
  if (triggers.isEmpty() || !bus.interface() || !bus.interface()->isServiceRegistered(service)) return {};
  auto call = [&](const QString& path, const QString& interface, const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 5000);
  };
  const QDBusMessage components =
      call(QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("allComponents"), {});
  if (components.type() != QDBusMessage::ReplyMessage || components.arguments().isEmpty()) return {};
  for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(components.arguments().constFirst())) {
    const QDBusMessage name = call(path.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                   {componentInterface, QStringLiteral("uniqueName")});
    if (name.type() != QDBusMessage::ReplyMessage || name.arguments().isEmpty() ||
        !name.arguments().constFirst().value<QDBusVariant>().variant().toString().endsWith(token))
      continue;
    const QDBusMessage infos = call(path.path(), componentInterface, QStringLiteral("allShortcutInfos"), {});
    if (infos.type() != QDBusMessage::ReplyMessage || infos.arguments().isEmpty()) continue;
    // a(ssssssaiai): the action's name, five more names, its keys, its default keys.
    QHash<QString, bool> holdsKeys;
    const QDBusArgument list = infos.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      QString action, friendly, context, contextFriendly, component, componentFriendly;
      QList<int> keys, defaults;
      list.beginStructure();
      list >> action >> friendly >> context >> contextFriendly >> component >> componentFriendly >> keys >> defaults;
      list.endStructure();
      holdsKeys.insert(action, std::any_of(keys.cbegin(), keys.cend(), [](int key) { return key != 0; }));
    }
    list.endArray();
    const QStringList ids = triggers.keys();
    if (!std::all_of(ids.cbegin(), ids.cend(), [&](const QString& id) { return holdsKeys.contains(id); })) continue;
    QSet<QString> refused;
    for (const QString& id : ids) {
      if (holdsKeys.value(id) || triggers.value(id).isEmpty()) continue;
      triggers[id].clear();
      refused.insert(id);
    }
    return refused;
  }
  return {};
}

}  // namespace PortalShortcutsWire

using namespace PortalShortcutsWire;

// One registered shortcut.
struct PortalGlobalShortcuts::Entry {
  Purpose purpose;
  quint32 keysym = 0;
  quint8 modifiers = 0;
  Precedence precedence = Precedence::normal;
  ReleasedHandler handler;
  QString trigger;  // the preferred trigger we ask for
  std::unique_ptr<GlobalHotkeyRegistration> fallback;  // while the portal is unavailable
};

struct PortalGlobalShortcuts::BindResult {
  quint64 generation = 0;
  bool ok = false;
  QString session;
  QString failure;
  QHash<QString, QString> triggers;
  QHash<QString, QString> asked;
  QSet<QString> heldByOthers;  // the desktop's shortcut service refused their keys
};

// The queue's side of the portal session (touched by its tasks only, which run one at a time).
struct PortalGlobalShortcuts::Worker {
  QString session;
  // The desktop bound every shortcut as it made the session (KDE Plasma 5.27), and which ones it
  // was given then: its BindShortcuts binds none, so only a new session can bind one added later.
  bool bindsWithSession = false;
  QSet<QString> sessionIds;

  // Whether this set is not the one the session was made with (a shortcut added or gone), on a
  // desktop that binds only as it makes a session: there BindShortcuts neither binds nor lets go of
  // one, and opens the desktop's Shortcuts settings for a change that is no question of keys.
  bool needsNewSession(const QList<PortalShortcut>& shortcuts) const {
    if (!bindsWithSession || session.isEmpty()) return false;
    QSet<QString> ids;
    for (const PortalShortcut& shortcut : shortcuts) ids.insert(shortcut.id);
    return ids != sessionIds;
  }

  // created: set when this call made the session and its answer named shortcuts (id -> trigger).
  bool ensureSession(const QList<PortalShortcut>& shortcuts, QString* failure,
                     std::optional<QHash<QString, QString>>* created) {
    if (!session.isEmpty()) return true;
    // KDE Plasma 5.27 binds only the shortcuts given here, and answers them; later front ends
    // and desktops drop the option unread.
    const QVariantMap options{{QStringLiteral("session_handle_token"), QString::fromLatin1(kSessionToken)},
                              {QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts)}};
    const PortalRequest::Answer answer =
        PortalRequest::call(kShortcutsInterface, QStringLiteral("CreateSession"), {}, options, kBindTimeoutMs);
    if (!answer.ok()) {
      *failure = outcomeText(answer);
      return false;
    }
    session = answer.results.value(QStringLiteral("session_handle")).toString();
    if (session.isEmpty()) {
      *failure = QStringLiteral("the portal made no session");
      return false;
    }
    if (answer.results.contains(QStringLiteral("shortcuts")))
      *created = triggersOf(answer.results.value(QStringLiteral("shortcuts")));
    bindsWithSession = *created && std::all_of(shortcuts.cbegin(), shortcuts.cend(), [&](const PortalShortcut& shortcut) {
      return (*created)->contains(shortcut.id);
    });
    sessionIds.clear();
    if (bindsWithSession)
      for (const PortalShortcut& shortcut : shortcuts) sessionIds.insert(shortcut.id);
    return true;
  }

  PortalRequest::Answer bind(const QList<PortalShortcut>& shortcuts) {
    return PortalRequest::call(kShortcutsInterface, QStringLiteral("BindShortcuts"),
                               {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts), QString()},
                               {}, kBindTimeoutMs);
  }

  // waitForIt: a session made next under the same token must find this one gone (the front end
  // files sessions by their handle, the token's).
  void closeSession(bool waitForIt = false) {
    if (session.isEmpty()) return;
    QDBusMessage close = QDBusMessage::createMethodCall(PortalRequest::kService, session,
                                                        QStringLiteral("org.freedesktop.portal.Session"),
                                                        QStringLiteral("Close"));
    if (waitForIt) PortalRequest::bus().call(close, QDBus::Block, 10000);
    else PortalRequest::bus().asyncCall(close);
    session.clear();
    bindsWithSession = false;
    sessionIds.clear();
  }
};

// Dropping it ends the shortcut.
class PortalShortcutRegistration : public GlobalHotkeyRegistration {
 public:
  PortalShortcutRegistration(PortalGlobalShortcuts* owner, int key) : m_owner(owner), m_key(key) {}
  ~PortalShortcutRegistration() override {
    if (m_owner) m_owner->unregister(m_key);
  }

 private:
  QPointer<PortalGlobalShortcuts> m_owner;
  int m_key;
};

PortalGlobalShortcuts::PortalGlobalShortcuts(GlobalHotkeyFacility* fallback, QObject* parent)
    : QObject(parent),
      m_fallback(fallback),
      m_queue(std::make_unique<SerialQueue>(QStringLiteral("portal-global-shortcuts"))),
      m_worker(std::make_shared<Worker>()) {
  registerTypes();
  QDBusConnection bus = PortalRequest::bus();
  // The portal sends these to the connection that owns the session: ours.
  bus.connect(PortalRequest::kService, PortalRequest::kPath, kShortcutsInterface, QStringLiteral("Activated"), this,
              SLOT(onActivated(QDBusMessage)));
  bus.connect(PortalRequest::kService, PortalRequest::kPath, kShortcutsInterface, QStringLiteral("ShortcutsChanged"), this,
              SLOT(onShortcutsChanged(QDBusMessage)));

  std::weak_ptr<bool> alive = m_alive;
  QPointer<PortalGlobalShortcuts> self(this);
  m_queue->async([alive, self] {
    // The portal front end has the interface only where a backend of the desktop implements it.
    QDBusMessage get = QDBusMessage::createMethodCall(PortalRequest::kService, PortalRequest::kPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({kShortcutsInterface, QStringLiteral("version")});
    const QDBusMessage reply = PortalRequest::bus().call(get, QDBus::Block, 10000);
    const bool available = reply.type() == QDBusMessage::ReplyMessage;
    const QString why = available ? QString() : reply.errorMessage();
    Scheduler::main().async([alive, self, available, why] {
      if (alive.lock() && self) self->applyProbe(available, why);
    });
  });
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() {
  *m_alive = false;
  auto worker = m_worker;
  m_queue->async([worker] { worker->closeSession(); });
  m_queue.reset();  // waits for the queue
}

GlobalHotkeyFacility::Result PortalGlobalShortcuts::registerHotkey(quint32 keysym, quint8 modifiers, Precedence precedence,
                                                                   ReleasedHandler onReleased) {
  const QString trigger = PortalShortcutTriggers::preferredTrigger(keysym, modifiers);
  return registerHotkeyFor({trigger, trigger}, keysym, modifiers, precedence, std::move(onReleased));
}

GlobalHotkeyFacility::Result PortalGlobalShortcuts::registerHotkeyFor(const Purpose& purpose, quint32 keysym,
                                                                      quint8 modifiers, Precedence precedence,
                                                                      ReleasedHandler onReleased) {
  Result result;
  if ((modifiers & KeyModifier::All) == 0) {
    result.error = QStringLiteral("a shortcut needs a modifier");
    return result;
  }
  const QString trigger = PortalShortcutTriggers::preferredTrigger(keysym, modifiers);
  if (trigger.isEmpty() || purpose.id.isEmpty()) {
    result.error = QStringLiteral("the key has no name the desktop knows");
    return result;
  }
  const int key = m_nextKey++;
  Entry& entry = m_entries[key];
  entry.purpose = purpose;
  if (entry.purpose.description.isEmpty()) entry.purpose.description = purpose.id;
  entry.keysym = keysym;
  entry.modifiers = modifiers;
  entry.precedence = precedence;
  entry.handler = std::move(onReleased);
  entry.trigger = trigger;
  if (usesFallback()) moveToFallback(entry);
  if (m_state != State::unavailable) scheduleBind();
  result.registration = std::make_unique<PortalShortcutRegistration>(this, key);
  emit changed();
  return result;
}

bool PortalGlobalShortcuts::heldElsewhere(quint32 keysym, quint8 modifiers) {
  return usesFallback() && m_fallback && m_fallback->heldElsewhere(keysym, modifiers);
}

std::unique_ptr<GlobalHotkeyRegistration> PortalGlobalShortcuts::addKeyDownMonitor(KeyDownHandler handler) {
  // The desktop shows no application another's keys; XWayland's are all there is.
  return m_fallback ? m_fallback->addKeyDownMonitor(std::move(handler)) : nullptr;
}

void PortalGlobalShortcuts::setSuspended(bool suspended) {
  m_suspended = suspended;
  if (m_fallback) m_fallback->setSuspended(suspended);
}

bool PortalGlobalShortcuts::lostOnResume(quint32 keysym, quint8 modifiers) const {
  return m_fallback && m_fallback->lostOnResume(keysym, modifiers);
}

void PortalGlobalShortcuts::unregister(int key) {
  if (m_entries.erase(key) == 0) return;
  if (m_state != State::unavailable) scheduleBind();
  emit changed();
}

bool PortalGlobalShortcuts::usesFallback() const { return m_state == State::unavailable || m_state == State::failed; }

void PortalGlobalShortcuts::syncFallbacks() {
  for (auto& [key, entry] : m_entries) {
    const bool answeredWithoutKeys = m_state == State::bound && desktopTrigger(entry.purpose.id) &&
                                     !desktopGaveKeys(entry.purpose.id);
    if (usesFallback() || answeredWithoutKeys) {
      if (!entry.fallback) moveToFallback(entry);
    } else {
      entry.fallback.reset();
    }
  }
}

void PortalGlobalShortcuts::moveToFallback(Entry& entry) {
  if (!m_fallback || entry.fallback) return;
  Result result = m_fallback->registerHotkey(entry.keysym, entry.modifiers, entry.precedence, entry.handler);
  entry.fallback = std::move(result.registration);
  if (!entry.fallback)
    qlog(QStringLiteral("❌ Global shortcuts: %1 not even over X11 windows (%2)").arg(entry.purpose.id, result.error));
}

void PortalGlobalShortcuts::applyProbe(bool available, const QString& why) {
  if (!available) {
    m_state = State::unavailable;
    qlog(QStringLiteral("⌨️ Global shortcuts: this desktop has no global-shortcuts portal (%1); Quillora's keys work "
                        "only while one of its windows has the focus")
             .arg(why.isEmpty() ? QStringLiteral("no answer") : why));
    syncFallbacks();
    emit changed();
    return;
  }
  qlog(QStringLiteral("⌨️ Global shortcuts: through the desktop's portal"));
  m_state = State::binding;
  bindNow();
}

void PortalGlobalShortcuts::scheduleBind() {
  if (m_state == State::probing || m_state == State::unavailable || m_bindScheduled) return;
  m_bindScheduled = true;
  std::weak_ptr<bool> alive = m_alive;
  // A burst of changes (every shortcut at start-up, Clear All) is one bind.
  Scheduler::main().async([this, alive] {
    if (!alive.lock()) return;
    m_bindScheduled = false;
    bindNow();
  });
}

void PortalGlobalShortcuts::bindNow() {
  QList<PortalShortcut> shortcuts;
  QHash<QString, QString> asked;
  QStringList seen;
  for (const QString& id : shortcutIds()) {
    const Entry* entry = owner(id);
    if (!entry || seen.contains(id)) continue;
    seen << id;
    shortcuts.append({id, {{QStringLiteral("description"), entry->purpose.description},
                           {QStringLiteral("preferred_trigger"), entry->trigger}}});
    asked.insert(id, entry->trigger);
  }
  const quint64 generation = ++m_generation;
  // A failed set keeps its fallback keys until the desktop has bound the new one.
  if (m_state != State::failed) m_state = State::binding;
  emit changed();
  auto worker = m_worker;
  std::weak_ptr<bool> alive = m_alive;
  QPointer<PortalGlobalShortcuts> self(this);
  m_queue->async([worker, shortcuts, asked, generation, alive, self] {
    BindResult result;
    result.generation = generation;
    result.asked = asked;
    // A desktop that refuses a second bind in one session gets a fresh session for it.
    for (int attempt = 0; attempt < 2 && !result.ok; ++attempt) {
      // A shortcut added or removed while we run (Web Capture turned on, a key cleared) is a new
      // session made with the whole set: the desktop keeps the keys it gave the others, and the
      // user's changes to them.
      if (worker->needsNewSession(shortcuts)) worker->closeSession(true);
      std::optional<QHash<QString, QString>> created;
      if (!worker->ensureSession(shortcuts, &result.failure, &created)) break;
      // A desktop that bound them all with the session is not asked again: KDE Plasma 5.27's
      // BindShortcuts binds nothing and opens its Shortcuts settings instead. Anywhere else (no
      // shortcuts in the answer, or not all of them) they are bound as usual, and must be: later
      // Plasma releases make keys live only in a session that called BindShortcuts.
      if (created && worker->bindsWithSession) {
        result.ok = true;
        result.triggers = *created;
        result.heldByOthers = takeKeysTheServiceHolds(result.triggers, QString::fromLatin1(kSessionToken));
        break;
      }
      const PortalRequest::Answer answer = worker->bind(shortcuts);
      if (answer.ok()) {
        result.ok = true;
        result.triggers = triggersOf(answer.results.value(QStringLiteral("shortcuts")));
        if (worker->bindsWithSession)
          result.heldByOthers = takeKeysTheServiceHolds(result.triggers, QString::fromLatin1(kSessionToken));
        break;
      }
      result.failure = outcomeText(answer);
      if (answer.outcome == PortalRequest::Answer::Outcome::cancelled) break;  // the user's answer
      worker->closeSession();
    }
    result.session = worker->session;
    Scheduler::main().async([alive, self, result] {
      if (alive.lock() && self) self->applyBind(result);
    });
  });
}

void PortalGlobalShortcuts::applyBind(const BindResult& result) {
  m_session = result.session;
  if (result.generation != m_generation) return;  // a newer set is on its way
  if (!result.ok) {
    // Our own windows still get the keys, as without the portal.
    m_state = State::failed;
    m_failure = result.failure;
    qlog(QStringLiteral("❌ Global shortcuts: ") + result.failure);
    syncFallbacks();
    emit changed();
    return;
  }
  m_state = State::bound;
  m_failure.clear();
  m_asked = result.asked;
  m_triggers.clear();
  // Every shortcut asked for has its answer: a trigger, or none (also when the answer left it out).
  for (auto it = result.asked.cbegin(); it != result.asked.cend(); ++it) m_triggers.insert(it.key(), QString());
  m_heldByOthers = result.heldByOthers;
  takeTriggers(result.triggers);
  syncFallbacks();
  const QStringList withoutKeys = shortcutsWithoutKeys();
  QStringList held, waiting;
  for (const QString& id : withoutKeys) (keysHeldByOthers(id) ? held : waiting) << id;
  if (withoutKeys.isEmpty())
    qlog(QStringLiteral("⌨️ Global shortcuts: the desktop bound %1 shortcuts").arg(result.asked.size()));
  else
    qlog(QStringLiteral("⌨️ Global shortcuts: the desktop bound %1 of %2 shortcuts")
             .arg(result.asked.size() - withoutKeys.size())
             .arg(result.asked.size()) +
         (held.isEmpty() ? QString()
                         : QStringLiteral("; other shortcuts of the desktop hold the keys of %1")
                               .arg(held.join(QStringLiteral(", ")))) +
         (waiting.isEmpty() ? QString()
                            : QStringLiteral("; it gave no keys to %1 (it may be asking the user to confirm them)")
                                  .arg(waiting.join(QStringLiteral(", ")))));
  emit changed();
}

void PortalGlobalShortcuts::takeTriggers(const QHash<QString, QString>& triggers) {
  for (auto it = triggers.cbegin(); it != triggers.cend(); ++it) {
    if (!m_asked.contains(it.key())) continue;  // not one of ours
    m_triggers.insert(it.key(), it.value());
    if (!it.value().isEmpty()) m_heldByOthers.remove(it.key());
    const QString asked = m_asked.value(it.key());
    if (!it.value().isEmpty() && !asked.isEmpty() && !desktopGaveWhatWasAsked(it.key()))
      qlog(QStringLiteral("⌨️ Global shortcuts: the desktop gave %1 “%2” instead of %3").arg(it.key(), it.value(), asked));
  }
}

const PortalGlobalShortcuts::Entry* PortalGlobalShortcuts::owner(const QString& id) const {
  // The newest normal registration of the id, else the newest fallback one.
  const Entry* normal = nullptr;
  const Entry* fallback = nullptr;
  for (const auto& [key, entry] : m_entries) {
    if (entry.purpose.id != id) continue;
    if (entry.precedence == Precedence::normal) normal = &entry;
    else fallback = &entry;
  }
  return normal ? normal : fallback;
}

QStringList PortalGlobalShortcuts::shortcutIds() const {
  QStringList ids;
  for (const auto& [key, entry] : m_entries)
    if (!ids.contains(entry.purpose.id)) ids << entry.purpose.id;
  return ids;
}

QString PortalGlobalShortcuts::preferredTrigger(const QString& id) const {
  const Entry* entry = owner(id);
  return entry ? entry->trigger : QString();
}

std::optional<QString> PortalGlobalShortcuts::desktopTrigger(const QString& id) const {
  const auto it = m_triggers.constFind(id);
  if (it == m_triggers.cend()) return std::nullopt;
  return *it;
}

bool PortalGlobalShortcuts::desktopGaveWhatWasAsked(const QString& id) const {
  const Entry* entry = owner(id);
  const std::optional<QString> given = desktopTrigger(id);
  if (!entry || !given) return false;
  return *given == entry->trigger || PortalShortcutTriggers::describes(*given, entry->keysym, entry->modifiers);
}

void PortalGlobalShortcuts::onActivated(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  if (arguments.size() < 2) return;
  const QString session = arguments.at(0).value<QDBusObjectPath>().path();
  const QString id = arguments.at(1).toString();
  if (m_session.isEmpty() || session != m_session) return;
  const Entry* entry = owner(id);
  if (!entry) return;
  if (m_suspended) {
    qlog(QStringLiteral("⌨️ Global shortcuts: %1 ignored while a shortcut is being recorded").arg(id));
    return;
  }
  if (entry->handler) entry->handler();
}

void PortalGlobalShortcuts::onShortcutsChanged(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  if (arguments.size() < 2 || m_session.isEmpty() || arguments.at(0).value<QDBusObjectPath>().path() != m_session)
    return;
  takeTriggers(triggersOf(arguments.at(1)));
  syncFallbacks();
  emit changed();
}

bool PortalGlobalShortcuts::desktopGaveKeys(const QString& id) const {
  const std::optional<QString> given = desktopTrigger(id);
  return m_state == State::bound && given && !given->isEmpty();
}

bool PortalGlobalShortcuts::keysHeldByOthers(const QString& id) const {
  return m_heldByOthers.contains(id) && !desktopGaveKeys(id) && m_state == State::bound;
}

QStringList PortalGlobalShortcuts::shortcutsWithoutKeys() const {
  QStringList ids;
  if (m_state != State::bound) return ids;
  for (const QString& id : shortcutIds())
    if (desktopTrigger(id) && !desktopGaveKeys(id)) ids << id;
  return ids;
}
