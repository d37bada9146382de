#pragma once

#include "platform/foundation/alert_presenter.h"

#include <QList>

// Records every alert and answers with a chosen button; installs itself while it lives.
class RecordingAlertPresenter final : public AlertPresenter {
 public:
  explicit RecordingAlertPresenter(int answer = 0) : m_answer(answer) { AlertPresenter::install(this); }
  ~RecordingAlertPresenter() override { AlertPresenter::install(nullptr); }

  void present(const AlertRequest& request, Completion completion) override {
    alerts.append(request);
    if (completion) completion(m_answer);
  }
  // Fields are answered with `fieldAnswers` when set, else with their pre-filled texts.
  void presentWithFields(const AlertRequest& request, FieldsCompletion completion) override {
    alerts.append(request);
    QStringList texts = fieldAnswers;
    if (texts.isEmpty())
      for (const auto& field : request.textFields) texts.append(field.text);
    if (completion) completion(m_answer, texts);
  }
  void setAnswer(int index) { m_answer = index; }
  QStringList titles() const {
    QStringList t;
    for (const auto& a : alerts) t.append(a.title);
    return t;
  }

  QList<AlertRequest> alerts;
  QStringList fieldAnswers;

 private:
  int m_answer;
};
