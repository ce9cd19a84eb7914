#pragma once
// The import kinds the import screen runs: their columns, sample row, hint, row check and the
// runner that sends one row.
#include "core/files/csv.h"
#include "core/net/api_client.h"

#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

// One named row of an import: column name -> trimmed cell, in column order. A handful of
// columns, so a flat list beats a hash on the large files the screen checks on every change.
class NamedRow {
public:
  NamedRow() = default;
  NamedRow(std::initializer_list<std::pair<QString, QString>> cells) : cells_(cells) {}
  explicit NamedRow(QList<std::pair<QString, QString>> cells) : cells_(std::move(cells)) {}
  // The cell of `column`, or "" when the row has none.
  QString value(const QString &column) const {
    for (const auto &[name, cell] : cells_)
      if (name == column) return cell;
    return {};
  }
  void insert(const QString &column, const QString &cell) {
    for (auto &[name, value] : cells_)
      if (name == column) {
        value = cell;
        return;
      }
    cells_.emplace_back(column, cell);
  }

private:
  QList<std::pair<QString, QString>> cells_;
};
struct NamedImport {
  std::optional<QString> error;
  int firstRow = 1;
  std::vector<NamedRow> rows;
};
// The named rows of CSV text, or of rows already read, for these columns.
NamedImport namedImport(const QString &text, const QStringList &columns, bool headerRequired);
NamedImport namedImport(const CsvRows &rows, const QStringList &columns, bool headerRequired);

// What the screen asks of a kind that places its rows: "session", "feePlan", "className" and
// "sectionId" (empty texts when not chosen).
using ImportPlacement = QHash<QString, QString>;

struct ImportSpec {
  bool needsPlacement = false;
  bool headerRequired = false;
  // Problem sentences ("Row n: …") for the named rows, the first numbered `firstRow`.
  std::function<QStringList(const std::vector<NamedRow> &, int firstRow)> check;
  // Sends one named row; throws with the reason as text when it was not created. `stamp` is the
  // run's stamp of made-up codes, the same on every attempt at the same file.
  std::function<QCoro::Task<void>(ApiClient &, NamedRow, int rowNumber, ImportPlacement, qint64 stamp)> runNamed;
  bool acceptsXlsx = false;
  QString href, title, subtitle;
  QStringList columns, sample;
  QString hint;
  // Sends one row read by position (index among the data rows, from 0); false when the row
  // was skipped or refused. Never throws. `stamp` as for runNamed.
  std::function<QCoro::Task<bool>(ApiClient &, QStringList cells, int index, qint64 stamp)> run;
};

// The staff and student kinds, read by position and by column name.
ImportSpec staffImportSpec();
ImportSpec studentImportSpec();

const std::vector<ImportSpec> &importSpecs();
const ImportSpec *importSpecFor(const QString &href);

// The phone rule of the imports: ten digits starting 6 to 9 once spaces, hyphens and a leading
// +91 or 91 (on longer numbers) are gone.
bool isImportMobile(const QString &value);
QStringList checkEnquiryRows(const std::vector<NamedRow> &rows, int firstRow);
QString enquiryImportSource(const QString &value);
Json enquiryImportBody(const NamedRow &row);

// "male", "female", "other", "invalid", or nothing for a blank text.
std::optional<QString> normalizeUploadGender(const QString &text);
// "yyyy-MM-dd", "" for a blank text, or nothing when the text is no readable date.
std::optional<QString> normalizeUploadDob(const QString &text);
QStringList checkStudentRows(const std::vector<NamedRow> &rows, int firstRow);
// A row without an admission or employee number is sent a made-up one from `stamp` and its row.
Json uploadStudentBody(const NamedRow &row, int rowNumber, const ImportPlacement &placement, qint64 stamp);
// The staff body of a row read by position, or nothing when the row is skipped.
std::optional<Json> staffImportBody(const QStringList &cells, int index, qint64 stamp);

} // namespace kavrel
