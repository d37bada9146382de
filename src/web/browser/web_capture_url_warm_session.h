#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The decisions of the background URL warmer, free of side effects beyond its own phase: when
// typed text arms a warm load, when the typing pause starts it, and whether confirming the text
// adopts the warm page or loads afresh. An empty QUrl stands for "no URL".
class WebCaptureURLWarmSession {
 public:
  struct Phase {
    enum class Kind { idle, armed, warming };
    Kind kind = Kind::idle;
    QUrl url;  // armed and warming

    static Phase idle() { return {}; }
    static Phase armed(const QUrl& url) { return {Kind::armed, url}; }
    static Phase warming(const QUrl& url) { return {Kind::warming, url}; }
    bool operator==(const Phase&) const = default;
  };

  struct AddressEffect {
    enum class Kind { arm, none, cancel };
    Kind kind = Kind::none;
    QUrl url;  // arm
    bool operator==(const AddressEffect&) const = default;
  };

  struct PauseEffect {
    enum class Kind { startWarmLoad, none };
    Kind kind = Kind::none;
    QUrl url;  // startWarmLoad
    bool operator==(const PauseEffect&) const = default;
  };

  struct GoDecision {
    enum class Kind { adopt, load, invalid };
    Kind kind = Kind::invalid;
    QUrl url;  // adopt, load
    bool operator==(const GoDecision&) const = default;
  };

  Phase phase;

  // Every change of the address-field text; `currentURL` is the active tab's address.
  AddressEffect addressChanged(const QString& text, const QUrl& currentURL);
  // The typing pause armed for `armedURL` has ended.
  PauseEffect pauseElapsed(const QUrl& armedURL);
  // The user confirmed the text.
  GoDecision go(const QString& text);

  // An address worth loading in the background while the user types: one word (no inner space),
  // not about:, normalising to an http(s) address with a plausible host.
  static std::optional<QUrl> warmCandidateURL(const QString& text);
  // What confirming the text would load: the normalised http(s) address with a host.
  static std::optional<QUrl> goCandidateURL(const QString& text);
  // localhost, an IPv6 literal, a dotted IPv4 address, or dotted names whose last label has a
  // letter and two characters or more.
  static bool isPlausibleWarmHost(const QString& host);
  // Equal up to letter case of scheme and host, an explicit default port and a trailing "/".
  static bool isSameWarmTarget(const QUrl& a, const QUrl& b);
};
