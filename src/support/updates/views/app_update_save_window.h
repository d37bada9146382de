#pragma once

#include "support/updates/app_update_download.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QDialog;
class QLabel;
class QPushButton;
class Scheduler;

// The small window a "Yes" to the menu prompt opens: it saves the offered archive into Downloads
// and says how that went, with "Show in File Manager" for the saved file. Closing it does not stop
// the download (a failure then opens it again to say so); its Cancel (shown while saving) does,
// and closes it. Each window serves one download; it stays alive until both its download has
// ended and its panel has closed.
class AppUpdateSaveWindow final : public QObject {
  Q_OBJECT
 public:
  ~AppUpdateSaveWindow() override;

  // Opens a new window and starts the download; the window becomes current().
  // `declaredBytes`: the archive's size as the feed gives it, 0 when it gives none.
  static AppUpdateSaveWindow* begin(const QUrl& url, const QString& sha256, qint64 declaredBytes = 0);
  static AppUpdateSaveWindow* begin(const QUrl& url, const QString& sha256, qint64 declaredBytes, Scheduler& scheduler);
  // The most recently begun window, until its panel closes.
  static AppUpdateSaveWindow* current();

  QDialog* panel() const { return m_panel.get(); }
  QString message() const;
  bool isShowInFileManagerVisible() const;
  bool isOKVisible() const;
  bool isCancelVisible() const;
  std::optional<QString> savedPath() const { return m_savedPath; }

  void showInFileManager();
  void dismiss();
  // Stops the download (nothing of it stays in Downloads) and closes the window.
  void cancelDownload();

 private:
  AppUpdateSaveWindow();
  void showSaving();
  void showResult(const AppUpdateSaveResult& result);
  void presentPanel(const QString& title);
  void buildPanel();
  void panelClosed();
  void releaseWhenFinished();

  std::unique_ptr<QDialog> m_panel;
  QLabel* m_messageField = nullptr;
  QPushButton* m_finderButton = nullptr;
  QPushButton* m_okButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
  quint64 m_downloadId = 0;
  std::optional<QString> m_savedPath;
  bool m_downloading = false;
  bool m_panelClosed = false;
};
