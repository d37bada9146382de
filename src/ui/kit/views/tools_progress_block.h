#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class QProgressBar;
class SelectableOptionButton;
class ToolsLabel;

// The panel shown while a tool works: a bar, the percentage and what is happening, the current
// item (shortened in the middle), a line about the batch, and Cancel (Escape). One accessibility
// element: the status title, its value "13 percent, Processed 1 of 8, a.png".
class ToolsProgressBlock : public QWidget {
  Q_OBJECT
 public:
  struct Fields {
    double progress = 0;
    QString statusTitle;
    std::optional<QString> currentItemName;
    std::optional<QString> batchStatusText;
    QColor accent;
    QString cancelLabel = QStringLiteral("Cancel");
    std::function<void()> onCancel;
    bool isCancelDisabled = false;
  };
  explicit ToolsProgressBlock(Fields fields, QWidget* parent = nullptr);
  void setFields(Fields fields);

  // The fraction clamped to 0…1 (not a number: 0), as a whole percentage rounded half away from 0.
  static int percentage(double progress);
  static QString accessibilityValue(double progress, const std::optional<QString>& batchStatusText,
                                    const std::optional<QString>& currentItemName);

  QProgressBar* bar() const { return m_bar; }
  QString percentageText() const;
  SelectableOptionButton* cancelButton() const { return m_cancel; }
  bool showsItemLine() const;
  bool showsBatchLine() const;
  QString accessibleValueText() const { return m_accessibleValue; }

 protected:
  bool event(QEvent* event) override;

 private:
  void apply();
  Fields m_fields;
  QProgressBar* m_bar;
  ToolsLabel* m_percentage;
  ToolsLabel* m_title;
  ToolsLabel* m_item;
  ToolsLabel* m_batch;
  SelectableOptionButton* m_cancel;
  QString m_accessibleValue;
};
