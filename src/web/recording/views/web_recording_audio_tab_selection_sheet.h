#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <optional>

class QGridLayout;
class QPushButton;
class WebRecordingTabThumbnailLoader;
class WebRecordingViewModel;

// One tab of the audio-tab sheet: its page picture (or the home symbol, the globe, a spinner),
// its title, and the blue border, tint and check mark while selected.
class WebRecordingAudioTabTile final : public QAbstractButton {
  Q_OBJECT
 public:
  WebRecordingAudioTabTile(const QUuid& tabID, const QString& title, QWidget* parent = nullptr);
  QUuid tabID() const { return m_tabID; }
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  // What the picture area shows: the home page, a picture, nothing yet (loading), or the globe.
  void setPicture(bool showsHome, const std::optional<QImage>& image, bool loading);
  bool showsHome() const { return m_showsHome; }
  bool hasImage() const { return m_image.has_value(); }
  QSize sizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QUuid m_tabID;
  bool m_selected = false;
  bool m_showsHome = false;
  bool m_loading = false;
  std::optional<QImage> m_image;
};

// The sheet that asks which tab's recording includes the microphone: a tile per open tab, one
// selected (the pending tab, else the active one, else the first), Continue (Return) and Cancel
// (Escape, or closing it). It changes nothing itself: it calls onConfirm or onCancel and its
// presenter closes it. Window-modal over the recording window.
class WebRecordingAudioTabSelectionSheet final : public QDialog {
  Q_OBJECT
 public:
  WebRecordingAudioTabSelectionSheet(WebRecordingViewModel& viewModel, std::function<void(const QUuid&)> onConfirm,
                                     std::function<void()> onCancel, QWidget* parent = nullptr);
  ~WebRecordingAudioTabSelectionSheet() override;

  static constexpr int kTileMinimumWidth = 160;
  static constexpr int kTileMaximumWidth = 200;
  static constexpr int kGridSpacing = 12;

  std::optional<QUuid> selectedTabID() const { return m_selectedTabID; }
  void selectTab(const QUuid& tabID);
  QList<WebRecordingAudioTabTile*> tiles() const { return m_tiles; }
  QPushButton* continueButton() const { return m_continue; }
  QPushButton* cancelButton() const { return m_cancel; }
  WebRecordingTabThumbnailLoader& thumbnailLoader() const { return *m_loader; }

  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool tabShowsBlankPage(const QUuid& tabID) const;
  void refreshTiles();
  void layoutTiles();

  QPointer<WebRecordingViewModel> m_viewModel;
  std::function<void(const QUuid&)> m_onConfirm;
  std::function<void()> m_onCancel;
  WebRecordingTabThumbnailLoader* m_loader = nullptr;
  std::optional<QUuid> m_selectedTabID;
  QList<WebRecordingAudioTabTile*> m_tiles;
  QWidget* m_grid = nullptr;
  QGridLayout* m_gridLayout = nullptr;
  QPushButton* m_continue = nullptr;
  QPushButton* m_cancel = nullptr;
  int m_columns = 0;
};
