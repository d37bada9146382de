#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace PortalRequest {
class Withdrawal;
}

// Why a still has no picture.
struct StillFailure {
  enum class Kind {
    displayNotFound,  // no such display now
    timedOut,         // no picture within the bound
    unanswered,       // the desktop did not answer its request within the bound
    refused,          // the desktop did not allow it
    cancelled,        // the user cancelled the desktop's dialog
    withdrawn,        // we stopped waiting (a cancel, a newer request, a quit): nothing to tell
    noService,        // this desktop offers no way to read the screen
    chooserLeftOpen,  // the desktop's chooser of an earlier request is still up: none over it
    failed            // anything else; message says what
  };
  Kind kind = Kind::failed;
  QString message;  // for the log
  QString reason;   // what the user is told, a clause in lower case; empty: the message
  // Withdrawn while a question of the desktop's to the user was (or may have been) up.
  bool whileAsking = false;
};

struct StillPicture {
  QImage image;
  std::optional<StillFailure> failure;
  bool ok() const { return !failure && !image.isNull(); }
  static StillPicture failed(StillFailure::Kind kind, QString message = {}, QString reason = {}) {
    return {QImage(), StillFailure{kind, std::move(message), std::move(reason)}};
  }
};

// Where still pictures of the desktop come from in this session, chosen once at start-up from the
// session kind (platform/desktop/desktop_session.h): the X server, read directly on the capture
// worker's own connection (X11StillSource), or the desktop portal (PortalStillSource), whose
// desktop may ask the user first. Every call blocks up to its bound: capture workers only, never
// the interface thread.
class StillSource {
 public:
  virtual ~StillSource() = default;

  static StillSource& forSession();
  // Tests put a source of their own in place (not owned); nullptr restores the session's.
  static void install(StillSource* source);

  // The longest a request may wait for its answer here. The portal's desktop may show the user a
  // dialog first, so it waits longer than the X server, which never asks.
  virtual int answerTimeoutMs() const = 0;
  // Whether a dialog of the desktop's asks the user now, for a still: the bounds of those waiting
  // for stills run only while none does, as the user may take as long as they like.
  virtual bool isAskingUser() const { return false; }
  // Whether the desktop may first ask the user whether stills may be taken at all; and that
  // question, asked by this process and waited for with no clock, its answer kept even when whoever
  // wanted the still has gone. False only when `withdrawal` or a quit ended the wait. Blocking;
  // never on the interface thread.
  virtual bool asksUserFirst() const { return false; }
  virtual bool settleUserQuestion(const std::shared_ptr<const PortalRequest::Withdrawal>& /*withdrawal*/) { return true; }
  // Ends every still's wait for that question now (the user cancelled): those stills fail as
  // withdrawn; the desktop's dialog stays, and its answer is kept when it comes. Any thread.
  virtual void withdrawUserQuestionWaits() {}

  // A display's whole rectangle (a RandR monitor's identifier), with the pointer where the source
  // can draw it, and without the application's capture-excluded windows.
  virtual StillPicture display(quint32 displayID, int timeoutMs) = 0;

  // The whole desktop in one picture, in X root coordinates, for a selection drawn over a frozen
  // still. None where the selection reads the X server itself (an X11 session). Once `withdrawal`
  // is withdrawn (whoever wanted it has gone: a lens closed) the wait ends as withdrawn, and a
  // picture nobody else wants is never taken: no question to the user for it either.
  virtual std::optional<StillPicture> desktop(int timeoutMs,
                                              const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal) = 0;
  std::optional<StillPicture> desktop(int timeoutMs) { return desktop(timeoutMs, {}); }

  // A window's own pixels by its X window id (our window picker's answer).
  virtual StillPicture window(quint32 windowID, int timeoutMs) = 0;
  // Called as a window pick starts, so that the still of the window picked has its own pixels.
  virtual void prepareWindowStills() = 0;

  // Whether the desktop picks the windows itself, with a chooser of its own, instead of our
  // window picker; then chosenWindows takes window stills.
  virtual bool desktopChoosesWindows() const = 0;
  // One still per window the user chose in the desktop's chooser (several when allowed), or a
  // single failed picture saying why there are none. timeoutMs bounds what asks the user nothing;
  // the chooser itself is the user's for as long as they take.
  virtual QList<StillPicture> chosenWindows(bool multiple, int timeoutMs) = 0;
};
