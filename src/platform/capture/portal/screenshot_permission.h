#pragma once

#include "platform/capture/portal/portal_request.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Whether the desktop lets applications outside a sandbox take screenshots without asking: the
// portal's permission store keeps the answer (table "screenshot", id "screenshot", app id "").
//
// The portal front end asks that question itself before a first non-interactive screenshot served
// by a Screenshot backend of version 2 or later (GNOME's; KDE 5.27's is of version 1, and there
// nobody is ever asked, so nothing is asked here either), but the front end of GNOME 43's time
// (xdg-desktop-portal 1.16) waits only the bus's default 25 s for the access dialog. After that it stops listening: the dialog stays up, the request is never
// answered, and the user's Allow or Deny, given then, is kept nowhere; the next screenshot asks
// again. So the question is asked here, through the same desktop service the front end would use,
// with no clock: the user's answer, a withdrawal or a quit ends the wait. The answer is kept in the
// store as the front end keeps it, also when it comes after nobody waits for it any more; the
// portal's own request then finds it and asks nothing.
namespace ScreenshotPermission {

enum class Kept { allowed, refused, unset, unknown };

// What the permission store holds now (blocking, bounded; never on the interface thread).
Kept kept();

// The bus name of the service that shows the desktop's access dialog, as the portal front end
// picks it: among the portal files in `folders` (by file name), the first whose UseIn names one of
// `desktops` (in their order, case-insensitively) and whose Interfaces has
// org.freedesktop.impl.portal.Access. Empty when none.
QString accessService(const QStringList& folders, const QStringList& desktops);
// The same for any of the backends' interfaces ("org.freedesktop.impl.portal.Screenshot").
QString portalService(const QString& interface, const QStringList& folders, const QStringList& desktops);

// The bus name of the backend serving the Screenshot portal in this session, as the front end
// picks it. Empty when none is known.
QString screenshotService();

// Whether the portal's front end may show the desktop's access dialog before a non-interactive
// screenshot here (a Screenshot backend of version 2 or later): the only dialog such a request
// can put before the user. True where the backend is not known. Blocking, bounded.
bool frontEndMayAsk();

// Asks the user through the desktop's access dialog when the permission is unset, and waits for
// the answer (no clock) unless `withdrawal` (or a quit) ends the wait first; one question at a
// time, which later callers join. Where the desktop already shows an access dialog of someone
// else's (it shows one at a time), the wait goes on until that one is answered or closed: its
// answer, if its asker keeps it, is followed, else the question is asked then. Returns false only
// when withdrawn before the answer; true when the caller may go on to the portal's request (which
// then follows the kept answer, or asks itself where nothing could be asked here).
bool settle(const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal = {});
// The same, withdrawn once `withdrawn` says so (asked from the waiting thread, often).
bool settle(const std::function<bool()>& withdrawn);

// `notice` is told (on a waiting thread) when settle() first finds someone else's access dialog
// up and waits for it to go: the user has that one to close or answer first. Told once for the
// whole process however many wait, until no wait is held back by it any more (each ended, or our
// own question is up): then `gone` is told, and the next such wait tells again.
void setOtherDialogNotice(std::function<void()> notice, std::function<void()> gone = {});

// Whether the desktop's access dialog we asked is up, unanswered, now, or we wait for another.
bool isAsking();

}  // namespace ScreenshotPermission
