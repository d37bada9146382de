#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

// Modifier flags of a global shortcut, independent of any X modifier mask.
namespace KeyModifier {
enum : quint8 { Control = 1, Alt = 2, Shift = 4, Super = 8 };
constexpr quint8 All = Control | Alt | Shift | Super;
}  // namespace KeyModifier

// Holds one live registration (a grabbed shortcut or an installed key monitor); dropping the
// object ends it.
class GlobalHotkeyRegistration {
 public:
  virtual ~GlobalHotkeyRegistration() = default;
};

// System-wide shortcuts: a shortcut with modifiers is reserved for us whichever application is
// in front and reported when it is released; bare key-downs are only observed, never taken away
// from the application they are meant for.
class GlobalHotkeyFacility {
 public:
  // When several of our registrations use one shortcut, exactly one of them receives it: the
  // newest normal one; a fallback registration only while no normal one holds the shortcut.
  enum class Precedence { normal, fallback };

  struct Result {
    std::unique_ptr<GlobalHotkeyRegistration> registration;  // null when refused
    QString error;                                           // why it was refused
    bool heldElsewhere = false;  // refused because another application holds the shortcut
  };

  using ReleasedHandler = std::function<void()>;
  // keysym: the key's unshifted keysym; modifiers: KeyModifier flags held at the key-down.
  using KeyDownHandler = std::function<void(quint32 keysym, quint8 modifiers)>;

  virtual ~GlobalHotkeyFacility() = default;

  // What a shortcut is for: a desktop that binds shortcuts by name (its global-shortcuts portal)
  // keeps them by the identifier and shows the user the description.
  struct Purpose {
    QString id;
    QString description;
  };

  // modifiers must not be empty: a bare key is never reserved.
  virtual Result registerHotkey(quint32 keysym, quint8 modifiers, Precedence precedence,
                                ReleasedHandler onReleased) = 0;
  // The same, saying what the shortcut is for; where the desktop has no use for that, as above.
  virtual Result registerHotkeyFor(const Purpose& purpose, quint32 keysym, quint8 modifiers, Precedence precedence,
                                   ReleasedHandler onReleased) {
    (void)purpose;
    return registerHotkey(keysym, modifiers, precedence, std::move(onReleased));
  }
  // Whether another application holds the shortcut now, so that registering it would be refused:
  // a grab taken and given back at once. One of our own registrations on it is no refusal.
  virtual bool heldElsewhere(quint32 keysym, quint8 modifiers) {
    const Result probe = registerHotkey(keysym, modifiers, Precedence::fallback, [] {});
    return !probe.registration && probe.heldElsewhere;
  }
  // Null when the desktop offers no way to observe key-downs.
  virtual std::unique_ptr<GlobalHotkeyRegistration> addKeyDownMonitor(KeyDownHandler handler) = 0;
  // While suspended every shortcut is released to the desktop (so that a shortcut recorder sees
  // it); resuming reserves them again.
  virtual void setSuspended(bool suspended) = 0;
  // Whether the last resume could not reserve this shortcut again because another application
  // took it while we were suspended: it stays registered but no longer reaches us.
  virtual bool lostOnResume(quint32 keysym, quint8 modifiers) const {
    (void)keysym;
    (void)modifiers;
    return false;
  }
};
