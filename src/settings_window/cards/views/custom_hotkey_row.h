#pragma once

#include "hotkeys/hotkey_config.h"

#include <QString>
#include <QWidget>
#include <optional>

class HotkeyManager;
class HotkeyRecorderView;
class Scheduler;

// One action of a hot-key card: its symbol, title (with an optional information button) and
// description, and the shortcut recorder. Its object name is the scroll identity "hotkey.<action>";
// it draws a teal outline while the Hot Keys tab names it as the highlighted row.
class CustomHotkeyRow : public QWidget {
  Q_OBJECT
 public:
  struct Texts {
    QString title;
    QString description;
    QString action;
    QString icon;
    bool showInfo = false;
    QString infoText;
  };
  CustomHotkeyRow(const Texts& texts, HotkeyManager& manager, Scheduler& scheduler, QWidget* parent = nullptr);

  static QString scrollIdentity(const QString& action) { return QStringLiteral("hotkey.") + action; }

  QString action() const { return m_texts.action; }
  HotkeyRecorderView* recorderView() const { return m_recorder; }
  // The row the tab highlights; none (a card shown elsewhere) highlights nothing.
  void setHighlightedScrollTarget(const std::optional<QString>& target);
  bool isHighlighted() const { return m_highlighted; }

  // A newly recorded shortcut: stored, announced, saved, then registered when the action may be
  // used now (otherwise any registration of it is dropped, so it is kept but inactive); refused,
  // with the previous one kept, when another application holds it.
  HotkeyAssignment applyRecordedHotkey(const HotkeyConfig& config);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showInfoAlert();

  Texts m_texts;
  HotkeyManager& m_manager;
  HotkeyRecorderView* m_recorder = nullptr;
  bool m_highlighted = false;
};
