/*
 * Carries an exam's marks out to a spreadsheet and back. marksTemplate() writes headers such as
 * "Maths (out of 50)"; sheetRows() turns the bytes of a filled file into plain rows, and
 * readMarksSheet() finds the key column and ties the other headers to papers through
 * paperForHeader(). Matching relies on the subject name standing first in the header, so a change
 * to the template's header text must keep it there. Problems with the sheet reach the caller as
 * MarksSheetError.
 */
#include "features/results/marks_sheet.h"

#include "core/academic/json_read.h"
#include "core/files/csv.h"
#include "core/files/xlsx.h"
#include "features/attendance/ae_common.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace kavrel::results {

using namespace Qt::StringLiterals;
using academic::member;
using academic::textAt;

// "Maths (out of 50)" becomes "mathsoutof50". A name written wholly in another script becomes
// empty, which callers must expect.
QString normName(const QString &text) {
  QString out;
  for (QChar c : text.toLower())
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out += c;
  return out;
}

int paperForHeader(const QString &header, const std::vector<Json> &papers) {
  const QString h = normName(header);
  if (h.isEmpty()) return -1;
  int best = -1;
  qsizetype bestLength = 0;
  for (size_t i = 0; i < papers.size(); ++i) {
    const QString n = normName(textAt(papers[i], "subject_name"));
    if (n.isEmpty()) continue;
    if (n == h) return int(i);
    // The longest prefix wins, so with papers "Science" and "Science Practical" the header
    // "Science Practical (out of 30)" goes to the second, whatever their order. On equal lengths
    // the earlier paper stays.
    if (h.startsWith(n) && n.size() > bestLength) {
      best = int(i);
      bestLength = n.size();
    }
  }
  return best;
}

// Works in two passes over the header, first for the key columns and then for the subjects, since
// the second must know which columns to leave out. The data rows are read only once both have
// succeeded.
ParsedSheet readMarksSheet(const QList<QStringList> &rows, const std::vector<Json> &papers) {
  const QStringList header = rows.isEmpty() ? QStringList() : rows.first();
  static const QRegularExpression admission(u"admission|adm\\.?\\s*no"_s, QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression roll(u"roll"_s, QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression person(u"student|name"_s, QRegularExpression::CaseInsensitiveOption);
  int admissionCol = -1, rollCol = -1;
  for (int c = 0; c < header.size(); ++c) {
    if (admissionCol < 0 && admission.match(header[c]).hasMatch()) admissionCol = c;
    if (rollCol < 0 && roll.match(header[c]).hasMatch()) rollCol = c;
  }
  // The admission number is preferred when both columns are there; the roll number is then skipped
  // as a subject but not used.
  const int key = admissionCol >= 0 ? admissionCol : rollCol;
  if (key < 0) throw MarksSheetError(u"The first row needs an 'Admission No' (or 'Roll No') column"_s);
  ParsedSheet out;
  std::vector<MatchedColumn> matched;
  for (int c = 0; c < header.size(); ++c) {
    // Key and name columns are passed over silently, so they don't turn up among the ignored
    // headers shown to the user.
    if (c == admissionCol || c == rollCol || person.match(header[c]).hasMatch()) continue;
    const QString h = header[c].trimmed();
    if (h.isEmpty()) continue;
    const int p = paperForHeader(h, papers);
    if (p < 0) {
      out.ignored << header[c];
      continue;
    }
    matched.push_back({c, textAt(papers[size_t(p)], "subject_name"), textOf(member(papers[size_t(p)], "id"))});
  }
  if (matched.empty()) throw MarksSheetError(u"No column in the sheet is named after one of this exam's subjects"_s);
  for (const MatchedColumn &m : matched) out.subjects << m.name;
  for (qsizetype r = 1; r < rows.size(); ++r) {
    const QStringList &row = rows[r];
    // A row may be shorter than the header, so both the key and the marks check the row's own
    // length. A row without a key is dropped, as its marks belong to nobody.
    const QString k = key < row.size() ? row[key].trimmed() : QString();
    if (k.isEmpty()) continue;
    Json marks = Json::object();
    // A blank or missing cell is still sent, as an empty string, and marks are keyed by paper id
    // rather than by subject name.
    for (const MatchedColumn &m : matched) marks[ss(m.paper)] = ss(m.i < row.size() ? row[m.i].trimmed() : QString());
    out.rows.push_back(Json{{"key", ss(k)}, {"marks", marks}});
  }
  return out;
}

QList<QStringList> sheetRows(const QByteArray &bytes) {
  if (looksLikeZip(bytes)) {
    try {
      return parseXlsx(bytes);
    } catch (const ZipFormatError &e) {
      // Rethrown as the sheet's own error type, so callers need not know about the zip reader.
      throw MarksSheetError(e.message);
    }
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (const qsizetype bom = text.indexOf(QChar(0xFEFF)); bom >= 0) text.remove(bom, 1);
  return parseCsv(text);
}

namespace {

QString cellOf(const Json &row, const char *key) {
  const Json &v = member(row, key);
  return v.is_null() ? QString() : textOf(v);
}

QString outOf(const Json &paper) { return attendance::fmtNum(member(paper, "max_marks")); }

} // namespace

// Expects marks[i] to belong to papers[i]. The first paper's rows decide which students are listed
// and in what order.
QList<QStringList> marksTemplate(const std::vector<Json> &papers, const std::vector<Json> &marks) {
  QStringList header{u"Admission No"_s, u"Roll No"_s, u"Student"_s};
  for (const Json &p : papers) header << textAt(p, "subject_name") + u" (out of "_s + outOf(p) + u")"_s;
  QList<QStringList> out{header};
  // Static because rowsOf() returns a reference, which must outlive the lambda's call.
  static const Json none;
  const auto rowsOf = [&](size_t i) -> const Json & { return academic::listOr(i < marks.size() ? member(marks[i], "rows") : none); };
  for (const Json &student : rowsOf(0)) {
    QStringList row{cellOf(student, "admission_no"), cellOf(student, "roll_no"), cellOf(student, "student_name")};
    const QString id = cellOf(student, "student_id");
    for (size_t p = 0; p < papers.size(); ++p) {
      QString cell;
      for (const Json &m : rowsOf(p)) {
        // Students are matched by id, not by position, so papers may list them in different
        // orders. A student without a row in a paper gets a blank cell.
        if (cellOf(m, "student_id") != id) continue;
        if (academic::isTrueAt(m, "is_absent")) cell = u"AB"_s;
        else cell = attendance::fmtNum(member(m, "marks_obtained"), QString());
        break;
      }
      row << cell;
    }
    out << row;
  }
  return out;
}

QString templateFileName(const QString &examName) {
  QString name = (examName.isEmpty() ? u"exam"_s : examName) + u" marks.xlsx"_s;
  // "Term 1/2" gives "Term 1 2 marks.xlsx".
  for (QChar c : u"\\/:*?\"<>|"_s) name.replace(c, u' ');
  return name;
}

QString columnsHint(const std::vector<Json> &papers) {
  QStringList parts;
  for (const Json &p : papers) parts << textAt(p, "subject_name") + u" out of "_s + outOf(p);
  return u"Columns: Admission No, then one per subject ("_s + parts.join(u", "_s) +
         u"). Type AB for absent; leave a cell blank to keep the mark already there."_s;
}

} // namespace kavrel::results
