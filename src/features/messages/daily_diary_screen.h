#pragma once
// Where staff write a section's daily diary and keep the entries already sent: a teacher for the
// sections they teach, the office for any section of a chosen session. Saving delivers it.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KvCard;
}

namespace kavrel::messages {

class DailyDiaryScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit DailyDiaryScreen(bool forTeacher, QWidget *parent = nullptr);

  const std::vector<Json> &entries() const { return entries_; }
  // The entries the list shows: the chosen session's for the office.
  std::vector<Json> shownEntries() const;
  const std::optional<Json> &editing() const { return editing_; }
  // The entry of the chosen section and day that stands in the way of a new one.
  std::optional<Json> duplicate() const;
  const QString &formError() const { return formError_; }
  QString date() const { return date_; }
  QPlainTextEdit *diaryField() const { return text_; }
  // The sections the writer offers: the taught ones for a teacher.
  const std::vector<Json> &sections() const { return sections_; }

  // What the controls do, open for tests.
  void chooseSession(const QString &id);
  void chooseClass(const QString &id);
  void chooseSection(const QString &id);
  void chooseDate(const QString &isoDay);
  void open(const Json &entry);
  void resetWriter();
  QCoro::Task<void> save();
  QCoro::Task<void> remove(Json entry);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> loadEntries();
  QCoro::Task<void> pickDate();
  std::vector<Json> classChoices() const;
  std::vector<Json> sectionChoices() const;
  std::optional<Json> onFile() const;
  void clearError();
  void drawAll();
  void drawWriter();
  void drawEntries();
  QWidget *entryTile(const Json &entry, QWidget *host);

  bool forTeacher_;
  std::vector<Json> sessions_, classes_, sections_, entries_;
  bool saving_ = false;
  bool noStaffRecord_ = false;
  std::optional<QString> loadError_, entriesError_;
  QString session_, class_, section_, date_;
  std::optional<Json> editing_;
  QString formError_;
  std::optional<QString> conflictId_;

  QVBoxLayout *top_ = nullptr;
  QVBoxLayout *writer_ = nullptr;
  QVBoxLayout *list_ = nullptr;
  KvCard *writerCard_ = nullptr;
  KvCard *listCard_ = nullptr;
  QPlainTextEdit *text_ = nullptr;
  QLabel *counter_ = nullptr;
};

} // namespace kavrel::messages
