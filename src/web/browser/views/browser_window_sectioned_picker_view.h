#pragma once

#include "web/browser/browser_window_directory.h"

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QWidget>
#include <functional>

class AppSettings;
class BrowserLaunchPickerPanelPinState;
class LaunchPickerHeader;
class QPushButton;
class QScrollArea;

// One open window in the bring-to-front picker: its snapshot (or a window symbol) over the title
// with the recording and microphone marks and a two-line subtitle. The whole card is the button.
class BrowserWindowPickerCard : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr double kThumbnailAspect = 1.6;

  BrowserWindowPickerCard(const BrowserWindowFrontPickerItem& item, QWidget* parent = nullptr);
  const BrowserWindowFrontPickerItem& item() const { return m_item; }
  void setThumbnail(const QImage& image);
  bool hasThumbnail() const { return !m_thumbnail.isNull(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BrowserWindowFrontPickerItem m_item;
  QImage m_thumbnail;
};

// The cards of one section in adaptive columns 200 to 260 wide, 12 apart, centred.
class BrowserWindowPickerGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMinimumColumnWidth = 200;
  static constexpr int kMaximumColumnWidth = 260;
  static constexpr int kSpacing = 12;

  explicit BrowserWindowPickerGrid(QWidget* parent = nullptr);
  void addCard(BrowserWindowPickerCard* card);
  QList<BrowserWindowPickerCard*> cards() const { return m_cards; }
  // How many columns fit a width, and how wide each is.
  static int columnCount(int width);
  static int columnWidth(int width);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();

  QList<BrowserWindowPickerCard*> m_cards;
};

// The bring-to-front picker's content: header with the pin button, the sections of cards in a
// scroll area (200 to 400 high) and Cancel. Snapshots are taken each time the view is shown.
class BrowserWindowSectionedPickerView : public QWidget {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void(const BrowserWindowFrontPickerItem&)> onSelect;
    std::function<void()> onTogglePin;
    std::function<void()> onCancel;
  };

  BrowserWindowSectionedPickerView(AppSettings& settings, const QString& title,
                                   const QList<BrowserWindowPickerSection>& sections,
                                   BrowserLaunchPickerPanelPinState& pinState, Handlers handlers,
                                   QWidget* parent = nullptr);

  // Asks every item for its snapshot, once, in section and item order.
  void loadThumbnails();
  const QHash<QUuid, QImage>& thumbnails() const { return m_thumbnails; }

  LaunchPickerHeader* header() const { return m_header; }
  QList<BrowserWindowPickerCard*> cards() const;
  QStringList sectionTitles() const { return m_sectionTitles; }
  QPushButton* cancelButton() const { return m_cancelButton; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QList<BrowserWindowPickerSection> m_sections;
  Handlers m_handlers;
  QHash<QUuid, QImage> m_thumbnails;
  QStringList m_sectionTitles;
  QList<BrowserWindowPickerGrid*> m_grids;
  LaunchPickerHeader* m_header = nullptr;
  QScrollArea* m_scroll = nullptr;
  QPushButton* m_cancelButton = nullptr;
};
