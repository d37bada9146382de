#pragma once

#include "guide/catalog/feature_accent.h"
#include "guide/search/feature_search_model.h"

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;

// The features guide's search: the bar with its home and clear buttons, and the results panel
// (loading, header, clusters of result rows with engine badges, or nothing found). The panel
// keeps no state; the shell builds it again from each response.
class FeatureGuideSearchBar : public QWidget {
  Q_OBJECT
 public:
  // Longer than any phrase worth searching for; a paste beyond it is cut here, before the
  // search or the page sees it.
  static constexpr int kMaxQueryLength = 200;
  explicit FeatureGuideSearchBar(QWidget* parent = nullptr);
  QLineEdit* field() const { return m_field; }
  QAbstractButton* homeButton() const { return m_home; }
  QAbstractButton* clearButton() const { return m_clear; }

 signals:
  void goHome();

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void followPalette();

  QLineEdit* m_field = nullptr;
  QAbstractButton* m_home = nullptr;
  QAbstractButton* m_clear = nullptr;
};

namespace FeatureGuideSearchViews {

using SelectEntry = std::function<void(const FeatureSearchEntry&)>;
using ShowDiagram = std::function<void(GuideWindowID, const std::optional<FeatureGuideFocus>&)>;

struct HeaderLook {
  QString symbol;
  QString title;
  FeatureAccent accent;
};
HeaderLook headerLook(FeatureSearchResponseHeader header);

struct Badge {
  QString label;
  bool notAvailableOn = false;  // drawn in the secondary colour on a primary-tinted capsule
  FeatureAccent accent = FeatureAccent::gray;
};
QString engineLabel(FeatureSearchEngineScope scope);
// The badges of a result row, in order; empty: no badge row.
QList<Badge> engineBadges(FeatureSearchEngineScope scope, const QList<FeatureSearchEngineScope>& notAvailableOn);

// The text under "Query not found".
QString noResultsText(const QString& query);

// What a click on a row without an inline action does: an article selects the entry; a diagram
// or related guide opens its guide at the entry's anchor (else the guide's first anchor), with the
// entry's title as the source; a result without a guide id does nothing.
void activateResult(const FeatureSearchEntry& entry, const SelectEntry& onSelectEntry, const ShowDiagram& onShowDiagram);

// The results panel for a response; none: the loading state.
QWidget* resultsPanel(const std::optional<FeatureSearchResponse>& response, const SelectEntry& onSelectEntry,
                      const ShowDiagram& onShowDiagram);
QWidget* resultRow(const FeatureSearchEntry& entry, const SelectEntry& onSelectEntry, const ShowDiagram& onShowDiagram);

}  // namespace FeatureGuideSearchViews
