#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class PerAppAudioMicrophoneTagsBinding;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The tag library: a name and a colour make a new tag; each tag can be deleted (no undo, it
// leaves every device it was on). Edits go straight to the stored tags.
class PerAppAudioMicrophoneTagLibrarySheet : public QWidget {
  Q_OBJECT
 public:
  explicit PerAppAudioMicrophoneTagLibrarySheet(PerAppAudioMicrophoneTagsBinding& binding, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return m_name; }
  QPushButton* addButton() const { return m_add; }
  QListWidget* tagList() const { return m_list; }
  QLabel* emptyLabel() const { return m_empty; }
  QColor newTagColor() const { return m_color; }
  void setNewTagColor(const QColor& color);
  // The delete button of the tag row `row`.
  QAbstractButton* deleteButton(int row) const;
  void addTag();

 private:
  void rebuild();
  void pickColor();

  PerAppAudioMicrophoneTagsBinding& m_binding;
  QColor m_color;
  QLineEdit* m_name;
  QToolButton* m_colorButton;
  QPushButton* m_add;
  QListWidget* m_list;
  QLabel* m_empty;
};

// The tags of one input device, each switched on or off; switching one on puts it last.
class PerAppAudioMicrophoneDeviceTagAssignmentSheet : public QWidget {
  Q_OBJECT
 public:
  PerAppAudioMicrophoneDeviceTagAssignmentSheet(const QString& deviceName, const QString& deviceUID,
                                                PerAppAudioMicrophoneTagsBinding& binding, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return m_title; }
  QListWidget* tagList() const { return m_list; }
  // The toggle of the tag row `row`.
  QAbstractButton* toggle(int row) const;

 private:
  void rebuild();

  QString m_deviceUID;
  PerAppAudioMicrophoneTagsBinding& m_binding;
  QLabel* m_title;
  QListWidget* m_list;
  QLabel* m_hint;
};

// A dot of a tag's colour, outlined faintly.
class MicrophoneTagColorDot : public QWidget {
  Q_OBJECT
 public:
  MicrophoneTagColorDot(const QColor& color, int diameter, bool outlined, QWidget* parent = nullptr);
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_color;
  bool m_outlined;
};
