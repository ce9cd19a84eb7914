/*
 * Turns CSV rows into rows read by column name, checks and sends enquiry rows, and holds the list
 * of import kinds. namedImport produces the named rows, checkEnquiryRows lists their problems, and
 * importEnquiryNamed sends one of them with the body from enquiryImportBody. importEnquiry sends a
 * row read by position instead, so its indexes must follow the order of the columns in the enquiry
 * spec. The two runners report failure differently: the named one throws, the positional one
 * returns false.
 */
#include "features/imports/import_specs.h"
#include "features/common/once_writes.h"

#include "core/net/api_error.h"

#include <QRegularExpression>
#include <stdexcept>

namespace kavrel {

NamedImport namedImport(const QString &text, const QStringList &columns, bool headerRequired) {
  return namedImport(parseCsv(text), columns, headerRequired);
}

NamedImport namedImport(const CsvRows &rows, const QStringList &columns, bool headerRequired) {
  NamedImportRows read = namedImportRows(rows, columns, headerRequired);
  NamedImport out{.error = read.error, .firstRow = read.firstRow, .rows = {}};
  out.rows.reserve(size_t(read.rows.size()));
  // NamedRow's constructor from a list is explicit, hence emplace_back; the cells are moved
  // because the local result is not used again.
  for (auto &cells : read.rows) out.rows.emplace_back(std::move(cells));
  return out;
}

using namespace Qt::StringLiterals;

bool isImportMobile(const QString &value) {
  // by hand and without a copy: the check runs on every row of files of thousands; what is
  // left after the gaps is at most ten digits and a "+91"
  char16_t kept[13];
  qsizetype n = 0;
  for (const QChar c : value) {
    if (c.isSpace() || c == u'-') continue;
    // Stops the write before it runs past the buffer; a text with a fourteenth kept character
    // could not be a valid number anyway.
    if (n == 13) return false;
    kept[n++] = c.unicode();
  }
  QStringView rest(kept, n);
  // "+91 98765-00011" arrives here as 13 characters and leaves as 9876500011. Shorter texts are
  // not cut, so a ten-digit number that itself starts with 91, such as 9198765000, stays whole.
  if (rest.size() > 10) {
    if (rest.startsWith(u"+91"))
      rest = rest.mid(3);
    else if (rest.startsWith(u"91"))
      rest = rest.mid(2);
  }
  // The size test must come first, since rest[0] needs a non-empty view.
  if (rest.size() != 10 || rest[0] < u'6' || rest[0] > u'9') return false;
  for (const QChar c : rest)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// One row can add two sentences, one for the name and one for the phone. With firstRow 2, the
// third entry is reported as row 4. A blank phone is accepted.
QStringList checkEnquiryRows(const std::vector<NamedRow> &rows, int firstRow) {
  QStringList out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const QString n = QString::number(firstRow + int(i));
    if (rows[i].value(u"Applicant Name"_s).isEmpty()) out << u"Row "_s + n + u": Applicant Name is required."_s;
    const QString phone = rows[i].value(u"Phone"_s);
    if (!phone.isEmpty() && !isImportMobile(phone))
      out << u"Row "_s + n + u": \""_s + phone + u"\" is not a valid 10-digit Indian mobile number."_s;
  }
  return out;
}

// Lower-cases the text and turns each run of spaces and hyphens into one underscore, so "Walk -
// In" gives "walk_in". Whatever is not one of the five keys, a blank included, becomes "website".
QString enquiryImportSource(const QString &value) {
  static const QRegularExpression runs(u"[\\s-]+"_s);
  const QString key = value.toLower().replace(runs, u"_"_s);
  static const QStringList keys{u"website"_s, u"walk_in"_s, u"referral"_s, u"campaign"_s, u"other"_s};
  return keys.contains(key) ? key : u"website"_s;
}

Json enquiryImportBody(const NamedRow &row) {
  Json body = Json::object();
  body["applicant_name"] = ss(row.value(u"Applicant Name"_s));
  body["academic_year"] = ss(row.value(u"Academic Year"_s));
  body["class_applied"] = ss(row.value(u"Class"_s));
  body["parent_name"] = ss(row.value(u"Parent Name"_s));
  body["phone"] = ss(row.value(u"Phone"_s));
  body["email"] = ss(row.value(u"Email"_s));
  body["source"] = ss(enquiryImportSource(row.value(u"Source"_s)));
  body["stage"] = "enquiry";
  return body;
}

namespace {
QCoro::Task<bool> importEnquiry(ApiClient &client, QStringList cells, int, qint64) {
  // A row shorter than the column list reads as empty texts for its missing cells.
  const auto at = [&](int i) { return i < cells.size() ? cells[i].trimmed() : QString(); };
  if (at(0).isEmpty()) co_return false;
  Json body = Json::object();
  body["applicant_name"] = ss(at(0));
  body["phone"] = ss(at(1));
  body["email"] = ss(at(2));
  body["class_applied"] = ss(at(3));
  body["academic_year"] = ss(at(4));
  body["source"] = ss(enquiryImportSource(at(5)));
  body["parent_name"] = ss(at(6));
  try {
    co_await once(&client, client).post(u"/api/erp/admissions"_s, body);
  } catch (...) {
    // Any failure becomes a refused row, which keeps the rule that a positional runner never
    // throws.
    co_return false;
  }
  co_return true;
}

QCoro::Task<void> importEnquiryNamed(ApiClient &client, NamedRow row, int, ImportPlacement, qint64) {
  try {
    co_await once(&client, client).post(u"/api/erp/admissions"_s, enquiryImportBody(row));
  } catch (const ApiError &e) {
    // Callers expect the reason as the exception's text; exceptions other than ApiError pass
    // through unchanged.
    throw std::runtime_error(e.message.toStdString());
  }
}
} // namespace

const std::vector<ImportSpec> &importSpecs() {
  // Built on the first call and kept unchanged, so the pointers importSpecFor returns stay valid.
  // The designated initializers must keep the order of ImportSpec's fields to compile.
  static const std::vector<ImportSpec> specs{
      staffImportSpec(),
      studentImportSpec(),
      ImportSpec{
          .headerRequired = true,
          .check = checkEnquiryRows,
          .runNamed = importEnquiryNamed,
          .acceptsXlsx = false,
          .href = u"/admissions/upload-enquiry"_s,
          .title = u"Upload Enquiry"_s,
          .subtitle = u"Load a batch of enquiries into the admissions pipeline."_s,
          .columns = {u"Applicant Name"_s, u"Phone"_s, u"Email"_s, u"Class"_s, u"Academic Year"_s, u"Source"_s, u"Parent Name"_s},
          .sample = {u"Aanya Rao"_s, u"9876500011"_s, u"kiran.rao@mail.example"_s, u"Class 5"_s, u"2026-2027"_s, u"walk_in"_s,
                     u"Kiran Rao"_s},
          .hint = u"A header row naming the columns is required. Applicant Name is required; a phone must be a 10-digit "
                  u"Indian mobile. Rows with problems are listed and not imported."_s,
          .run = importEnquiry,
      },
  };
  return specs;
}

const ImportSpec *importSpecFor(const QString &href) {
  for (const ImportSpec &s : importSpecs())
    if (s.href == href) return &s;
  return nullptr;
}

} // namespace kavrel
