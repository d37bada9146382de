#include "settings_window/tabs/exclusions/views/exclusion_row_view.h"

#include "ui/controls/views/settings_text.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/glassy_toggle_style.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QHBoxLayout* exclusionRowLayout(QWidget* row) {
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(16, 12, 16, 12);
  line->setSpacing(16);
  return line;
}

SettingsText* exclusionRowName(const QString& name, QWidget* row) {
  auto* text = new SettingsText(name, SettingsTextStyle::body, QFont::Normal, SettingsText::Tone::primary, row);
  text->setWordWrap(false);
  text->setObjectName(QStringLiteral("exclusionRowName"));
  text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return text;
}

// The trash symbol of a removal row, in the colour its state gives.
class ExclusionTrashButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;
  QColor glyphColour;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF glyph(QPointF((width() - 14) / 2.0, (height() - 14) / 2.0), QSizeF(14, 14));
    if (!ThemeSymbol::paint(p, glyph, QStringLiteral("trash"), 12, glyphColour)) {
      p.setPen(QPen(glyphColour, 1.6));
      p.drawLine(glyph.topLeft() + QPointF(1, 2), glyph.topRight() + QPointF(-1, 2));
      p.drawRect(glyph.adjusted(3, 4, -3, 0));
    }
  }
};

}  // namespace

ExclusionRowView::ExclusionRowView(const AppInfo& appInfo, bool isExcluded, std::function<void(bool)> setExcluded,
                                   QWidget* parent)
    : QWidget(parent), m_appInfo(appInfo) {
  setObjectName(QStringLiteral("ExclusionRowView"));
  setProperty("bundleID", appInfo.bundleID);
  auto* line = exclusionRowLayout(this);
  m_icon = new ExclusionAppIcon(appInfo.icon, this);
  line->addWidget(m_icon, 0, Qt::AlignVCenter);
  m_name = exclusionRowName(appInfo.name, this);
  line->addWidget(m_name, 1, Qt::AlignVCenter);
  auto* exclude = new SettingsText(tr("Exclude"), SettingsTextStyle::subheadline, QFont::Normal,
                                   SettingsText::Tone::secondary, this);
  exclude->setWordWrap(false);
  line->addWidget(exclude, 0, Qt::AlignVCenter);
  line->addSpacing(8 - 16);
  m_switch = OrangeSwitchToggleStyle()(this);
  m_switch->setObjectName(QStringLiteral("exclusionRowSwitch"));
  m_switch->setCheckable(true);
  m_switch->setChecked(isExcluded);
  m_switch->setAccessibleName(tr("Exclude %1").arg(appInfo.name));
  line->addWidget(m_switch, 0, Qt::AlignVCenter);
  updateHelp();
  connect(m_switch, &QAbstractButton::toggled, this, [this, setExcluded](bool on) {
    updateHelp();
    if (setExcluded) setExcluded(on);
  });
}

QString ExclusionRowView::nameText() const { return m_name->text(); }

void ExclusionRowView::setExcludedShown(bool isExcluded) {
  if (m_switch->isChecked() == isExcluded) return;
  const QSignalBlocker quiet(m_switch);
  m_switch->setChecked(isExcluded);
  updateHelp();
}

void ExclusionRowView::updateHelp() {
  m_switch->setToolTip(m_switch->isChecked() ? tr("Excluded from recording") : tr("Included in recording"));
}

RemoveApplicationRowView::RemoveApplicationRowView(const AppInfo& appInfo, bool isRecordingActive,
                                                   std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), m_appInfo(appInfo) {
  setObjectName(QStringLiteral("RemoveApplicationRowView"));
  setProperty("bundleID", appInfo.bundleID);
  auto* line = exclusionRowLayout(this);
  m_icon = new ExclusionAppIcon(appInfo.icon, this);
  line->addWidget(m_icon, 0, Qt::AlignVCenter);
  m_name = exclusionRowName(appInfo.name, this);
  line->addWidget(m_name, 1, Qt::AlignVCenter);
  auto* trash = new ExclusionTrashButton(this);
  trash->glyphColour = isRecordingActive ? QColor(Qt::gray) : ExclusionListParts::adjustedRed();
  trash->setFixedSize(32, 24);
  m_remove = trash;
  m_remove->setObjectName(QStringLiteral("removeApplicationButton"));
  m_remove->setAccessibleName(tr("Remove %1").arg(appInfo.name));
  m_remove->setEnabled(!isRecordingActive);
  m_remove->setToolTip(isRecordingActive ? tr("Cannot remove while recording") : tr("Remove from exclusion list"));
  if (isRecordingActive) {
    auto* faded = new QGraphicsOpacityEffect(m_remove);
    faded->setOpacity(0.5);
    m_remove->setGraphicsEffect(faded);
  }
  line->addWidget(m_remove, 0, Qt::AlignVCenter);
  connect(m_remove, &QPushButton::clicked, this, [onRemove] {
    if (onRemove) onRemove();
  });
}

QString RemoveApplicationRowView::nameText() const { return m_name->text(); }

QWidget* makeRemovalListContent(const QList<AppInfo>& apps, bool isRecordingActive,
                                const std::function<void(const AppInfo&)>& onRemove, QWidget* parent) {
  if (apps.isEmpty())
    return ExclusionListParts::emptyState(QObject::tr("No applications in exclusion list"),
                                          QObject::tr("Add applications using the plus (+) button"), parent);
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QList<QWidget*> rowViews;
  for (const AppInfo& app : apps) rowViews << new RemoveApplicationRowView(app, isRecordingActive, [onRemove, app] { onRemove(app); });
  auto* holder = new QWidget(scroll);
  auto* holderColumn = new QVBoxLayout(holder);
  holderColumn->setContentsMargins(0, 0, 0, 0);
  // Every row key asks to remove the row, as its trash button does.
  holderColumn->addWidget(ExclusionListParts::listSurface(rowViews, holder, [rowViews](int row, KeyboardRows::Action action) {
    QPushButton* remove = static_cast<RemoveApplicationRowView*>(rowViews.at(row))->removeButton();
    if (action == KeyboardRows::Action::menu || !remove->isEnabled()) return false;
    remove->click();
    return true;
  }));
  holderColumn->addStretch(1);
  scroll->setWidget(holder);
  return scroll;
}
