#include "ui/controls/views/toggle_row.h"

#include "platform/foundation/alert_presenter.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/glassy_toggle_style.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

SettingsSymbol* makeSettingsRowSymbol(const QString& icon, QWidget* parent) {
  return new SettingsSymbol(icon, 20, [](const QWidget* self) {
    const ThemeContext ctx = ThemeEnvironment::context(self);
    double size = 13;
    switch (ctx.d.effects.settingsIconMode) {
      case QuilloraSettingsIconMode::essential: size = 14; break;
      case QuilloraSettingsIconMode::performance: size = 15; break;
      case QuilloraSettingsIconMode::decorated: size = self ? QFontInfo(self->font()).pixelSize() : 13; break;
    }
    return SettingsSymbol::Look{size, ThemeSystemColors::secondary(ctx.scheme)};
  }, parent);
}

SettingsSymbolRowBase::SettingsSymbolRowBase(const QString& icon, const QString& title, const QString& secondary,
                                             QWidget* parent)
    : QWidget(parent) {
  m_row = new QHBoxLayout(this);
  m_row->setContentsMargins(0, 0, 0, 0);
  m_row->setSpacing(12);
  m_symbol = makeSettingsRowSymbol(icon, this);
  m_row->addWidget(m_symbol, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  m_title = new SettingsText(title, SettingsTextStyle::body, QFont::Medium, SettingsText::Tone::primary, this);
  m_secondary = new SettingsText(secondary, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary, this);
  column->addWidget(m_title);
  column->addWidget(m_secondary);
  m_row->addLayout(column, 1);
}

ToggleRow::ToggleRow(const QString& title, const QString& subtitle, const QString& icon, BoolBinding isOn,
                     QWidget* parent)
    : SettingsSymbolRowBase(icon, title, subtitle, parent), m_isOn(std::move(isOn)) {
  setObjectName(QStringLiteral("toggleRow"));
  // The second line keeps its height-for-width policy: a fixed height would be the one its
  // preferred width needs and cut the lines a narrower row wraps into.
  m_switch = GlassyToggleStyle{}(this);
  m_switch->setAccessibleName(title);
  rowLayout()->addWidget(m_switch, 0, Qt::AlignVCenter);
  reload();
  connect(m_switch, &QAbstractButton::clicked, this, [this](bool checked) { m_isOn.assign(checked); });
}

void ToggleRow::reload() {
  // The rows listen to clicks only, so showing the value again writes nothing back.
  m_switch->setChecked(m_isOn.value());
}

QuitProtectionToggleRow::QuitProtectionToggleRow(const QString& title, const QString& subtitle, const QString& icon,
                                                 BoolBinding isOn, const QString& warningMessage, bool isDisabled,
                                                 QWidget* parent)
    : SettingsSymbolRowBase(icon, title, subtitle, parent), m_isOn(std::move(isOn)), m_warningMessage(warningMessage) {
  setObjectName(QStringLiteral("quitProtectionToggleRow"));
  m_switch = GlassyToggleStyle{}(this);
  m_switch->setAccessibleName(title);
  rowLayout()->addWidget(m_switch, 0, Qt::AlignVCenter);
  setDisabled(isDisabled);
  reload();
  connect(m_switch, &QAbstractButton::clicked, this, [this](bool checked) {
    if (checked) {
      m_isOn.assign(true);
      return;
    }
    // The switch stays on until the user confirms.
    reload();
    requestOff();
  });
}

void QuitProtectionToggleRow::setDisabled(bool disabled) { m_switch->setEnabled(!disabled); }

void QuitProtectionToggleRow::reload() {
  // The rows listen to clicks only, so showing the value again writes nothing back.
  m_switch->setChecked(m_isOn.value());
}

void QuitProtectionToggleRow::requestOff() {
  if (m_showWarning) return;
  m_showWarning = true;
  AlertRequest request;
  request.title = QStringLiteral("Disable Quit Protection?");
  request.message = m_warningMessage;
  request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Disable")};
  request.defaultButton = 0;
  request.cancelButton = 0;
  request.destructiveButton = 1;
  QPointer<QuitProtectionToggleRow> self(this);
  AlertPresenter::current().present(request, [self](int button) {
    if (!self) return;
    self->m_showWarning = false;
    if (button == 1) self->m_isOn.assign(false);
    self->reload();
  });
}

FeatureRow::FeatureRow(const QString& icon, const QString& title, const QString& description, QWidget* parent)
    : SettingsSymbolRowBase(icon, title, description, parent) {
  setObjectName(QStringLiteral("featureRow"));
  rowLayout()->addStretch(0);
}

SettingsPickerRow::SettingsPickerRow(const QString& icon, const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("settingsPickerRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  m_symbol = new SettingsSymbol(icon, 20, [](const QWidget* self) {
    return SettingsSymbol::Look{15, ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(self))};
  }, this);
  row->addWidget(m_symbol, 0, Qt::AlignVCenter);
  m_column = new QWidget(this);
  m_column->setAccessibleName(title);
  auto* column = new QVBoxLayout(m_column);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  if (content) column->addWidget(content);
  row->addWidget(m_column, 1);
}
