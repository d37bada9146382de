#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

// Makes an area and everything in it a target for files dragged from the file manager: a drag
// carrying local files (a "text/uri-list") is accepted with the copy action while it hovers,
// `targetedChanged` follows whether it does, and a drop hands the local paths over. A drag
// carrying no local file (web addresses only) is refused. Mouse clicks are never touched, so the
// controls under the zone work as before. Disabled, the zone refuses every drag.
class QuilloraFileDropZone : public QObject {
  Q_OBJECT
 public:
  using FilesHandler = std::function<void(const QStringList& paths)>;
  QuilloraFileDropZone(QWidget* area, FilesHandler onFileURLs);
  ~QuilloraFileDropZone() override;

  bool isTargeted() const { return m_targeted; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled);
  QWidget* area() const { return m_area; }

  // The local files a drag or drop carries, in order; empty when it carries none.
  static QStringList localFiles(const class QMimeData* mime);

 signals:
  void targetedChanged(bool targeted);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWidget* widget);
  void setTargeted(bool targeted);

  QPointer<QWidget> m_area;
  FilesHandler m_onFileURLs;
  bool m_targeted = false;
  bool m_enabled = true;
  quint64 m_leaveToken = 0;
};
