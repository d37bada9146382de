#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QMimeData;

// Makes an area a target for files dragged from the file manager or another application: a drag
// carrying a URL list or plain text is taken with the copy action while it hovers, `targetedChanged`
// follows whether it does, and a drop hands the URLs it carries to the owner, in the drag's order.
// The hover flag is already off when the owner is called.
//
// With `allowsClickThrough` the zone watches the area and everything in it, so the controls under
// it keep their clicks; without it the zone is a transparent overlay over the area that takes the
// clicks too. Disabled, the zone refuses every drag.
class QuilloraFileDropZone : public QObject {
  Q_OBJECT
 public:
  using FileURLsHandler = std::function<void(const QList<QUrl>& urls)>;
  QuilloraFileDropZone(QWidget* area, FileURLsHandler onFileURLs, bool allowsClickThrough = true);
  ~QuilloraFileDropZone() override;

  bool isTargeted() const { return m_targeted; }
  bool allowsClickThrough() const { return m_allowsClickThrough; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled);
  // Local files only: a drag is taken only when it carries a local file, and only those are
  // handed over (the archiver, which works on files alone). Off by default.
  bool isLocalFilesOnly() const { return m_localFilesOnly; }
  void setLocalFilesOnly(bool localFilesOnly) { m_localFilesOnly = localFilesOnly; }
  // Replaces the owner's handler (the previous one is released).
  void setOnFileURLs(FileURLsHandler onFileURLs) { m_onFileURLs = std::move(onFileURLs); }
  QWidget* area() const { return m_area; }
  // The overlay that receives drags and clicks; none with click-through.
  QWidget* overlay() const { return m_overlay; }

  // Whether a drag carries a type the zone takes: a URL list or plain text.
  static bool carriesAcceptedType(const QMimeData* mime);
  // The URLs a drop hands over; the first source that yields any wins: the file URLs of the URL
  // list; else the plain text when it is one absolute URL; else every URL of the list.
  static QList<QUrl> fileURLs(const QMimeData* mime);
  // The local paths among `urls`, in order.
  static QStringList localPaths(const QList<QUrl>& urls);

 signals:
  void targetedChanged(bool targeted);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWidget* widget);
  void setTargeted(bool targeted);
  bool takes(const QMimeData* mime) const;
  QList<QUrl> handedOver(const QMimeData* mime) const;

  QPointer<QWidget> m_area;
  QPointer<QWidget> m_overlay;
  FileURLsHandler m_onFileURLs;
  bool m_allowsClickThrough;
  bool m_targeted = false;
  bool m_enabled = true;
  bool m_localFilesOnly = false;
  quint64 m_leaveToken = 0;
};
