#include "history_windows/capture_history_sheet_parts.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/capture_history_file_trasher.h"
#include "history/capture_history_item.h"
#include "history_windows/capture_history_sheet_subject.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractButton>
#include <QDir>
#include <QEvent>
#include <functional>
#include <algorithm>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace CaptureHistorySheetParts {

namespace {

QFont sizedFont(const QFont& base, double delta, bool bold = false) {
  QFont font = base;
  if (font.pointSizeF() > 0) font.setPointSizeF(std::max(7.0, font.pointSizeF() + delta));
  if (bold) font.setBold(true);
  return font;
}

void setTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

// A sheet is built before its window takes the theme (at its first showing), so a colour read
// once at construction is the desktop's: the label takes its colour again whenever the palette it
// inherits or the theme changes, deepened until it reads on the panel it sits on (4.5:1, 7:1
// under high contrast).
class ReadableTextFollower final : public QObject {
 public:
  ReadableTextFollower(QWidget* label, std::function<QColor(const QWidget*)> colour,
                       QPalette::ColorRole role = QPalette::WindowText)
      : QObject(label), m_label(label), m_colour(std::move(colour)), m_role(role) {
    label->installEventFilter(this);
    follow();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == m_label && (type == QEvent::PaletteChange || type == QEvent::Polish || type == QEvent::ParentChange ||
                               type == ThemedRoot::themeChangeEventType()))
      follow();
    return QObject::eventFilter(watched, event);
  }

 private:
  QColor surface() const {
    for (QWidget* w = m_label->parentWidget(); w; w = w->parentWidget())
      if (auto* panel = qobject_cast<CompactInfoPanel*>(w)) return panel->surface();
    const bool dark = ThemeEnvironment::colorScheme(m_label) == ColorScheme::dark;
    return ThemePaint::composited(m_label->palette().color(QPalette::Window), dark ? Qt::black : Qt::white);
  }

  void follow() {
    if (m_following) return;
    m_following = true;
    // Glyphs this small are anti-aliased through their stems, so their cores fall short of the
    // colour they are drawn in: it is asked to read a step beyond what the reader must see.
    const double ratio =
        (ThemeEnvironment::context(m_label).profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 4.5) + 1.0;
    const QColor under = surface();
    QColor wanted = ThemePaint::composited(m_colour(m_label), under);
    if (ThemePaint::contrastRatio(wanted, under) < ratio) wanted = ThemePaint::readableText(wanted, under, ratio);
    QPalette palette = m_label->palette();
    bool changed = false;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      if (palette.color(group, m_role) == wanted) continue;
      palette.setColor(group, m_role, wanted);
      changed = true;
    }
    if (changed) m_label->setPalette(palette);
    m_following = false;
  }

  QWidget* m_label;
  std::function<QColor(const QWidget*)> m_colour;
  QPalette::ColorRole m_role;
  bool m_following = false;
};

// The theme's secondary text: the palette's placeholder colour, which the root sets for it.
void useSecondaryText(QLabel* label) {
  new ReadableTextFollower(label, [](const QWidget* l) { return l->palette().color(QPalette::PlaceholderText); });
}

}  // namespace

QColor recordingTint() { return colorblindAdjustedColor(SystemColors::red()); }
QColor screenshotTint() { return colorblindAdjustedColor(SystemColors::blue()); }

QColor kindTint(const LogManager::LogEvent& event) {
  return event.type == HistoryRecordType::recording ? recordingTint() : screenshotTint();
}

QString kindLabel(const LogManager::LogEvent& event) {
  return event.type == HistoryRecordType::recording ? QStringLiteral("Screen recording") : QStringLiteral("Screenshot");
}

QVBoxLayout* makeSheetColumn(QWidget* sheet, bool growsWithWindow) {
  if (!growsWithWindow) sheet->setMaximumWidth(720);
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(28, 24, 28, 24);
  column->setSpacing(28);
  return column;
}

namespace {

// Follows the viewport of the nearest enclosing scroll area and keeps the sheet that tall.
class ScrollAreaFiller : public QObject {
 public:
  explicit ScrollAreaFiller(QWidget* sheet) : QObject(sheet), m_sheet(sheet) { sheet->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_sheet && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) attach();
    if (watched == m_sheet && event->type() == QEvent::LayoutRequest) fit();
    if (watched == m_viewport && event->type() == QEvent::Resize) fit();
    return false;
  }

 private:
  void attach() {
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = m_sheet->parentWidget(); w && !area; w = w->parentWidget())
      area = qobject_cast<QAbstractScrollArea*>(w);
    QWidget* viewport = area ? area->viewport() : nullptr;
    if (viewport == m_viewport) return;
    if (m_viewport) m_viewport->removeEventFilter(this);
    m_viewport = viewport;
    if (m_viewport) m_viewport->installEventFilter(this);
    fit();
  }
  void fit() {
    if (!m_viewport || !m_sheet->layout()) return;
    const int needed = m_sheet->layout()->minimumSize().height();
    const int height = std::max(m_viewport->height(), needed);
    if (m_sheet->minimumHeight() != height) m_sheet->setMinimumHeight(height);
  }

  QWidget* m_sheet;
  QPointer<QWidget> m_viewport;
};

}  // namespace

void fillEnclosingScrollArea(QWidget* sheet) { new ScrollAreaFiller(sheet); }

void useReadableTint(QLabel* label, const QColor& tint) {
  new ReadableTextFollower(label, [tint](const QWidget*) { return tint; });
}

void useReadableTint(QAbstractButton* button, const QColor& tint) {
  new ReadableTextFollower(button, [tint](const QWidget*) { return tint; }, QPalette::ButtonText);
}

QLabel* captionLabel(const QString& text, bool secondary, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(sizedFont(label->font(), -2));
  if (secondary) useSecondaryText(label);
  return label;
}

QLabel* subheadlineLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(sizedFont(label->font(), -1));
  useSecondaryText(label);
  return label;
}

QLabel* aboutText(const QString& text, QWidget* parent) {
  QLabel* label = subheadlineLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

QLabel* fileNameLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

QLabel* errorLabel(QWidget* parent) {
  QLabel* label = captionLabel({}, false, parent);
  label->setObjectName(QStringLiteral("sheetErrorMessage"));
  label->setWordWrap(true);
  setTextColour(label, colorblindAdjustedColor(SystemColors::red()));
  label->hide();
  return label;
}

void showError(QLabel* label, const std::optional<QString>& text) {
  label->setText(text.value_or(QString()));
  label->setVisible(text.has_value());
}

GlassyButton* makeMainButton(QWidget* sheet, const QString& title, const QString& objectName, const QColor& colour,
                             const std::function<bool()>& allowed, const std::function<void()>& run) {
  auto* button = new GlassyButton(title, sheet);
  button->setObjectName(objectName);
  button->setColor(colour);
  button->setProminent(true);
  button->setCompact(false);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QObject::connect(button, &QAbstractButton::clicked, sheet, run);
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), sheet);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, sheet, [allowed, run] {
      if (allowed()) run();
    });
  }
  return button;
}

std::optional<QString> resolvedFile(const LogManager::LogEvent& event, LogManager& logManager, bool availableOnly) {
  std::optional<QString> path = logManager.resolvedFileURL(event);
  if (path && availableOnly && isPathInTrash(QDir::cleanPath(*path))) return std::nullopt;
  return path;
}

CompactInfoPanel* makeFilePanel(const LogManager::LogEvent& event, LogManager& logManager, int folderLines,
                                QWidget* parent) {
  return makeFilePanel(CaptureHistorySheetSubject::forRecord(event, logManager), folderLines, true, parent);
}

CompactInfoPanel* makeFilePanel(const CaptureHistorySheetSubject& subject, int folderLines, bool showsKind,
                                QWidget* parent) {
  const QColor tint = subject.tint;
  auto* panel = new CompactInfoPanel(QStringLiteral("File"), QStringLiteral("doc"), tint, nullptr, parent);
  if (showsKind) {
    QLabel* kind = captionLabel(subject.kindLabel, false, panel);
    QFont bold = kind->font();
    bold.setBold(true);
    kind->setFont(bold);
    useReadableTint(kind, tint);
    kind->setObjectName(QStringLiteral("fileKindLabel"));
    panel->contentLayout()->addWidget(kind);
  }

  const std::optional<QString> path = subject.file();
  QLabel* name = fileNameLabel(path ? QFileInfo(*path).fileName() : subject.fileName, panel);
  name->setObjectName(QStringLiteral("fileNameLabel"));
  panel->contentLayout()->addWidget(name);

  auto* facts = new QHBoxLayout;
  facts->setSpacing(12);
  facts->addWidget(captionLabel(HistoryFileStore::formattedDate(subject.date), true, panel));
  QLabel* size = captionLabel(formattedFileSize(subject.fileSize), true, panel);
  size->setObjectName(QStringLiteral("fileSizeLabel"));
  facts->addWidget(size);
  facts->addStretch(1);
  panel->contentLayout()->addLayout(facts);

  QLabel* folder = captionLabel(path ? QFileInfo(*path).absolutePath() : subject.saveLocation, true, panel);
  folder->setObjectName(QStringLiteral("fileFolderLabel"));
  folder->setWordWrap(true);
  folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  folder->setMaximumHeight(folder->fontMetrics().lineSpacing() * folderLines + 2);
  panel->contentLayout()->addWidget(folder);
  return panel;
}

void closesOnEscape(QWidget* sheet, GuideWindowID id) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), sheet);
  escape->setContext(Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, sheet, [id] { closeGuideWindow(id); });
}

void closeGuideWindow(GuideWindowID id, const std::function<void()>& then) {
  if (GuideWindowController* controller = GuideWindowController::openControllers().value(id)) {
    if (QWidget* window = controller->window(); window && window->isVisible()) controller->close();
  }
  if (then) then();
}

}  // namespace CaptureHistorySheetParts
