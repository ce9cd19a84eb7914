#pragma once
// For one kind of student document, in one section or the whole school: who has it on file,
// whether it was checked, and who is still missing it.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "core/values/kv_rules.h"
#include "features/common/failure_as_said.h"

#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace kavrel {
class CardModel;
class FittedCardList;
} // namespace kavrel

namespace kavrel::admissions_records {

// "Missing", "To check", "Rejected", "Expired", "Verified", else the key itself.
QString documentStateLabel(const QString &state);
KvTone documentStateTone(const QString &state);
// "ADM-1 · Class 5 - A · valid until 30 Nov 2026"
QString registerRowLine(const Json &entry);
// The entries whose state is `filter`, all of them for the empty filter.
std::vector<Json> filteredEntries(const std::vector<Json> &all, const QString &filter);
// The spreadsheet of the shown entries.
QStringList registerExportHeader();
QList<QStringList> registerExportRows(const std::vector<Json> &shown);

class DocumentRegisterScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit DocumentRegisterScreen(QWidget *parent = nullptr);
  const std::vector<Choice> &documentChoices() const { return documents_; }
  const std::vector<Choice> &sectionChoices() const { return sections_; }
  void chooseDocument(const QString &key);
  void chooseSection(const QString &sectionId);
  void chooseFilter(const QString &state);
  const QString &filter() const { return filter_; }
  std::vector<Json> shown() const;
  QPushButton *excelButton() const { return excel_; }
  QString exportFileName() const;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Boot {
    std::vector<Choice> documents, sections;
  };
  QCoro::Task<void> exportShown();
  void redrawTop();
  void redrawList();
  std::vector<Json> all() const;

  std::vector<Choice> documents_, sections_;
  std::optional<Boot> boot_;
  bool booted_ = false;
  QString document_ = u"birth_certificate"_s;
  QString section_;
  QString filter_;
  std::optional<Json> register_;
  QVBoxLayout *top_ = nullptr;
  QWidget *page_ = nullptr;
  QPushButton *excel_ = nullptr;
  CardModel *model_ = nullptr;
  FittedCardList *list_ = nullptr;
  std::vector<Json> rows_; // the rows the list shows, in its order
};

} // namespace kavrel::admissions_records
