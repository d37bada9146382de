#include "capture_targets/views/window_manager_selection_side_panel.h"

#include "capture_targets/views/window_picker_look.h"
#include "capture_targets/window_manager_overlay_model.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/option_group_keys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool sidePanelRecordsMicrophone(const QWidget* widget) {
  AppSettings* settings = ThemeEnvironment::settings(widget);
  return (settings ? *settings : AppSettings::shared()).recordMicrophone();
}

QLabel* sidePanelLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

// A rounded tinted box behind its children (the limit notice, the rows).
class SidePanelTintedBox final : public QWidget {
 public:
  SidePanelTintedBox(QColor fill, QColor stroke, QWidget* parent) : QWidget(parent), m_fill(fill), m_stroke(stroke) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, m_fill);
    if (m_stroke.alpha() > 0) p.strokePath(path, QPen(m_stroke, 1));
  }

 private:
  QColor m_fill, m_stroke;
};

// The number badge of a row and the warning symbol of the notice.
class SidePanelBadge final : public QWidget {
 public:
  SidePanelBadge(int number, QColor tint, QWidget* parent) : QWidget(parent), m_number(number), m_tint(tint) {
    setFixedSize(22, 22);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_number == 0) {
      WindowPickerLook::paintWarningSymbol(p, QRectF(3, 3, 16, 16), m_tint);
      return;
    }
    p.setBrush(WindowPickerLook::withAlpha(m_tint, 0.15));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(rect()));
    QFont font = this->font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(m_tint);
    p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
  }

 private:
  int m_number;
  QColor m_tint;
};

class SidePanelIcon final : public QWidget {
 public:
  SidePanelIcon(QIcon icon, QColor outline, QWidget* parent) : QWidget(parent), m_icon(std::move(icon)), m_outline(outline) {
    setFixedSize(20, 20);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setClipPath(path);
    m_icon.paint(&p, rect());
    p.setClipping(false);
    p.strokePath(path, QPen(m_outline, 1));
  }

 private:
  QIcon m_icon;
  QColor m_outline;
};

QToolButton* sidePanelToolButton(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setAutoRaise(true);
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

WindowManagerSelectionSidePanel::WindowManagerSelectionSidePanel(WindowManagerOverlayModel& model, QWidget* parent)
    : QWidget(parent), m_model(&model) {
  setObjectName(QStringLiteral("WindowManagerSelectionSidePanel"));
  setFixedWidth(kWidth);
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(1, 0, 0, 0);
  m_layout->setSpacing(0);
  connect(&model, &WindowManagerOverlayModel::changed, this, &WindowManagerSelectionSidePanel::rebuildIfNeeded);
  rebuild();
}

QString WindowManagerSelectionSidePanel::signature() const {
  if (!m_model) return {};
  QStringList parts;
  for (quint32 id : m_model->selectedWindowIDs()) parts << QString::number(id) + QLatin1Char('=') + m_model->displayTitle(id);
  parts << QString::number(m_model->micSelectionIndex()) << QString::number(sidePanelRecordsMicrophone(this));
  return parts.join(QLatin1Char('|'));
}

void WindowManagerSelectionSidePanel::rebuildIfNeeded() {
  if (signature() != m_signature) rebuild();
}

bool WindowManagerSelectionSidePanel::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) rebuild();
  return QWidget::event(event);
}

void WindowManagerSelectionSidePanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), WindowPickerLook::windowBackground(this));
  p.fillRect(QRect(0, 0, 1, height()), WindowPickerLook::withAlpha(WindowPickerLook::secondaryText(this), 0.25));
}

void WindowManagerSelectionSidePanel::rebuild() {
  m_signature = signature();
  if (m_content) m_content->deleteLater();
  m_content = new QWidget(this);
  m_layout->addWidget(m_content);
  if (!m_model) return;
  WindowManagerOverlayModel& model = *m_model;
  auto* column = new QVBoxLayout(m_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QColor primary = WindowPickerLook::primaryText(this);
  const QColor secondary = WindowPickerLook::secondaryText(this);
  const QColor tint = WindowPickerLook::selectionAccent(this);
  const QList<quint32> selected = model.selectedWindowIDs();
  const int n = int(selected.size());
  const int maximum = model.session().maximum();

  auto* header = new QHBoxLayout;
  header->setContentsMargins(12, 12, 12, 12);
  header->setSpacing(8);
  header->addWidget(sidePanelLabel(tr("Selected"), 15, QFont::DemiBold, primary, m_content));
  header->addStretch(1);
  auto* count = sidePanelLabel(QStringLiteral("%1 / %2").arg(n).arg(maximum), 12, QFont::Normal, secondary, m_content);
  count->setObjectName(QStringLiteral("sidePanelCount"));
  count->setAccessibleName(tr("Selected %1 of %2 windows").arg(n).arg(maximum));
  header->addWidget(count);
  column->addLayout(header);

  if (model.session().isMultiSelectLayout() && n >= maximum) {
    const QColor warning = WindowPickerLook::warningTint(this);
    auto* box = new SidePanelTintedBox(WindowPickerLook::withAlpha(warning, 0.12), Qt::transparent, m_content);
    box->setObjectName(QStringLiteral("sidePanelLimitNotice"));
    box->setAccessibleName(tr("Selection limit reached. Maximum of %1 windows selected.").arg(maximum));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(new SidePanelBadge(0, warning, box), 0, Qt::AlignTop);
    auto* text = sidePanelLabel(tr("Maximum of %1 windows selected.").arg(maximum), 11, QFont::Normal, primary, box);
    text->setObjectName(QStringLiteral("sidePanelLimitText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto* wrap = new QHBoxLayout;
    wrap->setContentsMargins(12, 0, 12, 8);
    wrap->addWidget(box);
    column->addLayout(wrap);
  }

  if (n == 0) {
    auto* empty = sidePanelLabel(tr("Selected windows appear here"), 12, QFont::Normal, secondary, m_content);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setContentsMargins(16, 24, 16, 24);
    empty->setAccessibleName(tr("No windows selected. Selected windows appear here."));
    column->addWidget(empty, 1);
  } else {
    auto* scroll = new QScrollArea(m_content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(10, 0, 10, 10);
    rows->setSpacing(6);
    for (int i = 0; i < n; ++i) {
      const quint32 id = selected.at(i);
      const CapturableWindowItem* item = nullptr;
      for (const auto* source : {&model.windows(), &model.ownAppWindows()}) {
        for (const CapturableWindowItem& candidate : *source)
          if (candidate.id == id) {
            item = &candidate;
            break;
          }
        if (item) break;
      }
      auto* box = new SidePanelTintedBox(WindowPickerLook::withAlpha(tint, 0.1), WindowPickerLook::withAlpha(tint, 0.35), list);
      box->setObjectName(QStringLiteral("sidePanelRow"));
      box->setAccessibleName(model.displayTitle(id));
      box->setAccessibleDescription(tr("Selection %1 of %2").arg(i + 1).arg(n));
      auto* row = new QHBoxLayout(box);
      row->setContentsMargins(8, 8, 8, 8);
      row->setSpacing(8);
      row->addWidget(new SidePanelBadge(i + 1, tint, box));
      if (item && !item->appIcon.isNull()) row->addWidget(new SidePanelIcon(item->appIcon, WindowPickerLook::withAlpha(primary, 0.12), box));
      auto* names = new QVBoxLayout;
      names->setSpacing(2);
      const QString first = item ? item->appDisplayName : model.displayTitle(id);
      auto* name = sidePanelLabel(first, 12, QFont::Medium, primary, box);
      name->setWordWrap(!item);
      names->addWidget(name);
      if (item && !item->windowDisplayTitle.isEmpty()) {
        auto* title = sidePanelLabel(item->windowDisplayTitle, 11, QFont::Normal, secondary, box);
        title->setWordWrap(true);
        title->setMaximumHeight(2 * title->fontMetrics().lineSpacing());
        names->addWidget(title);
      }
      row->addLayout(names, 1);
      auto* moves = new QVBoxLayout;
      moves->setSpacing(0);
      auto* up = sidePanelToolButton(QStringLiteral("▲"), tr("Move up"), box);
      auto* down = sidePanelToolButton(QStringLiteral("▼"), tr("Move down"), box);
      up->setFixedSize(22, 18);
      down->setFixedSize(22, 18);
      up->setEnabled(i > 0);
      down->setEnabled(i < n - 1);
      QPointer<WindowManagerOverlayModel> weak(&model);
      connect(up, &QToolButton::clicked, this, [weak, i] { if (weak) weak->moveSelection(i, i - 1); });
      connect(down, &QToolButton::clicked, this, [weak, i] { if (weak) weak->moveSelection(i, i + 1); });
      moves->addWidget(up);
      moves->addWidget(down);
      row->addLayout(moves);
      auto* remove = sidePanelToolButton(QStringLiteral("✕"), tr("Remove from selection"), box);
      remove->setFixedSize(22, 22);
      connect(remove, &QToolButton::clicked, this, [weak, id] { if (weak) weak->toggleSelection(id); });
      row->addWidget(remove);
      rows->addWidget(box);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
  }

  if (model.session().kind == WindowManagerOverlaySession::Kind::multiRecording && sidePanelRecordsMicrophone(this) && n > 0) {
    auto* divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(12, 0, 12, 0);
    dividerRow->addWidget(divider);
    column->addLayout(dividerRow);
    auto* section = new QVBoxLayout;
    section->setContentsMargins(12, 12, 12, 12);
    section->setSpacing(6);
    section->addWidget(sidePanelLabel(tr("Microphone in file for window:"), 12, QFont::Normal, primary, m_content));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    auto* group = new QWidget(m_content);
    group->setObjectName(QStringLiteral("microphoneSlot"));
    group->setAccessibleName(tr("Microphone slot"));
    group->setLayout(segments);
    QPointer<WindowManagerOverlayModel> weak(&model);
    QList<SelectableOptionButton*> micSlots;
    for (int slot = 1; slot <= qMax(1, n); ++slot) {
      auto* option = new SelectableOptionButton(QString::number(slot), group);
      option->setObjectName(QStringLiteral("microphoneSlot%1").arg(slot));
      option->setCompact(true);
      option->setSelected(model.micSelectionIndex() == slot);
      connect(option, &SelectableOptionButton::clicked, this, [weak, slot] { if (weak) weak->setMicSelectionIndex(slot); });
      segments->addWidget(option);
      micSlots << option;
    }
    OptionGroupKeys::formGroup(micSlots);
    section->addWidget(group);
    column->addLayout(section);
  }
}

QString WindowManagerSelectionSidePanel::countText() const {
  auto* label = m_content ? m_content->findChild<QLabel*>(QStringLiteral("sidePanelCount")) : nullptr;
  return label ? label->text() : QString();
}

QString WindowManagerSelectionSidePanel::limitNoticeText() const {
  auto* label = m_content ? m_content->findChild<QLabel*>(QStringLiteral("sidePanelLimitText")) : nullptr;
  return label ? label->text() : QString();
}

int WindowManagerSelectionSidePanel::microphoneSlotCount() const {
  if (!m_content) return 0;
  auto* group = m_content->findChild<QWidget*>(QStringLiteral("microphoneSlot"));
  return group ? int(group->findChildren<SelectableOptionButton*>().size()) : 0;
}
