#include "settings_window/menu_page/views/settings_menu_appearance_picker_content.h"

#include "hotkeys/hotkey_manager.h"
#include "settings/store/settings_menu_presentation.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/settings_window_menu_rows.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/option_group_keys.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The preview's box: a faint rounded card (radius 10) of the primary colour at 0.06.
class MenuPreviewBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = ThemeSystemColors::primary(ThemeEnvironment::colorScheme(this));
    fill.setAlphaF(0.06f);
    ThemePaint::fill(p, ThemePaint::roundedRect(QRectF(rect()), 10), fill);
  }
};

QWidget* menuPreviewRow(const QString& symbol, const QString& title, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(title);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  line->addWidget(new SettingsSymbol(symbol, 16, [](const QWidget* self) {
    return SettingsSymbol::Look{10, ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(self))};
  }, row));
  line->addWidget(new SettingsText(title, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::primary, row), 1);
  return row;
}

constexpr SettingsMenuPresentation kMenuPresentations[] = {
    SettingsMenuPresentation::fullSettingsOnly, SettingsMenuPresentation::settingsSectionsOnly,
    SettingsMenuPresentation::both, SettingsMenuPresentation::none};

}  // namespace

SettingsMenuAppearancePickerContent::SettingsMenuAppearancePickerContent(Selection selection,
                                                                         const QColor& pickerAccent,
                                                                         bool showsIntroParagraph,
                                                                         HotkeyManager& hotkeyManager, QWidget* parent)
    : QWidget(parent), m_selection(std::move(selection)), m_hotkeys(hotkeyManager) {
  setObjectName(QStringLiteral("settingsMenuAppearancePickerContent"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(20);
  if (showsIntroParagraph) {
    m_intro = new SettingsText(QString(), SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary, this);
    stack->addWidget(m_intro);
  }
  auto* options = new QHBoxLayout;
  options->setSpacing(10);
  for (SettingsMenuPresentation presentation : kMenuPresentations) {
    auto* button = makeSettingsWindowMenuChoiceButton(SettingsMenuPresentationRules::optionTitle(presentation),
                                                      pickerAccent, this);
    connect(button, &QAbstractButton::clicked, this, [this, presentation] {
      if (m_selection.set) m_selection.set(presentation);
      reload();
    });
    options->addWidget(button, 1);
    m_buttons << button;
  }
  OptionGroupKeys::formGroup(m_buttons);
  stack->addLayout(options);

  m_preview = new QWidget(this);
  m_preview->setObjectName(QStringLiteral("settingsMenuPreview"));
  auto* previewStack = new QVBoxLayout(m_preview);
  previewStack->setContentsMargins(0, 0, 0, 0);
  previewStack->setSpacing(0);
  auto* header = new SettingsText(QStringLiteral("System tray menu preview").toUpper(), SettingsTextStyle::caption,
                                  QFont::DemiBold, SettingsText::Tone::secondary, m_preview);
  previewStack->addWidget(header);
  previewStack->addSpacing(8);
  auto* box = new MenuPreviewBox(m_preview);
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(12, 12, 12, 12);
  rows->setSpacing(6);
  m_settingsRow = menuPreviewRow(QStringLiteral("gearshape"), QStringLiteral("Settings"), box);
  m_sectionsRow = menuPreviewRow(QStringLiteral("macwindow.on.rectangle"), QStringLiteral("Settings Sections\u2026"), box);
  m_neither = new SettingsText(QString(), SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary, box);
  rows->addWidget(m_settingsRow);
  rows->addWidget(m_sectionsRow);
  rows->addWidget(m_neither);
  previewStack->addWidget(box);
  stack->addWidget(m_preview);

  connect(&m_hotkeys, &HotkeyManager::hotkeysChanged, this, &SettingsMenuAppearancePickerContent::reload);
  reload();
}

QString SettingsMenuAppearancePickerContent::settingsShortcut() const {
  return SettingsMenuPresentationRules::shortcutOrNotAssigned(m_hotkeys.shortcutDisplayString(QStringLiteral("show_settings")));
}

QString SettingsMenuAppearancePickerContent::launcherShortcut() const {
  return SettingsMenuPresentationRules::shortcutOrNotAssigned(
      m_hotkeys.shortcutDisplayString(QStringLiteral("show_settings_popout_launcher")));
}

SelectableOptionButton* SettingsMenuAppearancePickerContent::optionButton(SettingsMenuPresentation presentation) const {
  return m_buttons.value(int(presentation));
}

QStringList SettingsMenuAppearancePickerContent::previewRowTitles() const {
  QStringList titles;
  if (!m_settingsRow->isHidden()) titles << QStringLiteral("Settings");
  if (!m_sectionsRow->isHidden()) titles << QStringLiteral("Settings Sections");
  return titles;
}

void SettingsMenuAppearancePickerContent::reload() {
  const SettingsMenuPresentation current =
      m_selection.get ? m_selection.get() : SettingsMenuPresentation::fullSettingsOnly;
  const QString s = settingsShortcut(), l = launcherShortcut();
  if (m_intro)
    m_intro->setText(QStringLiteral("Choose which Settings and Settings Sections\u2026 rows appear in the system tray "
                                    "menu. Neither hides both rows; ") +
                     s + QStringLiteral(" and ") + l + QStringLiteral(" still work."));
  for (SettingsMenuPresentation presentation : kMenuPresentations) {
    SelectableOptionButton* button = optionButton(presentation);
    button->setSelected(presentation == current);
    button->setAccessibleName(SettingsMenuPresentationRules::description(presentation, s, l));
  }
  m_settingsRow->setVisible(SettingsMenuPresentationRules::showsSettingsRow(current));
  m_sectionsRow->setVisible(SettingsMenuPresentationRules::showsSectionsRow(current));
  m_neither->setVisible(current == SettingsMenuPresentation::none);
  m_neither->setText(QStringLiteral("Neither row appears. ") + s + QStringLiteral(" and ") + l +
                     QStringLiteral(" still work."));
  m_preview->setAccessibleName((QStringList{QStringLiteral("System tray menu preview")} + previewRowTitles())
                                   .join(QStringLiteral(", ")));
}
