#pragma once
// A whole exam's marks on one sheet: the template's rows, reading a filled sheet back (its key
// column and the column of each paper) and the rows the marks import is sent.
#include "core/values/json.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace kavrel::results {

// A sheet that cannot be read; `message` is the sentence for the user.
struct MarksSheetError : std::runtime_error {
  explicit MarksSheetError(const QString &m) : std::runtime_error(m.toStdString()), message(m) {}
  QString message;
};

// Lower case with everything but a-z and 0-9 removed.
QString normName(const QString &text);

// The paper a header names: an exact (normalised) subject name first, else the longest subject
// name the header begins with; a subject whose name normalises to nothing never matches.
// -1 when none does.
int paperForHeader(const QString &header, const std::vector<Json> &papers);

struct MatchedColumn {
  int i = 0;
  QString name;
  QString paper;
};

struct ParsedSheet {
  QStringList ignored;  // headers that named no paper
  QStringList subjects; // the matched columns' names, in column order
  Json rows = Json::array();
};

// Throws MarksSheetError for a sheet without a key column or without any subject column.
ParsedSheet readMarksSheet(const QList<QStringList> &rows, const std::vector<Json> &papers);
// A workbook when the bytes begin "PK" (whatever the name says), else UTF-8 CSV with a
// leading byte-order mark dropped. A damaged workbook throws MarksSheetError.
QList<QStringList> sheetRows(const QByteArray &bytes);

// The template: header and one row per student of the first paper's marks.
QList<QStringList> marksTemplate(const std::vector<Json> &papers, const std::vector<Json> &marks);
// "<exam> marks.xlsx" with the characters file systems refuse turned into blanks.
QString templateFileName(const QString &examName);
// "Columns: Admission No, then one per subject (…)…"
QString columnsHint(const std::vector<Json> &papers);

} // namespace kavrel::results
