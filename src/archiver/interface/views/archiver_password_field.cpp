#include "archiver/interface/views/archiver_password_field.h"

#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
#include "ui/theme/theme_symbol.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

// The borderless eye button beside the entry.
class ArchiverRevealButton : public QAbstractButton {
 public:
  explicit ArchiverRevealButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(22, 22);
  }
  void setSymbol(const QString& symbol) {
    m_symbol = symbol;
    update();
  }
  QString symbol() const { return m_symbol; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ThemeSymbol::paint(painter, QRectF(rect()), m_symbol, 14, toolsPalette(this).textSecondary);
  }

 private:
  QString m_symbol;
};

ArchiverPasswordField::ArchiverPasswordField(const QString& label, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(new ToolsLabel(label, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, this));
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  m_entry = new QLineEdit(this);
  m_entry->setPlaceholderText(QStringLiteral("Password"));
  m_entry->setAccessibleName(label);
  m_entry->setEchoMode(QLineEdit::Password);
  m_reveal = new ArchiverRevealButton(this);
  m_reveal->setSymbol(QStringLiteral("eye"));
  m_reveal->setAccessibleName(QStringLiteral("Show password"));
  row->addWidget(m_entry, 1);
  row->addWidget(m_reveal);
  column->addLayout(row);
  connect(m_entry, &QLineEdit::textEdited, this, &ArchiverPasswordField::passwordEdited);
  connect(m_entry, &QLineEdit::returnPressed, this, &ArchiverPasswordField::submitted);
  connect(m_reveal, &QAbstractButton::clicked, this, [this] { setRevealed(!m_revealed); });
}

QString ArchiverPasswordField::password() const { return m_entry->text(); }

void ArchiverPasswordField::setPassword(const QString& password) {
  if (m_entry->text() != password) m_entry->setText(password);
}

void ArchiverPasswordField::setRevealed(bool revealed) {
  m_revealed = revealed;
  // The same entry switches its echo: the text and the cursor stay.
  m_entry->setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
  m_reveal->setSymbol(revealed ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
  m_reveal->setAccessibleName(revealed ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
}

QWidget* ArchiverPasswordField::revealButton() const { return m_reveal; }
