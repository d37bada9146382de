#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;

// How a second copy of the application reaches the running one: a local socket in the user's
// runtime folder. The second copy asks the first to come forward and hands over what it was
// started with (URLs, file URLs); only processes of the same user are heard.
class InstanceChannelServer : public QObject {
  Q_OBJECT
 public:
  // Takes an action a later copy hands over (its launcher name); false refuses it, and the later
  // copy is told so.
  using ActionTaker = std::function<bool(const QString& action)>;

  explicit InstanceChannelServer(QObject* parent = nullptr);
  ~InstanceChannelServer() override;

  // None: every handed-over action is refused.
  void setActionTaker(ActionTaker taker) { m_takeAction = std::move(taker); }

  // Only the holder of the single-instance lock listens, so a socket left at the path by a
  // crashed owner is removed first.
  bool listen(const QString& socketPath, QString* error = nullptr);
  void close();
  bool isListening() const;

 signals:
  // A second copy asked to bring this one forward; `urls` as it handed them over (URL text).
  void activationRequested(const QStringList& urls);

 private:
  void accept();
  void readFrom(QLocalSocket* socket);

  QLocalServer* m_server = nullptr;
  ActionTaker m_takeAction;
};

namespace InstanceChannel {

inline constexpr qsizetype maxMessageBytes = 64 * 1024;
inline constexpr int maxUrls = 64;

// Turns command-line arguments into URL text: an argument with a scheme is kept as given, any
// other is a file path, resolved against the current folder.
QStringList urlsFromArguments(const QStringList& arguments);

// Asks the running copy to come forward and hands it the URLs; true when it acknowledged.
// Blocks for at most timeoutMs: meant for a second copy on its way out, which shows nothing.
bool send(const QString& socketPath, const QStringList& urls, int timeoutMs, QString* error = nullptr);

enum class HandOver {
  taken,
  unreachable,  // nobody listens at the socket (yet)
  unanswered,   // connected, but no answer in time
  refused,      // the running copy would not take the action
};
// Hands the running copy an action to perform instead of asking it to come forward (with `urls`
// to open, if any), and waits for its answer at most timeoutMs: a copy still starting up answers
// once its event loop runs.
HandOver handOverAction(const QString& socketPath, const QString& action, const QStringList& urls, int timeoutMs,
                        QString* error = nullptr);

}  // namespace InstanceChannel
