#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

class AppSettings;
class Scheduler;

// Why a finished full-page capture could not be written.
class WebCaptureSaveError {
 public:
  enum class Kind { writeFailed, directoryUnavailable, pngEncodeFailed };

  static WebCaptureSaveError writeFailed(const QString& message) { return {Kind::writeFailed, message}; }
  static WebCaptureSaveError directoryUnavailable() { return {Kind::directoryUnavailable, {}}; }
  static WebCaptureSaveError pngEncodeFailed() { return {Kind::pngEncodeFailed, {}}; }

  Kind kind() const { return m_kind; }
  QString message() const { return m_message; }
  QString description() const;
  bool operator==(const WebCaptureSaveError&) const = default;

 private:
  WebCaptureSaveError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}
  Kind m_kind;
  QString m_message;
};

// The written file's path, or why there is none.
using WebCaptureSaveOutcome = std::variant<QString, WebCaptureSaveError>;

// Writes a finished full-page image as a PNG with its physical density into the capture output
// folder, or its subfolder "Quillora Web Capture", named "Web Capture <label> <date>.png". An
// existing file is never replaced: the name gets " 2", " 3" … instead.
namespace WebCaptureImageSave {

// The page's host, else its path with the slashes turned into "-", else "page".
QString webCaptureFileLabel(const std::optional<QUrl>& pageURL);
// "Web Capture " + label + " " + date + ".png" without the characters \ / : * ? " < > |; a long
// label is shortened so that the name stays at most 255 bytes of UTF-8 and keeps ".png".
QString webCaptureFileName(const std::optional<QUrl>& pageURL, const QDateTime& now);
// The folder made (with its parents) and checked to be one.
std::optional<WebCaptureSaveError> ensureWebCaptureSaveDirectory(const QString& folder);
// Pixels per metre for a backing scale: scale × 72 / 0.0254, to the nearest whole number.
int pixelsPerMetre(double scale);
// The image's scale: its device pixel ratio, else the primary screen's, else 2.
double imageScale(const QImage& image);

// Everything but choosing the folder and the time; blocks while it encodes. Any thread.
WebCaptureSaveOutcome saveWebCaptureImageNow(const QImage& image, const std::optional<QUrl>& pageURL,
                                             const QString& folder, const QDateTime& now, double scale);

// Reads the folder and the date now, encodes and writes on the "web.capture.save" queue, and
// calls `completion` once on the interface thread through `scheduler`.
void saveWebCaptureImage(const QImage& image, const std::optional<QUrl>& pageURL, AppSettings& settings,
                         Scheduler& scheduler, std::function<void(const WebCaptureSaveOutcome&)> completion);

}  // namespace WebCaptureImageSave
