#pragma once

#include "web/browser/browser_kinds.h"
#include "web/browser/browser_launch_picker_phase.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class BrowserLaunchPickerPanelPinState;
class LaunchPickerHeader;
class LaunchPickerOptionCard;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPushButton;

// The content of the launch picker panel: the choice between a tabbed and a standalone browser
// window and, for a standalone one, the address to open. It validates nothing: every decision
// goes out through the four handlers, and the coordinator answers by building a new view.
class BrowserLaunchPickerView : public QWidget {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void(BrowserWindowKind)> onSelectKind;
    std::function<void(const QString&)> onSubmitURL;
    std::function<void()> onTogglePin;
    std::function<void()> onCancel;
  };

  // How long each half of a phase change (fade out, then fade in) takes.
  static constexpr int kFadeMs = 220;

  BrowserLaunchPickerView(AppSettings& settings, BrowserProduct product, const BrowserLaunchPickerPhase& phase,
                          const QString& urlFieldText, const std::optional<QString>& validationMessage,
                          BrowserLaunchPickerPanelPinState& pinState, Handlers handlers, QWidget* parent = nullptr);

  // A new phase from the coordinator while the view is shown: faded to like a card press.
  void setPhase(const BrowserLaunchPickerPhase& phase);

  BrowserLaunchPickerPhase displayedPhase() const { return m_displayedPhase; }
  QString localURLText() const { return m_localURLText; }
  bool isPhaseVisible() const { return m_phaseVisible; }
  QString headerTitle() const;
  QString headerSubtitle() const;
  static QString headerTitle(BrowserProduct product, const BrowserLaunchPickerPhase& phase);
  static QString headerSubtitle(const BrowserLaunchPickerPhase& phase);

  // The parts a user (and a test) reaches; null when the displayed phase has none.
  LaunchPickerHeader* header() const { return m_header; }
  LaunchPickerOptionCard* tabbedCard() const { return m_tabbedCard; }
  LaunchPickerOptionCard* standaloneCard() const { return m_standaloneCard; }
  QLineEdit* addressField() const { return m_addressField; }
  QLabel* validationLabel() const { return m_validationLabel; }
  QPushButton* backButton() const { return m_backButton; }
  QPushButton* cancelButton() const { return m_cancelButton; }
  QPushButton* primaryButton() const { return m_primaryButton; }

  // Done or Go, as the default action: nothing in the chooser.
  void submit();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void transition(const BrowserLaunchPickerPhase& target);
  void fadePhaseContent(bool visible);
  void rebuildPhaseContent();
  void rebuildFooter();

  AppSettings& m_settings;
  BrowserProduct m_product;
  QString m_urlFieldText;
  std::optional<QString> m_validationMessage;
  BrowserLaunchPickerPanelPinState& m_pinState;
  Handlers m_handlers;

  QString m_localURLText;
  BrowserLaunchPickerPhase m_displayedPhase;
  bool m_phaseVisible = true;

  QWidget* m_column = nullptr;
  QPointer<QWidget> m_phaseContent;
  QGraphicsOpacityEffect* m_opacity = nullptr;
  QWidget* m_footer = nullptr;
  LaunchPickerHeader* m_header = nullptr;
  LaunchPickerOptionCard* m_tabbedCard = nullptr;
  LaunchPickerOptionCard* m_standaloneCard = nullptr;
  QLineEdit* m_addressField = nullptr;
  QLabel* m_validationLabel = nullptr;
  QPushButton* m_backButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
  QPushButton* m_primaryButton = nullptr;
};
