#pragma once

#include <QString>

class UserDefaults;

// The ScreenCast portal's restore tokens, one per recorded target ("monitor:XWAYLAND0",
// "window", ...), kept in the settings (ScreenCastRestoreTokens) so that the desktop asks once
// per target and later recordings of it start at once. A token is good for one session: each
// start that gave a new one replaces it, and one the desktop did not honour is dropped.
class ScreenCastRestoreTokens {
 public:
  explicit ScreenCastRestoreTokens(UserDefaults& defaults);
  // The settings of this application.
  static ScreenCastRestoreTokens& shared();

  QString token(const QString& target) const;
  void keep(const QString& target, const QString& token);
  void drop(const QString& target);

  static constexpr const char* kKey = "ScreenCastRestoreTokens";

 private:
  UserDefaults& m_defaults;
};
