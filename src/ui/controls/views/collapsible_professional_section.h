#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class NotificationCenter;
class NotificationObserverSet;
class ProfessionalSectionChrome;
class QVBoxLayout;
class SettingsSymbol;
class SettingsText;
class UserDefaults;

// The header badge of a collapsible section, drawn by the theme's settings-icon mode and chrome:
// a plain secondary symbol (essential), a coloured symbol (performance), a solid square badge
// with a white symbol (folio, terrace) or a soft gradient circle.
class CollapsibleSectionHeaderSymbol : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { plain, coloured, folioSquare, terraceSquare, gradientCircle };
  CollapsibleSectionHeaderSymbol(const QString& icon, const QColor& color, QWidget* parent = nullptr);
  Kind kind() const;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_icon;
  QColor m_color;
};

// A settings section whose header (symbol, title, chevron on a themed card) shows or hides its
// content. A tap flips it (the content fading in or out over 0.2 s) and stores the new state as a
// Bool under the storage key. On every "AppSettingsChanged" the section reads the state stored
// for its identifier under "NotificationsTab.section.<id>.expanded" (false when none) and takes
// it, unanimated, when it differs; a new section starts from that same value. Callers that want
// taps and refreshes to agree pass that key as the storage key. The content is built only while
// the section is expanded and discarded when it collapses.
class CollapsibleProfessionalSection : public QWidget {
  Q_OBJECT
 public:
  using ContentBuilder = std::function<QWidget*()>;
  static constexpr int kFadeMs = 200;

  CollapsibleProfessionalSection(const QString& sectionID, const QString& storageKey, const QString& title,
                                 const QString& icon, const QColor& color, ContentBuilder content,
                                 UserDefaults& defaults, NotificationCenter& center, QWidget* parent = nullptr);
  // Over the standard defaults and the default centre.
  CollapsibleProfessionalSection(const QString& sectionID, const QString& storageKey, const QString& title,
                                 const QString& icon, const QColor& color, ContentBuilder content,
                                 QWidget* parent = nullptr);
  ~CollapsibleProfessionalSection() override;

  QString sectionID() const { return m_sectionID; }
  bool isExpanded() const { return m_expanded; }
  QAbstractButton* headerButton() const { return m_header; }
  SettingsSymbol* chevron() const { return m_chevron; }
  // The content while expanded (also while it fades out), else none.
  QWidget* content() const { return m_content; }

 signals:
  void expandedChanged(bool expanded);

 private:
  void tap();
  void refreshFromStore();
  void setExpanded(bool expanded, bool animated);

  QString m_sectionID;
  QString m_storageKey;
  ContentBuilder m_builder;
  UserDefaults& m_defaults;
  std::unique_ptr<NotificationObserverSet> m_observers;
  QAbstractButton* m_header;
  SettingsSymbol* m_chevron;
  QVBoxLayout* m_stack;
  QPointer<QWidget> m_content;
  bool m_expanded = false;
};
