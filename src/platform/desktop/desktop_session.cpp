#include "platform/desktop/desktop_session.h"

#include "platform/foundation/log.h"

#include <QProcessEnvironment>
#include <mutex>

namespace DesktopSession {

namespace {

Kind kindOf(const QProcessEnvironment& environment) {
  if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) return Kind::wayland;
  if (environment.value(QStringLiteral("XDG_SESSION_TYPE")).compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
    return Kind::wayland;
  return Kind::x11;
}

std::once_flag g_decided;
Kind g_kind = Kind::x11;

void decide() {
  std::call_once(g_decided, [] { g_kind = kindOf(QProcessEnvironment::systemEnvironment()); });
}

}  // namespace

ToolkitPlatform toolkitPlatformFor(const QProcessEnvironment& environment) {
  ToolkitPlatform choice;
  choice.kind = kindOf(environment);
  if (choice.kind == Kind::x11 || !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()) return choice;
  if (!environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
    choice.platform = QByteArrayLiteral("xcb");
    return choice;
  }
  choice.platform = QByteArrayLiteral("wayland");
  choice.notice = QStringLiteral(
      "⚠️ Wayland session without XWayland: Quillora's windows run on the Wayland platform, where a window "
      "can neither place itself nor stay above others. The selection overlay, the recording control bar "
      "and kill switches, the magnifier's lens and the floating toolkit open where the desktop puts them "
      "and may fall behind other windows; the tray, the settings and the other windows work as usual.");
  return choice;
}

void chooseToolkitPlatform() {
  static std::once_flag chosen;
  std::call_once(chosen, [] {
    decide();
    const ToolkitPlatform choice = toolkitPlatformFor(QProcessEnvironment::systemEnvironment());
    if (choice.platform) qputenv("QT_QPA_PLATFORM", *choice.platform);
    if (!choice.notice.isEmpty()) qlog(choice.notice);
    if (choice.kind == Kind::wayland)
      qlog(QStringLiteral("🪟 Wayland session: the desktop's pixels come through the desktop portal; our windows use ") +
           QString::fromLatin1(qgetenv("QT_QPA_PLATFORM")));
  });
}

Kind kind() {
  decide();
  return g_kind;
}

}  // namespace DesktopSession
