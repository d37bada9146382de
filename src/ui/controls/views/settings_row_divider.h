#pragma once

#include <QWidget>

// The hairline between consecutive rows: the separator colour, then the same at 0.45 over it,
// starting 12 in from the leading edge (where the rows' content starts) and reaching the
// trailing edge.
class SettingsRowDivider : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLeadingInset = 12;
  explicit SettingsRowDivider(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {2 * kLeadingInset, 1}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
