#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// Shows an archive file in the desktop's previewer: the file manager's quick previewer
// (org.gnome.NautilusPreviewer) when it is on the session bus, else the file's default
// application. It keeps the one URL it serves, as a preview panel's data source would. No member
// is extracted and no temporary file is made. Interface thread only.
class ArchiverQLPreviewController {
 public:
  static inline const QString kPreviewerService = QStringLiteral("org.gnome.NautilusPreviewer");
  static inline const QString kPreviewerPath = QStringLiteral("/org/gnome/NautilusPreviewer");
  static constexpr int kPreviewerAnswerMs = 3000;

  // How the file is opened when no previewer answers; the desktop's URL handler by default.
  using Opener = std::function<bool(const QUrl&)>;

  static ArchiverQLPreviewController& shared();
  explicit ArchiverQLPreviewController(Opener opener = {});

  std::optional<QUrl> previewURL() const { return m_previewURL; }
  // Serves `url` and shows it; returns at once (the bus is asked without waiting).
  void preview(const QUrl& url);

  // As the previewer asks: 1 item once a URL is set, and that URL for any index.
  int numberOfPreviewItems() const { return m_previewURL ? 1 : 0; }
  std::optional<QUrl> previewItem(int index) const;

  void setOpener(Opener opener);

 private:
  std::optional<QUrl> m_previewURL;
  Opener m_opener;
};
