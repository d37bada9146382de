#pragma once

#include <QList>
#include <QtGlobal>

// The per-display kill-switch panels of region recordings as the rest of the application reaches
// them: areas below the overlays include only this header, and the panels' window side
// (RegionKillSwitchPanels) installs itself as the presentation at start-up. Until then an update
// does nothing and no panel is ever visible. Main thread.
class RegionKillSwitchPresenter {
 public:
  class Presentation {
   public:
    virtual ~Presentation() = default;
    virtual void update() = 0;
    virtual void bringVisiblePanelsToFront() = 0;
    // The X window ids of the panels on screen (the entries they hold in the capture exclusions).
    virtual QList<quint32> visibleWindowNumbers() const = 0;
  };

  static RegionKillSwitchPresenter& shared() {
    static RegionKillSwitchPresenter instance;
    return instance;
  }

  // Recomputes from the recording and selection state which displays show a panel.
  void update() {
    if (m_presentation) m_presentation->update();
  }
  void bringVisiblePanelsToFront() {
    if (m_presentation) m_presentation->bringVisiblePanelsToFront();
  }
  QList<quint32> visibleWindowNumbers() const { return m_presentation ? m_presentation->visibleWindowNumbers() : QList<quint32>{}; }
  bool isAnyPanelVisible() const { return !visibleWindowNumbers().isEmpty(); }

  void setPresentation(Presentation* presentation) { m_presentation = presentation; }
  Presentation* presentation() const { return m_presentation; }

 private:
  Presentation* m_presentation = nullptr;
};
