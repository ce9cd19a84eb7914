// Checks and completions of the transport masters: vehicles, drivers and stoppages.
#include "core/records/record_module_hooks.h"
#include "core/values/field_read.h"

#include <QRegularExpression>

namespace kavrel::records {

namespace {

QString trimmedAtRecordModule(const Json &data, const char *key) { return fieldText(data, key).trimmed(); }

// Empty for a row that is not an object or has no id.
QString idOf(const Json &row) { return row.is_object() && row.contains("id") ? textOf(row["id"]) : QString(); }

// The rows other than the one being edited.
template <typename F> const Json *otherRow(const RecordRows &rows, const std::optional<Json> &editing, F matches) {
  // The result points into rows and is good only while they live. It is the whole row, not its
  // data, which is why callers go through storedDataOf again to quote a name.
  const QString self = editing ? idOf(*editing) : QString();
  for (const Json &row : rows) {
    // Without this, saving a record under its unchanged number or name would clash with itself.
    if (editing && idOf(row) == self) continue;
    if (matches(storedDataOf(row))) return &row;
  }
  return nullptr;
}

QString orNA(const QString &text) { return text.isEmpty() ? u"N/A"_s : text; }

} // namespace

QString normLicence(const QString &text) {
  // "ka-01 2019/0012345" becomes "KA0120190012345". The text is copied first because remove()
  // edits in place.
  static const QRegularExpression marks(u"[\\s./\\-]"_s);
  return QString(text).remove(marks).toUpper();
}
QString normAadhaar(const QString &text) {
  static const QRegularExpression marks(u"[\\s\\-]"_s);
  return QString(text).remove(marks);
}

std::optional<QString> licenceProblem(const QString &text) {
  // Matched against the normal form, so the pattern needs neither small letters nor separators.
  static const QRegularExpression shape(u"^[A-Z]{2}\\d{13}$"_s);
  const QString licence = normLicence(text);
  if (licence.isEmpty()) return u"Driving licence no. is required."_s;
  if (!shape.match(licence).hasMatch())
    return u"Enter the licence number as on the licence: 2 letters and 13 digits, like KA0120190012345."_s;
  return std::nullopt;
}

std::optional<QString> aadhaarProblem(const QString &text) {
  // "2345 6789 0123" is tested as 234567890123. Input of blanks and hyphens alone ends up empty
  // and gets the "required" sentence.
  static const QRegularExpression shape(u"^[2-9]\\d{11}$"_s);
  const QString aadhaar = normAadhaar(text);
  if (aadhaar.isEmpty()) return u"Aadhaar number is required."_s;
  if (!shape.match(aadhaar).hasMatch()) return u"An Aadhaar number is 12 digits and does not start with 0 or 1."_s;
  return std::nullopt;
}

std::optional<QString> driverAgeProblem(const QString &text) {
  static const QRegularExpression whole(u"^[+-]?\\d+$"_s);
  const QString age = text.trimmed();
  // A plain 0 counts as not filled in. "00" gets past this line and is refused by the range below.
  if (age.isEmpty() || age == u"0"_s) return u"Age is required."_s;
  bool ok = false;
  // ok turns false when the digits overflow an int, so a very long number gets the range sentence.
  // 18 and 70 pass; 17, 71 and 18.5 do not.
  const int years = age.toInt(&ok);
  if (!whole.match(age).hasMatch() || !ok || years < 18 || years > 70) return u"Age must be a whole number from 18 to 70."_s;
  return std::nullopt;
}

std::optional<QString> vehicleProblem(const Json &values, const RecordRows &rows, const std::optional<Json> &editing) {
  // Takes 40 and 40.0 but not 40.5 or -40. Zero fits the pattern and is caught by the separate
  // test for a value above 0.
  static const QRegularExpression whole(u"^\\d+(\\.0+)?$"_s);
  const QString number = trimmedAtRecordModule(values, "number");
  const QString seats = trimmedAtRecordModule(values, "seats");
  if (trimmedAtRecordModule(values, "name").isEmpty()) return u"Name is required."_s;
  if (number.isEmpty()) return u"Vehicle number is required."_s;
  if (seats.isEmpty()) return u"Seat capacity is required."_s;
  if (!whole.match(seats).hasMatch() || seats.toDouble() <= 0)
    return u"Seat capacity must be a whole number greater than zero."_s;
  // Numbers are compared trimmed and without case, but blanks inside them count. The row being
  // edited is left out.
  const Json *same = otherRow(rows, editing, [&](const Json &data) {
    return trimmedAtRecordModule(data, "number").compare(number, Qt::CaseInsensitive) == 0;
  });
  if (same)
    return u"Vehicle number “"_s + number + u"” already exists ("_s + fieldText(storedDataOf(*same), "name") + u")."_s;
  return std::nullopt;
}

Json vehiclePrepare(const Json &values) {
  // Starts from a copy, so keys not named below are passed on unchanged.
  Json out = values;
  out["name"] = ss(trimmedAtRecordModule(values, "name"));
  out["number"] = ss(trimmedAtRecordModule(values, "number"));
  out["model"] = ss(orNA(trimmedAtRecordModule(values, "model")));
  out["gpsId"] = ss(orNA(trimmedAtRecordModule(values, "gpsId")));
  const std::optional<double> seats = fieldNumber(values, "seats");
  // Seats are stored as a number, not as the typed text; input that does not read as a whole
  // number becomes 0.
  out["seats"] = seats ? wholeNumber(*seats).value_or(0) : 0;
  return out;
}

std::optional<QString> driverProblem(const Json &values, const RecordRows &rows, const std::optional<Json> &editing) {
  // An empty object for a new driver, so the lookups below read blanks instead of needing a null
  // check.
  const Json stored = editing ? storedDataOf(*editing) : Json::object();
  if (trimmedAtRecordModule(values, "name").isEmpty()) return u"Name is required."_s;
  const QString licence = normLicence(trimmedAtRecordModule(values, "license"));
  // On an edit the shape is checked only if the licence changed in its normal form. An older entry
  // that does not fit the pattern can thus stay while, say, the phone number is corrected; adding
  // a hyphen is no change either.
  if (!editing || licence != normLicence(trimmedAtRecordModule(stored, "license")))
    if (auto p = licenceProblem(trimmedAtRecordModule(values, "license"))) return p;
  const QString aadhaar = normAadhaar(trimmedAtRecordModule(values, "aadhaar"));
  // Same idea, except that an edit may also leave the Aadhaar number blank. A new driver must have
  // one.
  if (!editing || (!aadhaar.isEmpty() && aadhaar != normAadhaar(trimmedAtRecordModule(stored, "aadhaar"))))
    if (auto p = aadhaarProblem(aadhaar)) return p;
  const QString age = trimmedAtRecordModule(values, "age");
  // Tested on edits too, since an unchanged age skips driverAgeProblem below.
  if (age.isEmpty() || age == u"0"_s) return u"Age is required."_s;
  if (!editing || age != trimmedAtRecordModule(stored, "age"))
    if (auto p = driverAgeProblem(age)) return p;
  // Both sides are normalised because driverPrepare stores the licence trimmed but otherwise as
  // typed.
  const Json *same = otherRow(rows, editing, [&](const Json &data) {
    return normLicence(trimmedAtRecordModule(data, "license")) == licence;
  });
  // compared in its normal form, but quoted as the user typed it
  if (same)
    return u"Licence “"_s + trimmedAtRecordModule(values, "license") + u"” is already on file for "_s +
           fieldText(storedDataOf(*same), "name") + u"."_s;
  return std::nullopt;
}

Json driverPrepare(const Json &values) {
  Json out = values;
  for (const char *key : {"name", "license", "age"}) out[key] = ss(trimmedAtRecordModule(values, key));
  for (const char *key : {"phone", "email"}) out[key] = ss(orNA(trimmedAtRecordModule(values, key)));
  // Stored without blanks and hyphens, unlike the licence. A missing number stays empty here and
  // does not become N/A.
  out["aadhaar"] = ss(normAadhaar(fieldText(values, "aadhaar")));
  return out;
}

std::optional<QString> stoppageProblem(const Json &values, const RecordRows &rows, const std::optional<Json> &editing) {
  const QString name = trimmedAtRecordModule(values, "name");
  if (name.isEmpty()) return u"Stop name is required."_s;
  // "Main Gate" and " main gate" are the same stop. Only whether a match exists matters, so the
  // pointer is not kept.
  if (otherRow(rows, editing, [&](const Json &data) {
        return trimmedAtRecordModule(data, "name").compare(name, Qt::CaseInsensitive) == 0;
      }))
    return u"A stoppage called “"_s + name + u"” already exists."_s;
  return std::nullopt;
}

} // namespace kavrel::records
