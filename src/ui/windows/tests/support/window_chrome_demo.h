#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>

// window-chrome-demo: a frameless window with the common controls laid out at fixed places and
// plain background between them; it counts the clicks that reach its background.
class WindowChromeDemo : public QWidget {
 public:
  explicit WindowChromeDemo(const QRect& geometry = QRect(200, 200, 480, 300)) {
    setObjectName(QStringLiteral("window-chrome-demo"));
    setWindowTitle(QStringLiteral("window-chrome-demo"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(geometry.size());
    move(geometry.topLeft());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 255));
    setPalette(p);
    auto place = [this](QWidget* w, int x, int y) {
      w->setParent(this);
      w->setGeometry(x, y, 100, 28);
      controls << w;
    };
    place(new QPushButton(QStringLiteral("Button")), 10, 10);
    auto* slider = new QSlider(Qt::Horizontal);
    place(slider, 120, 10);
    place(new QLineEdit, 230, 10);
    place(new QCheckBox(QStringLiteral("Check")), 340, 10);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    place(combo, 10, 60);
    place(new QSpinBox, 120, 60);
    auto* text = new QTextEdit;
    place(text, 230, 60);
    text->setFixedHeight(60);
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("Row one"), QStringLiteral("Row two")});
    place(list, 340, 60);
    list->setFixedHeight(60);
    auto* label = new QLabel(QStringLiteral("Label"));
    place(label, 10, 110);
    handle = new QWidget(this);
    handle->setGeometry(0, 260, 480, 40);
    handle->setProperty("quilloraDragHandle", true);
  }

  // Global centre of the background's empty part and of each control.
  QPoint backgroundPoint() const { return mapToGlobal(QPoint(240, 200)); }
  QPoint handlePoint() const { return mapToGlobal(QPoint(240, 280)); }
  QPoint centreOf(const QWidget* w) const { return w->mapToGlobal(w->rect().center()); }

  QList<QWidget*> controls;
  QWidget* handle = nullptr;
  int backgroundClicks = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) ++backgroundClicks;
  }
};
