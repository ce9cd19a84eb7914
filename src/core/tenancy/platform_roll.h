#pragma once
// The platform-wide roll of students and staff: what its forms send, and how its record pages
// read a row (names, profile lines, ages, section labels).
#include "core/values/json.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace kavrel {

// A row's member as trimmed text; "" when missing or null.
QString rollText(const Json &row, const char *key);
// The trimmed first and last names, the empty ones left out, joined by one space.
QString rollNameOf(const Json &row);

// Typed values (untrimmed) keyed by field: admission_no, first_name, last_name, gender,
// date_of_birth, roll_no, section_id, status.
using RollValues = QHash<QString, QString>;
Json studentCreateBody(const RollValues &v);
// Emptied fields go as null so the server clears them; the admission number is never sent.
Json studentUpdateBody(const RollValues &v);
// employee_no, first_name, last_name, designation, email, phone, status.
Json staffCreateBody(const RollValues &v);
Json staffUpdateBody(const RollValues &v);

// The status an edited employee starts with: the stored one, "active" when none is stored.
QString staffFormStatus(const Json &row);

// "blood_group" / "hasAllergy" → "Blood group" / "Has allergy".
QString humaniseKey(const QString &key);
// Empty for null and ""; Yes/No; a list's own texts joined by ", "; a map as {k: v, …}.
QString showProfileValue(const Json &value);
// The profile's lines in its order, empty ones left out; ("Profile", "Nothing recorded") when none.
QList<QPair<QString, QString>> profileRows(const Json &record);
// " (12 yrs)" for a readable birth date 0 to 129 years before today; "" otherwise.
QString ageSuffix(const QString &dateText, const QDate &today);

// "Class 5 – A" when the class is among `classNames` (id → name), else "Section A".
QString sectionLabel(const Json &section, const QHash<QString, QString> &classNames);
// id → name of the classes read.
QHash<QString, QString> classNameMap(const std::vector<Json> &classes);
// A stored value's label: "on_leave" → "On leave"; "" → "—".
QString choiceLabel(const QString &value);

} // namespace kavrel
