#pragma once

#include <QString>

// What the user reads when the desktop itself kept a screenshot from being taken (a Wayland
// session, where only the desktop portal reads the screen): whole sentences, shown as the body of
// a "Screenshot Not Saved" notice. Nothing is saved and nothing is recorded in those cases.
namespace DesktopCaptureNotice {

// The desktop may keep a refusal (GNOME asks once and remembers a Deny, in the portal's
// permission store, with no settings page for it): the notice says how to be asked again.
inline QString refused() {
  return QStringLiteral(
      "The desktop did not allow the screenshot. If it remembers that answer (GNOME asks “Allow Applications to Take "
      "Screenshots?” once), run “quillora --reset-screenshot-permission” to be asked again; on other desktops, allow "
      "Quillora in the desktop's privacy settings.");
}
// The magnifier reads the desktop through the same screenshot permission, so its refusal is undone
// the same way.
inline QString magnifierRefused() {
  return QStringLiteral(
      "The desktop did not allow the magnifier to read the screen. If it remembers that answer (GNOME asks “Allow "
      "Applications to Take Screenshots?” once), run “quillora --reset-screenshot-permission” to be asked again; on "
      "other desktops, allow Quillora in the desktop's privacy settings.");
}
// The pickers' thumbnails are cut from a screenshot under the same permission: said briefly, to fit
// a card.
inline QString pickerRefused() {
  return QStringLiteral(
      "The desktop did not allow a picture of the screen. To be asked again, run “quillora "
      "--reset-screenshot-permission”, or allow Quillora in the desktop's privacy settings.");
}
// A window is shared through the desktop's screen-cast chooser, whose refusal is no kept screenshot
// permission: the reset command would change nothing there.
inline QString windowRefused() { return QStringLiteral("The desktop did not allow the window to be captured."); }
// A chooser the user never answered stays up where closing it would crash the desktop's portal
// (GNOME's), and no second one is opened over it: only the user can clear the way.
inline QString windowChooserStillOpen() {
  return QStringLiteral(
      "The desktop's screen-share dialog from before is still open: close it (its Cancel), then take the window "
      "screenshot again.");
}
inline QString noService() { return QStringLiteral("This desktop offers no screenshot service."); }
inline QString cancelled() { return QStringLiteral("The screenshot was cancelled."); }
// Said as the full-screen path says them, whichever way the still was asked for.
inline QString unanswered() { return QStringLiteral("Screenshot was not saved: the desktop did not answer in time."); }
// GNOME shows one access dialog at a time, and one left up by an earlier request (ours from before
// a quit, or another program's) holds back the question a still needs.
inline QString earlierQuestionOpenTitle() { return QStringLiteral("Screenshot Waiting"); }
// Any access dialog holds ours back, whatever it asks; and one whose asker is gone keeps no answer.
inline QString earlierQuestionOpen() {
  return QStringLiteral(
      "The desktop is still showing an earlier permission question. Close it (or answer it) first; the screenshot "
      "waits until then, and Quillora asks again if it needs to.");
}
inline QString noPictureInTime() { return QStringLiteral("Screenshot was not saved: the display gave no picture in time."); }

}  // namespace DesktopCaptureNotice

// The exit statuses of the screenshot tool (quillora-screencapture) beyond 0 (written, or the
// selection cancelled: no file) and 1 (nothing could be captured or written): the desktop's own
// answers when the tool asked it for the frozen still the selection is drawn over, and its silence.
namespace ScreenshotToolStatus {

constexpr int desktopRefused = 3;
constexpr int desktopCancelled = 4;
constexpr int noScreenshotService = 5;
constexpr int desktopDidNotAnswer = 6;
constexpr int noPictureInTime = 7;

// The notice for a tool's exit status; empty for the others.
inline QString notice(int status) {
  switch (status) {
    case desktopRefused: return DesktopCaptureNotice::refused();
    case desktopCancelled: return DesktopCaptureNotice::cancelled();
    case noScreenshotService: return DesktopCaptureNotice::noService();
    case desktopDidNotAnswer: return DesktopCaptureNotice::unanswered();
    case noPictureInTime: return DesktopCaptureNotice::noPictureInTime();
    default: return {};
  }
}

}  // namespace ScreenshotToolStatus
