#pragma once

#include "settings_window/support_cards/support_card_frame.h"

class GlassyButton;
class SelectableOptionButton;
class SettingsText;
class SupportResourceRow;

// The version shown on the application card: the project version of this build.
QString appShortVersionString();

// The application with its version, and the doors to the privacy notes and the feature guide.
class SupportApplicationCard : public SupportCardFrame {
  Q_OBJECT
 public:
  explicit SupportApplicationCard(const SupportCardsEnvironment& environment, QWidget* parent = nullptr);
  SettingsText* versionText() const { return m_version; }
  GlassyButton* privacyButton() const { return m_privacy; }
  GlassyButton* featuresButton() const { return m_features; }

 private:
  SettingsText* m_version = nullptr;
  GlassyButton* m_privacy = nullptr;
  GlassyButton* m_features = nullptr;
};

// Opens (or brings forward) the one diagnostics window.
class SupportDiagnosticsCard : public SupportCardFrame {
  Q_OBJECT
 public:
  explicit SupportDiagnosticsCard(const SupportCardsEnvironment& environment, QWidget* parent = nullptr);
  SelectableOptionButton* openButton() const { return m_open; }

 private:
  SelectableOptionButton* m_open = nullptr;
};

// Every preference back to its fresh-install value after a confirmation; refused while a
// recording runs, the screen engine is busy or the CameraCore window is open.
class SupportFactoryDefaultsCard : public SupportCardFrame {
  Q_OBJECT
 public:
  static const QString kBlockedHint;  // "Stop recording and close the CameraCore window before resetting."

  explicit SupportFactoryDefaultsCard(const SupportCardsEnvironment& environment, QWidget* parent = nullptr);
  SelectableOptionButton* resetButton() const { return m_reset; }
  SettingsText* signOutWarning() const { return m_signOutWarning; }
  SettingsText* blockedCaption() const { return m_blocked; }
  bool isConfirmationShown() const { return m_confirmationShown; }

 private:
  void refresh();
  void confirmReset();

  SettingsText* m_signOutWarning = nullptr;
  SelectableOptionButton* m_reset = nullptr;
  SettingsText* m_blocked = nullptr;
  bool m_confirmationShown = false;
};

// The privacy policy and the terms of service, opened in the default browser.
class SupportLegalCard : public SupportCardFrame {
  Q_OBJECT
 public:
  explicit SupportLegalCard(const SupportCardsEnvironment& environment, QWidget* parent = nullptr);
  SupportResourceRow* privacyRow() const { return m_privacy; }
  SupportResourceRow* termsRow() const { return m_terms; }

 private:
  SupportResourceRow* m_privacy = nullptr;
  SupportResourceRow* m_terms = nullptr;
};
