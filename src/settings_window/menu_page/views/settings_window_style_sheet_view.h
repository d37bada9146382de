#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class AppSettings;
class HotkeyManager;
class QVBoxLayout;
class SelectableOptionButton;
class SettingsMenuAppearancePickerContent;
class SettingsSheetOpenerRow;
class SettingsText;
class SettingsWindowMenuOffOnRow;
class SettingsWindowMenuSectionHeading;
class ThemedSlider;
struct SettingsWindowStyleChoice;

// The "Settings Window & Menu" page: twelve sections, each anchored for the feature guide,
// separated by eleven dividers, deciding how the settings window looks and how settings are
// reached. Every control writes the shared settings at once; the page follows the settings and
// the hot-key table and redraws whatever they change. The content of the guide window
// "settingsWindowStyle", which scrolls it.
class SettingsWindowStyleSheetView : public QWidget {
  Q_OBJECT
 public:
  SettingsWindowStyleSheetView(AppSettings& appSettings, HotkeyManager& hotkeyManager, QWidget* parent = nullptr);
  ~SettingsWindowStyleSheetView() override;

  // What the guide window's page is made over: the shared settings and hot keys unless set.
  struct Environment {
    AppSettings* settings = nullptr;
    HotkeyManager* hotkeys = nullptr;
  };
  static void setEnvironment(std::optional<Environment> environment);
  static QWidget* makeGuideContent();

  // The session bar's starting size controls of section 8 ("What Appears in Recordings"), made by
  // the recording overlays once they are there; without a factory the group has no size controls.
  using OverlaySizeSectionFactory = std::function<QWidget*(AppSettings&)>;
  static void setOverlaySizeSectionFactory(OverlaySizeSectionFactory factory);

  // The sections in page order, and one by its anchor.
  QList<QWidget*> sections() const { return m_sections; }
  QWidget* section(const QString& anchorId) const;
  SettingsWindowMenuSectionHeading* heading(const QString& anchorId) const { return m_headings.value(anchorId); }
  // The choice buttons of sections 1 to 3, in order.
  QList<SelectableOptionButton*> choiceButtons(const QString& anchorId) const { return m_choices.value(anchorId); }
  // The caption under the controls of a section (sections 1 to 4, 6).
  SettingsText* caption(const QString& anchorId) const { return m_captions.value(anchorId); }
  // The Off/On row titled `title`, if the page shows one.
  SettingsWindowMenuOffOnRow* offOnRow(const QString& title) const;
  QWidget* glassOpacityControl() const { return m_glassOpacity.control; }
  SettingsText* glassOpacityValue() const { return m_glassOpacity.value; }
  ThemedSlider* glassOpacitySlider() const { return m_glassOpacity.slider; }
  QWidget* toolkitDetailGroup() const { return m_toolkitDetail; }
  SettingsText* toolkitOpacityValue() const { return m_toolkitOpacity.value; }
  QList<SelectableOptionButton*> toolkitLayoutButtons() const { return m_layoutButtons; }
  QWidget* sessionBarGroup() const { return m_sessionBarGroup; }
  SettingsMenuAppearancePickerContent* menuPicker() const { return m_menuPicker; }
  SettingsSheetOpenerRow* sectionsOpener() const { return m_sectionsOpener; }

  // Shows every setting and shortcut text again.
  void refresh();

 private:
  struct PercentSlider {
    QWidget* control = nullptr;
    ThemedSlider* slider = nullptr;
    SettingsText* value = nullptr;
  };

  QColor accent() const;
  QString shortcut(const QString& action) const;
  QWidget* beginSection(const QString& anchorId, QVBoxLayout*& layout);
  SettingsWindowMenuSectionHeading* addHeading(QVBoxLayout* layout, const QString& anchorId, const QString& title,
                                               const QString& helpText, int topPadding = 0);
  SettingsWindowMenuOffOnRow* addOffOnRow(QVBoxLayout* layout, const QString& title, const QString& blurb,
                                          std::function<bool()> get, std::function<void(bool)> set);
  void addChoiceRow(QVBoxLayout* layout, const QString& anchorId, const QList<SettingsWindowStyleChoice>& choices,
                    const QString& accessibilitySuffix, std::function<QString()> get,
                    std::function<void(const QString&)> set);
  SettingsText* addCaption(QVBoxLayout* layout, const QString& anchorId);
  PercentSlider makePercentSlider(const QString& label, std::function<double()> get, std::function<void(double)> set);

  QWidget* buildFrameSection();
  QWidget* buildTabBarSection();
  QWidget* buildBooleanControlsSection();
  QWidget* buildMenuSection();
  QWidget* buildOpeningSection();
  QWidget* buildToolkitSection();
  QWidget* buildMultiRegionSection();
  QWidget* buildCapturePresentationSection();
  QWidget* buildQuitProtectionSection();
  QWidget* buildParkedCardSection();
  QWidget* buildSettingsWindowsSection();
  QWidget* buildTipsSection();

  AppSettings& m_settings;
  HotkeyManager& m_hotkeys;
  QList<QWidget*> m_sections;
  QHash<QString, SettingsWindowMenuSectionHeading*> m_headings;
  QHash<QString, QList<SelectableOptionButton*>> m_choices;
  QHash<QString, SettingsText*> m_captions;
  QList<SettingsWindowMenuOffOnRow*> m_rows;
  PercentSlider m_glassOpacity;
  PercentSlider m_toolkitOpacity;
  QWidget* m_toolkitDetail = nullptr;
  QList<SelectableOptionButton*> m_layoutButtons;
  QWidget* m_sessionBarGroup = nullptr;
  SettingsMenuAppearancePickerContent* m_menuPicker = nullptr;
  SettingsSheetOpenerRow* m_sectionsOpener = nullptr;
  std::vector<std::function<void()>> m_refreshers;
  bool m_refreshing = false;
};
