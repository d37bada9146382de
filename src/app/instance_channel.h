#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// How a second copy of the application reaches the running one: a local socket in the user's
// runtime folder. The second copy asks the first to come forward and hands over what it was
// started with (URLs, file URLs); only processes of the same user are heard.
class InstanceChannelServer : public QObject {
  Q_OBJECT
 public:
  explicit InstanceChannelServer(QObject* parent = nullptr);
  ~InstanceChannelServer() override;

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

}  // namespace InstanceChannel
