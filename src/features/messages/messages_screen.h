#pragma once
// The signed-in user's one-to-one conversations, newest first: filtered, searched, kept current
// by a quiet poll, and the way into a thread or a new conversation.
#include "features/common/loading_screen.h"

#include <QHash>
#include <QStringList>
#include <vector>

class QTimer;
class QVBoxLayout;
class QPushButton;

namespace kavrel {
class PlatformSearch;
class PlatformSegments;
}

namespace kavrel::messages {

// Ids and labels of a conversation for its row and its thread.
struct ConversationLookups {
  QString otherId, name, role;
  std::optional<QString> lastSeen;
};
ConversationLookups lookupsOf(const Json &conversation, const QHash<QString, Json> &contacts, const QString &me);
// The filter keys in chip order: "staff" only for families.
QStringList conversationFilters(const QString &role);

class MessagesScreen : public LoadingScreen {
  Q_OBJECT
public:
  static constexpr int pollMs = 15'000;
  explicit MessagesScreen(QWidget *parent = nullptr);

  const std::vector<Json> &conversations() const { return conversations_; }
  const QHash<QString, Json> &contacts() const { return contacts_; }
  // What the list shows now, after filter and search.
  std::vector<Json> visible() const;
  void setFilter(const QString &key);
  void setSearch(const QString &text);
  // Reads again without the busy bar; a failure changes nothing.
  QCoro::Task<void> quietLoad();
  void open(const Json &conversation);
  QCoro::Task<void> startWith(const Json &contact);
  QCoro::Task<void> pickContact();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void take(const Json &data);
  void draw();
  QString me() const;

  std::vector<Json> conversations_;
  QHash<QString, Json> contacts_;
  std::vector<Json> contactOrder_;
  QString filter_ = u"all"_s;
  QString search_;
  QStringList filters_;
  quint64 quietRun_ = 0;
  PlatformSegments *chips_ = nullptr;
  QVBoxLayout *list_ = nullptr;
  QPushButton *compose_ = nullptr;
  QTimer *poll_ = nullptr;
};

} // namespace kavrel::messages
