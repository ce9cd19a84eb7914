/*
 * Turns the records read for a profile, together with a few session facts, into titled sections of
 * label and value text. ProfileSessionFacts::of() copies what is needed out of the session, and
 * profileView() and profileRoleLine() then work on plain data, without widgets or network calls.
 * The role picks the sections: parent, student, or staff for anything else. The lookups go through
 * member() and valueText(), which accept missing keys, nulls and wrong container types, so
 * incomplete data ends as "—" and not as an exception.
 */
#include "features/account/profile_view.h"

#include "core/session/session.h"
#include "core/values/month_names.h"

namespace kavrel::account {

namespace {

// Gives null for a null map, a non-object or an absent key, so lookups can be chained without a
// test at each step. A key that holds JSON null still gives a pointer; valueText() turns that into
// empty text.
const Json *member(const Json *map, const char *key) {
  if (!map || !map->is_object()) return nullptr;
  auto it = map->find(key);
  return it == map->end() ? nullptr : &*it;
}
const Json *member(const Json &map, const char *key) { return member(&map, key); }

QString valueText(const Json *value) {
  if (!value || value->is_null()) return {};
  return textOf(*value).trimmed();
}

// Blank text counts as missing: "  " gives "—", and " A1 " gives "A1".
QString dashText(const QString &text) {
  const QString t = text.trimmed();
  return t.isEmpty() ? u"—"_s : t;
}

// Changes the first letter alone and keeps the rest: "male" gives "Male", "hR" gives "HR".
QString firstUpper(const QString &text) {
  if (text.isEmpty()) return text;
  return text.left(1).toUpper() + text.mid(1);
}

ProfileRow row(const QString &label, const QString &value) { return {label, value}; }

// The first guardian whose relation is one of `relations` (any case).
const Json *guardianOf(const Json *guardians, std::initializer_list<const char *> relations) {
  if (!guardians || !guardians->is_array()) return nullptr;
  for (const Json &g : *guardians) {
    if (!g.is_object()) continue;
    // Trimmed and lowered, so " Father " matches "father"; the names in `relations` therefore have
    // to be written in lower case.
    const QString rel = valueText(member(g, "relation")).toLower();
    // The first match ends the search even if that guardian has no name; the result is then null
    // and the row shows a dash.
    for (const char *r : relations)
      if (rel == QLatin1String(r)) return member(g, "name");
  }
  return nullptr;
}

QList<ProfileRow> guardianRows(const Json *guardians) {
  QList<ProfileRow> rows;
  // keys and rows grow together, so an index found in keys is valid for the same guardian in rows.
  QStringList keys;
  if (!guardians || !guardians->is_array()) return rows;
  for (const Json &g : *guardians) {
    if (!g.is_object()) continue;
    const QString name = valueText(member(g, "name"));
    const QString rel = valueText(member(g, "relation"));
    QStringList parts;
    if (!rel.isEmpty()) parts << rel;
    const QString phone = valueText(member(g, "phone"));
    if (!phone.isEmpty()) parts << phone;
    // Relation and phone are joined when present: "mother" and "555" give "mother · 555", "555"
    // alone gives "555", and neither gives "—".
    const ProfileRow r{name, dashText(parts.join(u" · "_s))};
    // The phone is left out of the key. Two entries for "Ann" as "mother" with phones 111 and 222
    // become one row, at the first one's position, showing 222. The relation is compared as
    // written, so "Mother" would make a second row.
    const QString key = name + u"|"_s + rel;
    // a later duplicate takes the earlier one's place
    if (const qsizetype at = keys.indexOf(key); at >= 0) {
      rows[at] = r;
    } else {
      keys << key;
      rows << r;
    }
  }
  return rows;
}

// For a parent the guardian record comes first and the session's name is the fallback. For other
// roles the session's name comes first, then the staff record's.
QString displayName(const ProfileData &d, const ProfileSessionFacts &s) {
  if (s.role == u"parent") {
    const QString first = valueText(member(d.guardian ? &*d.guardian : nullptr, "first_name"));
    const QString last = valueText(member(d.guardian ? &*d.guardian : nullptr, "last_name"));
    // dashText() trims the joining space when one half is missing: an empty first name and "Lee"
    // give "Lee".
    if (!first.isEmpty() || !last.isEmpty()) return dashText(first + u" "_s + last);
    return dashText(s.fullName.value_or(QString()));
  }
  const QString full = s.fullName.value_or(QString()).trimmed();
  if (!full.isEmpty()) return full;
  return dashText(d.staff ? d.staff->name() : QString());
}

// The order of sources follows displayName(): guardian record before session for a parent, session
// before staff record for the others. The result is lowered.
QString emailText(const ProfileData &d, const ProfileSessionFacts &s) {
  QString e;
  if (s.role == u"parent") {
    e = valueText(member(d.guardian ? &*d.guardian : nullptr, "email"));
    if (e.isEmpty()) e = s.email.value_or(QString());
  } else {
    e = s.email ? *s.email : (d.staff ? d.staff->email.value_or(QString()) : QString());
  }
  return dashText(e).toLower();
}

QString optText(const std::optional<QString> &v) { return dashText(v.value_or(QString())); }

} // namespace

// Copies values out of the session, so the facts are a snapshot. Without a user or a membership
// the matching fields keep their defaults.
ProfileSessionFacts ProfileSessionFacts::of(const Session &session) {
  ProfileSessionFacts f;
  f.role = session.role().value_or(QString());
  if (session.user()) {
    f.fullName = session.user()->fullName;
    f.email = session.user()->email;
  }
  if (session.membership()) f.schoolName = session.membership()->schoolName;
  f.memberships = int(session.memberships().size());
  return f;
}

QString profileDash(const Json *value) { return dashText(valueText(value)); }

QString profileDate(const Json *value) {
  const QString text = valueText(value);
  if (text.isEmpty()) return u"—"_s;
  // A plain date is tried first, then a date with time. "2011-04-05" gives "05", the short name of
  // month 4 and "2011"; text that fits neither form is returned unchanged, so the reader still
  // sees what was stored.
  std::optional<QDate> day = parseIsoDate(text);
  if (!day)
    if (const auto at = parseIsoDateTime(text)) day = at->date(); // as written, no zone change
  if (!day || !day->isValid()) return text;
  return QString::number(day->day()).rightJustified(2, u'0') + u" "_s + shortMonthName(day->month()) + u" "_s +
         QString::number(day->year());
}

QString profileList(const Json *value) {
  if (!value || !value->is_array() || value->empty()) return u"—"_s;
  QStringList items;
  // String items are taken directly and others go through textOf(): ["Art", 7] gives two items
  // joined by a comma.
  for (const Json &item : *value) items << (item.is_string() ? qs(item.get<std::string>()) : textOf(item));
  return items.join(u", "_s);
}

QString profileRoleLabel(const QString &role) { return role.isEmpty() ? u"—"_s : firstUpper(role); }

ProfileView profileView(const ProfileData &d, const ProfileSessionFacts &s) {
  ProfileView v;
  v.name = displayName(d, s);
  v.roleLabel = profileRoleLabel(s.role);
  const bool parent = s.role == u"parent";
  const bool student = s.role == u"student";
  // The empty object stands in for missing records. g, sp and st may refer to it, so it has to be
  // declared before them and live until the view is built.
  const Json none = Json::object();
  const Json &g = d.guardian ? *d.guardian : none;
  const Json &sp = d.student && d.student->is_object() ? *d.student : none;
  const Json *st = member(sp, "student");
  if (!st || !st->is_object()) st = &none;
  const Json *stp = member(st, "profile");
  const Json &p = d.staffProfile;

  ProfileSection account{u"Account"_s,
                         {row(u"Full Name"_s, v.name), row(u"Email"_s, emailText(d, s)), row(u"Role"_s, v.roleLabel),
                          row(u"School"_s, dashText(s.schoolName))}};
  // The Account section is there for all roles; its first four rows are shared and these branches
  // append the rest.
  if (parent) {
    account.rows << row(u"Phone"_s, profileDash(member(g, "phone")))
                 << row(u"Relationship"_s, profileDash(member(g, "relation")));
  } else if (student) {
    account.rows << row(u"Phone"_s, profileDash(member(sp, "phone")))
                 << row(u"Admission No."_s, profileDash(member(st, "admission_no")));
  } else {
    account.rows << row(u"Phone"_s, d.staff ? optText(d.staff->phone) : u"—"_s)
                 << row(u"Employee ID"_s, d.staff ? dashText(d.staff->employeeNo) : u"—"_s)
                 << row(u"Designation"_s, d.staff ? dashText(d.staff->designation) : u"—"_s)
                 << row(u"Department"_s, profileDash(member(p, "department")))
                 << row(u"Joined On"_s, profileDate(member(p, "joiningDate")));
  }
  v.sections << account;

  if (student) {
    const Json *guardians = member(sp, "guardians");
    v.sections << ProfileSection{
        u"Personal Information"_s,
        {row(u"Full Name"_s, v.name), row(u"Gender"_s, dashText(firstUpper(valueText(member(st, "gender"))))),
         row(u"Date of Birth"_s, profileDate(member(st, "date_of_birth"))),
         row(u"Blood Group"_s, profileDash(member(stp, "bloodGroup"))),
         row(u"Nationality"_s, profileDash(member(stp, "nationality"))),
         row(u"Father's Name"_s, profileDash(guardianOf(guardians, {"father", "guardian_father"}))),
         row(u"Mother's Name"_s, profileDash(guardianOf(guardians, {"mother", "guardian_mother"}))),
         row(u"Contact Number"_s, profileDash(member(sp, "phone"))),
         row(u"Email Address"_s, profileDash(member(sp, "email"))),
         row(u"Address"_s, profileDash(member(stp, "address")))}};
    v.sections << ProfileSection{u"Academic Information"_s,
                                 {row(u"Class"_s, profileDash(member(sp, "class_name"))),
                                  row(u"Section"_s, profileDash(member(sp, "section_name"))),
                                  row(u"Admission No."_s, profileDash(member(st, "admission_no"))),
                                  row(u"Roll No."_s, profileDash(member(st, "roll_no"))),
                                  row(u"Academic Year"_s, profileDash(member(sp, "academic_year"))),
                                  row(u"Status"_s, profileDash(member(st, "status"))),
                                  row(u"Class Teacher"_s, profileDash(member(sp, "class_teacher")))}};
    const QList<ProfileRow> rows = guardianRows(guardians);
    // The section is left out when no usable guardian was found, so no empty card appears.
    if (!rows.isEmpty()) v.sections << ProfileSection{u"Guardians"_s, rows};
  } else if (!parent) {
    QString emergency = u"—"_s;
    // The relation is used only beside a contact: "Ann" and "sister" give "Ann (sister)", while a
    // relation without a contact leaves the dash.
    if (const Json *contact = member(p, "emergencyContact"); contact && !contact->is_null()) {
      emergency = valueText(contact);
      const QString rel = valueText(member(p, "emergencyRelation"));
      if (!rel.isEmpty()) emergency += u" ("_s + rel + u")"_s;
      emergency = dashText(emergency);
    }
    v.sections << ProfileSection{u"Personal Information"_s,
                                 {row(u"Date of Birth"_s, profileDate(member(p, "dob"))),
                                  row(u"Gender"_s, profileDash(member(p, "gender"))),
                                  row(u"Address"_s, profileDash(member(p, "address"))),
                                  row(u"Emergency Contact"_s, emergency),
                                  row(u"Blood Group"_s, profileDash(member(p, "bloodGroup")))}};
    v.sections << ProfileSection{u"Professional Information"_s,
                                 {row(u"Department"_s, profileDash(member(p, "department"))),
                                  row(u"Designation"_s, d.staff ? dashText(d.staff->designation) : u"—"_s),
                                  row(u"Subjects"_s, profileList(member(p, "subjects"))),
                                  row(u"Qualification"_s, profileDash(member(p, "qualification"))),
                                  row(u"Classes Assigned"_s, profileList(member(p, "classes")))}};
  }
  if (parent) {
    const Json *children = member(g, "children");
    QList<ProfileRow> rows;
    // Entries that are not objects are skipped. A child's name becomes the row's label and the
    // admission number its value; without rows there is no Children section.
    if (children && children->is_array())
      for (const Json &c : *children)
        if (c.is_object()) rows << row(valueText(member(c, "name")), profileDash(member(c, "admission_no")));
    if (!rows.isEmpty()) v.sections << ProfileSection{u"Children"_s, rows};
  }
  return v;
}

QString profileRoleLine(const ProfileData &d, const ProfileSessionFacts &s) {
  if (s.role == u"parent") return u"Parent"_s;
  if (s.role == u"student") {
    const Json *label = d.student ? member(&*d.student, "class_label") : nullptr;
    const QString text = valueText(label);
    // A student is shown by class label, with the plain word as fallback when the record or the
    // label is missing.
    return text.isEmpty() ? u"Student"_s : text;
  }
  const QString designation = d.staff ? d.staff->designation.trimmed() : QString();
  // A staff member's designation replaces the role label when it is not blank.
  QString line = designation.isEmpty() ? profileRoleLabel(s.role) : designation;
  if (const Json *subjects = member(d.staffProfile, "subjects"); subjects && subjects->is_array() && !subjects->empty()) {
    const QString first = valueText(&(*subjects)[0]);
    // The first subject goes in front unless the line already names it, in any case: "Maths" and
    // "Teacher" give "Maths · Teacher", but "maths teacher" stays as it is.
    if (!first.isEmpty() && !line.contains(first, Qt::CaseInsensitive)) line = first + u" · "_s + line;
  }
  return line;
}

} // namespace kavrel::account
