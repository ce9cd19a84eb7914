#pragma once
// The school's side of the APAAR student identifiers: who has one, which cannot be right, the
// parents' consent, one student corrected at a time, a bulk import previewed by the server
// before it is saved, and the list of students still without one for the UDISE+ portal.
#include "core/values/json.h"
#include "core/values/kv_rules.h"
#include "features/common/failure_as_said.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel::admissions_records {

struct ApaarImportRow {
  QString admissionNo, apaar;
  bool operator==(const ApaarImportRow &) const = default;
};
std::vector<ApaarImportRow> parseApaarCsv(const QString &text);
// An identifier that cannot be one: not empty, and not twelve digits once blanks and "-" go.
bool apaarBad(const QString &typed);
QString apaarStateLabel(const QString &state);
KvTone apaarStateTone(const QString &state);
QStringList apaarExportHeader();
QList<QStringList> apaarExportRows(const std::vector<Json> &students);
// "12 to save · 3 already match · 2 to fix in the file first"
QString apaarPreviewSummary(const Json &preview);

class ApaarScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit ApaarScreen(QWidget *parent = nullptr);
  ~ApaarScreen() override;
  std::vector<Json> students() const;
  void setGroup(const QString &id);
  void setStateFilter(const QString &id);
  QLineEdit *idField(const Json &student);
  QString consentOf(const Json &student) const;
  void setConsent(const QString &studentId, const QString &ymd);
  bool dirty(const Json &student);
  QToolButton *importButton() const { return import_; }
  QToolButton *exportButton() const { return export_; }
  bool hasPendingImport() const { return pending_.has_value(); }
  QCoro::Task<void> save(Json student);
  QCoro::Task<void> previewImport(std::vector<ApaarImportRow> rows);
  QCoro::Task<void> pickImport();
  QCoro::Task<void> commit();
  QCoro::Task<void> exportMissing();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct CardParts {
    QPointer<QWidget> consentHost, error, saveHost;
  };
  struct Pending {
    Json preview;
    std::vector<ApaarImportRow> rows;
  };
  void redrawHeader();
  void redrawList();
  void addCards(int upTo);
  void refreshCard(const QString &id);
  QWidget *card(const Json &student);
  QWidget *previewCard();
  void forgetEdits(const QString &id);

  QString group_, state_;
  std::optional<Json> register_;
  QHash<QString, QPointer<QLineEdit>> fields_;
  QHash<QString, QString> consents_;
  QSet<QString> saving_;
  QHash<QString, CardParts> cards_;
  std::optional<Pending> pending_;
  bool committing_ = false;
  int built_ = 0;
  QVBoxLayout *header_ = nullptr;
  QVBoxLayout *list_ = nullptr;
  QWidget *page_ = nullptr;
  QToolButton *import_ = nullptr;
  QToolButton *export_ = nullptr;
};

} // namespace kavrel::admissions_records
