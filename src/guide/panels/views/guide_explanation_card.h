#pragma once

#include "guide/panels/guide_explanation.h"

#include <QList>
#include <QWidget>

// A read-only card of a guide panel: the symbol (colour-vision-adjusted blue, centred in a
// 32-point column) beside a bold title and a caption paragraph that wraps as far as it needs and
// is never cut. The card spans its column; texts are shown verbatim. It takes no clicks and reads
// as one element (title, then detail). The symbol's colour is taken when the card is made.
class GuideExplanationCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSymbolColumn = 32;
  static constexpr int kSpacing = 12;
  static constexpr int kPadding = 12;
  static constexpr double kCornerRadius = 10;

  GuideExplanationCard(const QString& title, const QString& detail, const QString& systemImage,
                       QWidget* parent = nullptr);
  explicit GuideExplanationCard(const GuideExplanation& record, QWidget* parent = nullptr)
      : GuideExplanationCard(record.title, record.detail, record.systemImage, parent) {}

  QString title() const { return m_title; }
  QString detail() const { return m_detail; }
  QString systemImage() const { return m_systemImage; }
  // Where the text column starts, from the card's left edge, whatever the symbol.
  static constexpr int textLeft() { return kPadding + kSymbolColumn + kSpacing; }
  // The detail's rectangle at the current width.
  QRect detailRect() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont titleFont() const;
  QFont detailFont() const;

  QString m_title;
  QString m_detail;
  QString m_systemImage;
  QColor m_symbolColor;
};

// The six panels' card types are this one card.
using ColorVisionExplanationCard = GuideExplanationCard;
using DisplayQualityGuideCard = GuideExplanationCard;
using EngineComparisonGuideCard = GuideExplanationCard;
using InterfaceThemeExplanationCard = GuideExplanationCard;
using RecordingFormatExplanationCard = GuideExplanationCard;
using StartBehaviorExplanationCard = GuideExplanationCard;

namespace GuideExplanationCards {
// A column of cards, 12 apart, one per record in order.
QWidget* stack(const QList<GuideExplanation>& records, QWidget* parent = nullptr);
// The same under a headline group title (read as a header), 8 below it.
QWidget* group(const QString& title, const QList<GuideExplanation>& records, QWidget* parent = nullptr);
}  // namespace GuideExplanationCards
