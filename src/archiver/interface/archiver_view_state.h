#pragma once

#include "archiver/engine/archive_format.h"
#include "archiver/engine/archiver_progress.h"

#include <QString>
#include <variant>

// The two halves of the archiver pane; stored and identified by their raw values.
enum class ArchiverMode { create, extract };

template <>
struct ArchiverRawValues<ArchiverMode> {
  static constexpr std::array<std::pair<ArchiverMode, const char*>, 2> table{
      {{ArchiverMode::create, "create"}, {ArchiverMode::extract, "extract"}}};
};

// Which compose a composing pane shows, and which of its two steps.
enum class ArchiverComposeMode { create, extract };
enum class ArchiverComposeStep { options, review };

// What one half of the archiver pane shows: the empty drop zone, the highlighted drop zone, a
// compose step, a running operation with its progress, or a short success message. Two states
// are equal only when their payloads are equal too, so every progress value redraws the pane.
class ArchiverDropViewState {
 public:
  struct Composing {
    ArchiverComposeMode mode = ArchiverComposeMode::create;
    ArchiverComposeStep step = ArchiverComposeStep::options;
    bool operator==(const Composing&) const = default;
  };
  struct Operating {
    ArchiverProgress progress;
    bool operator==(const Operating&) const = default;
  };
  struct Success {
    QString message;
    bool operator==(const Success&) const = default;
  };
  struct Idle {
    bool operator==(const Idle&) const = default;
  };
  struct DragOver {
    bool operator==(const DragOver&) const = default;
  };

  ArchiverDropViewState() = default;  // idle
  static ArchiverDropViewState composing(ArchiverComposeMode mode, ArchiverComposeStep step) {
    return ArchiverDropViewState(Composing{mode, step});
  }
  static ArchiverDropViewState operating(const ArchiverProgress& progress) {
    return ArchiverDropViewState(Operating{progress});
  }
  static ArchiverDropViewState success(const QString& message) { return ArchiverDropViewState(Success{message}); }
  static ArchiverDropViewState idle() { return {}; }
  static ArchiverDropViewState dragOver() { return ArchiverDropViewState(DragOver{}); }

  bool isComposing() const { return std::holds_alternative<Composing>(m_value); }
  bool isOperating() const { return std::holds_alternative<Operating>(m_value); }
  bool isSuccess() const { return std::holds_alternative<Success>(m_value); }
  bool isIdle() const { return std::holds_alternative<Idle>(m_value); }
  bool isDragOver() const { return std::holds_alternative<DragOver>(m_value); }

  // The payloads; null for another case.
  const Composing* composingValue() const { return std::get_if<Composing>(&m_value); }
  const ArchiverProgress* progress() const {
    const auto* operating = std::get_if<Operating>(&m_value);
    return operating ? &operating->progress : nullptr;
  }
  QString successMessage() const {
    const auto* success = std::get_if<Success>(&m_value);
    return success ? success->message : QString();
  }
  // A composing state of the given mode, at either step.
  bool isComposing(ArchiverComposeMode mode) const {
    const Composing* value = composingValue();
    return value && value->mode == mode;
  }

  bool operator==(const ArchiverDropViewState&) const = default;

 private:
  using Value = std::variant<Idle, Composing, Operating, Success, DragOver>;
  explicit ArchiverDropViewState(Value value) : m_value(std::move(value)) {}

  Value m_value;
};
