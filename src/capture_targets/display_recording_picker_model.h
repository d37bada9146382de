#pragma once

#include "platform/capture/screen_descriptions.h"
#include "platform/capture/shareable_content.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class AppSettings;
class Scheduler;
struct DisplayPickerResult;

// One card of the display picker.
struct ConnectedDisplayItem {
  quint32 displayID = 0;
  qint64 width = 0;   // device-independent pixels
  qint64 height = 0;
  QList<quint32> peerDisplayIDs;  // every display of the same load, in catalogue order
  QString defaultLabel;           // "<screen name> — W×H"
  QString editableDisplayName;    // shown on the card; reset by every load
  QString predictedOutputFileName;
  bool operator==(const ConnectedDisplayItem&) const = default;
};

// What one catalogue load reads of the system, off the interface thread.
struct DisplayCatalogRead {
  std::optional<QList<ShareableDisplay>> displays;  // none: the read failed
  QString error;
  QSet<quint32> builtInDisplayIDs;
};

// The state behind the display picker: the connected displays as cards (reloaded 0.3 s after the
// screens change), the selection, the loading and error state, whether recording exclusions
// shape the previews, and the token that asks for every thumbnail again. Main thread only.
class DisplayRecordingPickerModel : public QObject {
  Q_OBJECT
 public:
  struct Environment {
    std::function<DisplayCatalogRead()> readCatalog;           // worker thread
    std::function<QList<ScreenDescription>()> screens;         // main thread
    std::function<QDateTime()> now;
    Scheduler* scheduler = nullptr;
    static Environment standard();
  };

  static constexpr int kRefreshDelayMs = 300;

  explicit DisplayRecordingPickerModel(AppSettings& settings, QObject* parent = nullptr);
  DisplayRecordingPickerModel(AppSettings& settings, Environment environment, QObject* parent = nullptr);
  ~DisplayRecordingPickerModel() override;

  const QList<ConnectedDisplayItem>& displays() const { return m_displays; }
  std::optional<quint32> selectedDisplayID() const { return m_selectedDisplayID; }
  bool isLoadingDisplays() const { return m_isLoadingDisplays; }
  std::optional<QString> loadError() const { return m_loadError; }
  bool hasActiveRecordingExclusions() const { return m_hasActiveRecordingExclusions; }
  QUuid thumbnailRefreshToken() const { return m_thumbnailRefreshToken; }
  qint64 catalogGeneration() const { return m_catalogGeneration; }
  bool isBuiltInDisplay(quint32 displayID) const { return m_builtInDisplayIDs.contains(displayID); }
  const ConnectedDisplayItem* item(quint32 displayID) const;

  void loadDisplays();
  void scheduleRefresh();
  void select(quint32 displayID);
  void clearSelection();
  void setEditableDisplayName(const QString& name, quint32 displayID);
  void commitEditableDisplayName(quint32 displayID);
  std::optional<DisplayPickerResult> selectionResult() const;
  QString selectionSummary() const;
  QString predictedOutputFileName(const ConnectedDisplayItem& item) const;
  void refreshPredictedOutputFileNames();
  void updateRecordingExclusionsFlag();
  QString defaultDisplayName(quint32 displayID) const;
  // "mp4" for a container setting that starts with mp4 (trimmed, any case), else "mov".
  static QString outputExtension(const QString& recordingFormat);

 signals:
  // Any published state changed.
  void changed();
  // Every thumbnail is to be captured again.
  void thumbnailRefreshTokenChanged();

 private:
  void installObservers();
  void applyCatalog(qint64 generation, const DisplayCatalogRead& read);
  void renewThumbnailToken();
  void clearSelectionIfGone();

  AppSettings& m_settings;
  Environment m_env;
  QList<ConnectedDisplayItem> m_displays;
  std::optional<quint32> m_selectedDisplayID;
  bool m_isLoadingDisplays = false;
  std::optional<QString> m_loadError;
  bool m_hasActiveRecordingExclusions = false;
  QUuid m_thumbnailRefreshToken = QUuid::createUuid();
  QSet<quint32> m_builtInDisplayIDs;
  qint64 m_catalogGeneration = 0;
  quint64 m_refreshToken = 0;  // the pending delayed reload; 0: none
  QList<QMetaObject::Connection> m_screenConnections;
};
