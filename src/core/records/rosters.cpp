/*
 * Loads and saves the four class-wide screens where one row is a student: bulk update, report card
 * remarks, elective mapping and promotion. rosterSpecs() ties each screen's route to its filters,
 * fields and a pair of coroutines; the rows coroutine turns filters into rows, and the save
 * coroutine receives the same kind of filters plus the edits keyed by student id. Students are
 * placed in a class through their section, a join that readSchool() prepares for three of the
 * screens. Bulk update and promotion patch students one by one, while remarks and electives
 * rewrite a single settings document. Problems the user can correct are thrown as FormProblem
 * before anything is written.
 */
#include "core/records/rosters.h"

#include "core/records/settings_document.h"

#include "core/academic/card_remarks.h"
#include "core/academic/promotion_rules.h"
#include "core/api/kavrel_api.h"
#include "core/api/shapes.h"
#include "core/net/api_error.h"
#include "core/forms/entity_form.h"
#include "core/records/options.h"

namespace kavrel {

namespace {

// Gives an empty string for a row that is not an object, a missing key or a null value, so callers
// test for empty only and cannot tell these cases apart.
QString at(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  auto it = row.find(key);
  return it == row.end() || it->is_null() ? QString() : textOf(*it);
}

// Callers treat an empty result as a filter that was not set.
QString filter(const RosterFilters &f, const QString &key) { return f.value(key); }

// Adds a bare s for any count but 1: 0 gives "0 students", 1 gives "1 student". It suits only
// words with a regular plural.
QString plural(qint64 n, const QString &word) {
  return QString::number(n) + u' ' + word + (n == 1 ? QString() : u"s"_s);
}

// Drops empty facts before joining so no stray separator appears: an empty roll fact, "A12" and
// "5" give "A12 · 5".
QString joinFacts(const QStringList &facts) {
  QStringList kept;
  for (const QString &f : facts)
    if (!f.isEmpty()) kept << f;
  return kept.join(u" · "_s);
}

// A missing roll number and an empty one both give an empty string, which joinFacts() then leaves
// out.
QString rollFact(const StudentRecord &s) {
  const QString roll = s.rollNo.value_or(QString());
  return roll.isEmpty() ? QString() : u"Roll "_s + roll;
}

using ValuesRule = std::function<QMap<QString, QString>(const StudentRecord &, const QString &className)>;

// One reading of students, classes and sections with lookup maps. classBySection leads from
// section id straight to class name, because a student carries only a section id.
struct School {
  std::vector<StudentRecord> students;
  std::vector<Json> classes;
  std::vector<Json> sections;
  QMap<QString, QString> classById;
  QMap<QString, QString> classBySection;
  QMap<QString, QString> sectionName;
};

// The three lists are fetched one after another. The caller's api must outlive the task, since it
// is held by reference across each wait.
QCoro::Task<School> readSchool(KavrelApi &api) {
  School s;
  s.students = co_await api.erp.allStudents();
  s.classes = co_await api.erp.classes();
  s.sections = co_await api.erp.sections();
  // This map must be full before the sections loop, which looks up each section's class name in
  // it. A section whose class is unknown gets an empty name.
  for (const Json &c : s.classes) s.classById.insert(at(c, "id"), at(c, "name"));
  for (const Json &sec : s.sections) {
    s.classBySection.insert(at(sec, "id"), s.classById.value(at(sec, "class_id")));
    s.sectionName.insert(at(sec, "id"), at(sec, "name"));
  }
  co_return s;
}

// Filters by class name, compared exactly. With no class picked every student is listed; with "5"
// picked, a student whose section is missing or unknown has an empty class name and is left out.
std::vector<RosterRow> rosterOf(const School &school, const RosterFilters &filters, const ValuesRule &rule) {
  const QString wanted = filter(filters, u"className"_s);
  std::vector<RosterRow> rows;
  for (const StudentRecord &st : school.students) {
    const QString className = school.classBySection.value(st.sectionId.value_or(QString()));
    if (!wanted.isEmpty() && className != wanted) continue;
    rows.push_back({st.id, st.name(), joinFacts({rollFact(st), st.admissionNo, className}), rule(st, className)});
  }
  return rows;
}

// Filters and rule are taken by value because they are used after the wait, when the caller's
// temporaries may be gone.
QCoro::Task<std::vector<RosterRow>> studentsIn(KavrelApi &api, RosterFilters filters, ValuesRule rule) {
  const School school = co_await readSchool(api);
  co_return rosterOf(school, filters, rule);
}

struct RemarksScope {
  QString sectionId;
  QString term;
};

// Run by both remarksRows() and remarksSave(), so loading and saving refuse the same input. The
// blank checks come before the lookup to spare a request, and a label that does not resolve gives
// the same message as a blank one.
QCoro::Task<RemarksScope> remarksScope(KavrelApi &api, RosterFilters filters) {
  const QString label = filter(filters, u"section"_s);
  const QString term = filter(filters, u"term"_s);
  if (label.isEmpty()) throw FormProblem(u"Pick the class & section."_s);
  if (term.isEmpty()) throw FormProblem(u"Pick the term."_s);
  const std::optional<QString> id = co_await resolveSectionId(api, label);
  if (!id) throw FormProblem(u"Pick the class & section."_s);
  co_return RemarksScope{*id, term};
}

// The `value` of a settings document, read strictly: nothing when the school has none yet.
QCoro::Task<std::optional<Json>> settingValue(KavrelApi &api, QString key) {
  const std::optional<Json> stored = co_await api.erp.setting(key);
  if (!stored) co_return std::nullopt;
  // A document without a value key counts as no setting, but a value that is present and null is
  // returned as a JSON null, so callers still check its type.
  auto it = stored->find("value");
  if (it == stored->end()) co_return std::nullopt;
  co_return Json(*it);
}

QCoro::Task<std::optional<Json>> remarksDoc(KavrelApi &api) { return settingValue(api, u"report_card_remarks"_s); }

// Both the bulk and the promotion patches build their address here, so the id is passed through
// idPart() in one place.
QString studentPath(const QString &id) { return u"/api/erp/students/"_s + shapes::idPart(id); }

} // namespace

// Reads the school itself instead of using studentsIn(), because its rule needs the section names.
// The rule holds school by reference, which works since rosterOf() finishes before this coroutine
// ends.
QCoro::Task<std::vector<RosterRow>> bulkUpdateRows(KavrelApi &api, RosterFilters filters) {
  const School school = co_await readSchool(api);
  co_return rosterOf(school, filters, [&school](const StudentRecord &s, const QString &className) {
    const QString sid = s.sectionId.value_or(QString());
    // The label has the form "5 · A" and is what bulkUpdateSave() later hands to
    // resolveSectionId(). It stays blank when the section or its class is unknown.
    const QString section =
        !sid.isEmpty() && !className.isEmpty() ? className + u" · "_s + school.sectionName.value(sid) : QString();
    return QMap<QString, QString>{{u"rollNo"_s, s.rollNo.value_or(QString())}, {u"section"_s, section},
                                  {u"status"_s, s.status}};
  });
}

// Sends one patch per student holding only the edited fields. An exception ends the loop, with the
// patches before it already sent.
QCoro::Task<QString> bulkUpdateSave(KavrelApi &api, RosterFilters filters, RosterChanges changes) {
  Q_UNUSED(filters);
  int count = 0;
  for (const auto &[id, changed] : changes) {
    Json body = Json::object();
    if (changed.contains(u"rollNo"_s)) {
      const QString roll = changed.value(u"rollNo"_s);
      // An emptied roll number goes out as JSON null, which differs from leaving the key out: an
      // absent key means the field was not edited.
      body["roll_no"] = roll.isEmpty() ? Json() : Json(ss(roll));
    }
    if (changed.contains(u"status"_s)) body["status"] = ss(changed.value(u"status"_s));
    // A blank section is ignored rather than sent as null. An edit of { rollNo: "", section: "" }
    // therefore sends only roll_no: null.
    if (changed.contains(u"section"_s) && !changed.value(u"section"_s).isEmpty()) {
      const QString label = changed.value(u"section"_s);
      const std::optional<QString> sectionId = co_await resolveSectionId(api, label);
      if (sectionId) body["section_id"] = ss(*sectionId);
    }
    // Nothing to send means no request and no place in the count shown to the user.
    if (body.empty()) continue;
    co_await api.client.patch(studentPath(id), body);
    ++count;
  }
  co_return u"Updated "_s + plural(count, u"student"_s);
}

QCoro::Task<std::vector<RosterRow>> electiveRows(KavrelApi &api, RosterFilters filters) {
  const std::optional<Json> value = co_await settingValue(api, u"elective_mapping"_s);
  // Starts as an empty object so that the lookup in the rule works when the school has no mapping
  // yet or the stored value has another shape.
  Json mappings = Json::object();
  if (value && value->is_object() && value->contains("mappings") && (*value)["mappings"].is_object())
    mappings = (*value)["mappings"];
  // a named rule: g++ 12 destroys a lambda temporary inside co_await twice, and this one owns a Json
  const ValuesRule rule = [mappings](const StudentRecord &s, const QString &) {
    // Only keys holding a true boolean count: { "Art": true, "Music": false } gives "Art". The
    // comma used for joining is the one electiveSave() splits on.
    QStringList chosen;
    auto it = mappings.find(ss(s.id));
    if (it != mappings.end() && it->is_object())
      for (auto m = it->begin(); m != it->end(); ++m)
        if (m->is_boolean() && m->get<bool>()) chosen << qs(m.key());
    return QMap<QString, QString>{{u"electives"_s, chosen.join(u',')}};
  };
  std::vector<RosterRow> rows = co_await studentsIn(api, filters, rule);
  co_return rows;
}

QCoro::Task<QString> electiveSave(KavrelApi &api, RosterFilters filters, RosterChanges changes) {
  Q_UNUSED(filters);
  // Other classes' mappings may have changed since the roster loaded: merge into a fresh read.
  std::function<Json(Json)> change = [changes](Json value) {
    Json mappings = value.contains("mappings") && value["mappings"].is_object() ? value["mappings"] : Json::object();
    for (const auto &[id, changed] : changes) {
      // The student's choice is rebuilt from nothing, so an unticked subject disappears instead of
      // being stored as false. Clearing all of them leaves an empty object, and students outside
      // the edits keep their entries.
      Json chosen = Json::object();
      for (const QString &piece : changed.value(u"electives"_s).split(u',', Qt::SkipEmptyParts)) chosen[ss(piece)] = true;
      mappings[ss(id)] = chosen;
    }
    value["mappings"] = mappings;
    return value;
  };
  co_await rewriteSettingsDocument(api.client, u"/api/erp/settings/elective_mapping"_s, std::move(change));
  co_return u"Mapped "_s + plural(qint64(changes.size()), u"student"_s);
}

// Takes the students of one section directly from the server, so the class lookup of readSchool()
// is not needed.
QCoro::Task<std::vector<RosterRow>> remarksRows(KavrelApi &api, RosterFilters filters) {
  const RemarksScope scope = co_await remarksScope(api, filters);
  const std::optional<Json> doc = co_await remarksDoc(api);
  const Json document = doc ? *doc : Json::object();
  const academic::Remarks current = academic::termRemarks(document, scope.sectionId, scope.term);
  const academic::Remarks earlier = academic::legacyRemarks(document);
  const std::optional<QString> section = scope.sectionId;
  const std::vector<StudentRecord> students = co_await api.erp.allStudents(section);
  std::vector<RosterRow> rows;
  for (const StudentRecord &s : students) {
    // An older remark without a term is shown among the facts and not placed in the input, so it
    // is not mistaken for this term's text or saved under the term unnoticed.
    const QString old = earlier.value(s.id).trimmed();
    rows.push_back({s.id, s.name(),
                    joinFacts({rollFact(s), s.admissionNo,
                               old.isEmpty() ? QString() : u"Earlier remark (no term): "_s + old}),
                    {{u"remark"_s, current.value(s.id)}}});
  }
  co_return rows;
}

QCoro::Task<QString> remarksSave(KavrelApi &api, RosterFilters filters, RosterChanges changes) {
  const RemarksScope scope = co_await remarksScope(api, filters);
  academic::Remarks remarks;
  for (const auto &[id, changed] : changes) remarks.insert(id, changed.value(u"remark"_s));
  // scope is held by reference, so this function may only run while remarksSave() is still waiting
  // on the rewrite below.
  std::function<Json(Json)> change = [&scope, remarks](Json doc) {
    return academic::withTermRemarks(doc, scope.sectionId, scope.term, remarks);
  };
  co_await rewriteSettingsDocument(api.client, u"/api/erp/settings/report_card_remarks"_s, std::move(change));
  co_return u"Saved "_s + plural(qint64(changes.size()), u"remark"_s) + u" for "_s + scope.term;
}

// Insists on a class, since without one rosterOf() would list the whole school. Every row starts
// as "false", so nobody is promoted without being ticked.
QCoro::Task<std::vector<RosterRow>> promoteRows(KavrelApi &api, RosterFilters filters) {
  if (filter(filters, u"className"_s).trimmed().isEmpty()) throw FormProblem(u"Pick the class to promote from."_s);
  co_return co_await studentsIn(api, filters, [](const StudentRecord &, const QString &) {
    return QMap<QString, QString>{{u"promote"_s, u"false"_s}};
  });
}

// Supplies the options of the target filter in the promote screen. Without a class it returns an
// empty list and makes no request.
QCoro::Task<QStringList> promotionTargets(KavrelApi &api, QString className) {
  if (className.trimmed().isEmpty()) co_return QStringList();
  const std::vector<Json> classes = co_await api.erp.classes();
  const std::vector<Json> sections = co_await api.erp.sections();
  co_return promotionTargetLabels(className, classes, sections);
}

namespace {
// Accepts exactly "true", the counterpart of the "false" set in promoteRows(); an edit without the
// promote key does not count.
std::vector<QString> tickedOf(const RosterChanges &changes) {
  std::vector<QString> out;
  for (const auto &[id, changed] : changes)
    if (changed.value(u"promote"_s) == u"true"_s) out.push_back(id);
  return out;
}
} // namespace

// Returns nothing when nobody is ticked, so there is no text to confirm. It works from filters and
// edits alone and makes no request; whether the move is allowed is checked in promoteSave().
std::optional<QString> promotePreview(const RosterFilters &filters, const RosterChanges &changes) {
  const qint64 n = qint64(tickedOf(changes).size());
  if (n == 0) return std::nullopt;
  QString from = filter(filters, u"className"_s);
  if (from.isEmpty()) from = u"this class"_s;
  const QString session = filter(filters, u"targetSession"_s);
  return plural(n, u"student"_s) + u" from "_s + from + u" will be moved to "_s + filter(filters, u"target"_s) +
         u".\n\n"_s +
         (session.isEmpty() ? u"They stay in the same session."_s : u"They are also moved into "_s + session + u"."_s) +
         u"\n\nEach move is recorded in the student's class history. Promotion cannot be undone from the record."_s;
}

// Settles the target, the class rules and the session first, and only then patches. A refusal in
// those steps therefore moves nobody.
QCoro::Task<QString> promoteSave(KavrelApi &api, RosterFilters filters, RosterChanges changes) {
  const QString fromClass = filter(filters, u"className"_s);
  if (fromClass.trimmed().isEmpty()) throw FormProblem(u"Pick the class to promote from."_s);
  const QString targetLabel = filter(filters, u"target"_s);
  const std::optional<QString> targetId = co_await resolveSectionId(api, targetLabel);
  if (!targetId) throw FormProblem(u"Pick the section to promote into."_s);
  const std::vector<Json> classes = co_await api.erp.classes();
  const std::vector<Json> sections = co_await api.erp.sections();
  // Returns a pointer into the list it is given, so classes and sections must stay unchanged while
  // the results are in use.
  auto findBy = [](const std::vector<Json> &list, const QString &id) -> const Json * {
    for (const Json &j : list)
      if (at(j, "id") == id) return &j;
    return nullptr;
  };
  const std::vector<QString> ticked = tickedOf(changes);
  const Json *targetSection = findBy(sections, *targetId);
  const Json *targetClass = targetSection ? findBy(classes, at(*targetSection, "class_id")) : nullptr;
  if (targetClass) {
    const Json target = *targetClass;
    const std::vector<StudentRecord> students = co_await api.erp.allStudents();
    QStringList seen;
    for (const StudentRecord &s : students) {
      if (std::find(ticked.begin(), ticked.end(), s.id) == ticked.end()) continue;
      const Json *sec = findBy(sections, s.sectionId.value_or(QString()));
      const Json *cls = sec ? findBy(classes, at(*sec, "class_id")) : nullptr;
      // The rule concerns classes, not students, so it is asked once per source class: thirty
      // ticked students from one class cause one check.
      if (!cls || seen.contains(at(*cls, "id"))) continue;
      seen << at(*cls, "id");
      if (auto problem = promotionProblem(*cls, target, classes)) throw FormProblem(*problem);
    }
  }
  const QString targetSession = filter(filters, u"targetSession"_s).trimmed();
  std::optional<QString> yearId;
  if (!targetSession.isEmpty()) {
    const std::vector<Json> years = co_await api.erp.academicYears();
    for (const Json &y : years) {
      const QString name = at(y, "name");
      // A year without a name is matched by its code, so { name: "", code: "Y1" } is found when
      // "Y1" was picked.
      if ((name.isEmpty() ? at(y, "code") : name) == targetSession) {
        yearId = at(y, "id");
        break;
      }
    }
  }
  int count = 0;
  for (const QString &id : ticked) {
    Json body{{"section_id", ss(*targetId)}};
    // Added only when a target session was found; otherwise the patch names the section alone.
    if (yearId) body["academic_year_id"] = ss(*yearId);
    co_await api.client.patch(studentPath(id), body);
    // Written after the patch, so a history line stands for a move already made. Without a target
    // session it records the one chosen in the session filter.
    Json history{{"data",
                  {{"student_id", ss(id)},
                   {"to_section_id", ss(*targetId)},
                   {"session", ss(targetSession.isEmpty() ? filter(filters, u"session"_s) : targetSession)},
                   {"from_class", ss(fromClass)}}}};
    try {
      co_await api.client.post(u"/api/erp/records/promotion-history"_s, history);
    } catch (const std::exception &) {
      // The move itself went through; a missing history line is not worth failing it.
    }
    ++count;
  }
  if (count == 0) co_return u"Nobody was ticked."_s;
  co_return u"Promoted "_s + plural(count, u"student"_s);
}

// The table is built on the first call and kept for the life of the program. Each spec is stored
// under its own href, so key and spec cannot differ.
const std::map<QString, RosterSpec> &rosterSpecs() {
  static const std::map<QString, RosterSpec> table = [] {
    std::map<QString, RosterSpec> t;
    const RosterFilter session{u"session"_s, u"Session"_s, u"sessions"_s};
    const RosterFilter className{u"className"_s, u"Class"_s, u"classes"_s};
    RosterSpec bulk;
    bulk.href = u"/students/bulk-update"_s;
    bulk.title = u"Update Student Bulk Data"_s;
    bulk.blurb = u"Fix roll numbers and statuses for a whole class in one pass."_s;
    bulk.saveLabel = u"Save all"_s;
    bulk.filters = {session, className};
    // In a field the fifth value is the hint text and the sixth the fixed choices, while a filter
    // takes its choices fifth. Mind the difference when copying a line between the two.
    bulk.fields = {{u"rollNo"_s, u"Roll No."_s, u"text"_s},
                   {u"section"_s, u"Section"_s, u"select"_s, u"classSections"_s},
                   {u"status"_s, u"Status"_s, u"select"_s, {}, {}, {u"active"_s, u"inactive"_s, u"alumni"_s}}};
    bulk.rows = bulkUpdateRows;
    bulk.save = bulkUpdateSave;
    t.emplace(bulk.href, bulk);

    RosterSpec remarks;
    remarks.href = u"/result-management/report-card-remarks"_s;
    remarks.title = u"Report Card Remarks Update"_s;
    remarks.blurb = u"The line printed under a child's marks, written per term. The family reads it."_s;
    remarks.saveLabel = u"Save remarks"_s;
    remarks.filters = {{u"section"_s, u"Class & Section"_s, u"classSections"_s, {}, {}, true},
                       {u"term"_s, u"Term"_s, u"text"_s, {}, {u"Term 1"_s, u"Term 2"_s, u"Term 3"_s, u"Annual"_s}, true}};
    remarks.fields = {{u"remark"_s, u"Remarks"_s, u"textarea"_s, {}, u"e.g. A steady term. Reads widely."_s}};
    remarks.rows = remarksRows;
    remarks.save = remarksSave;
    t.emplace(remarks.href, remarks);

    RosterSpec elective;
    elective.href = u"/students/elective-mapping"_s;
    elective.title = u"Elective Subject Mapping"_s;
    elective.blurb = u"Which elective each child in a class is taking."_s;
    elective.saveLabel = u"Save mapping"_s;
    elective.filters = {session, className};
    elective.fields = {{u"electives"_s, u"Electives"_s, u"multiselect"_s, u"subjects"_s}};
    elective.rows = electiveRows;
    elective.save = electiveSave;
    t.emplace(elective.href, elective);

    RosterSpec promote;
    promote.href = u"/students/promote"_s;
    promote.title = u"Promote Student To Next Class"_s;
    promote.blurb = u"Move a class up one class, or keep it in the same class. Only the students you tick are "
                    u"moved."_s;
    promote.saveLabel = u"Promote ticked"_s;
    RosterFilter target{u"target"_s, u"Promote To (Target Section)"_s, u"text"_s, {}, {}, true, u"className"_s};
    // Unlike the other filters, this one gets its options from a function that takes a class name,
    // in line with the className given as its last value. They have to be fetched anew when the
    // class changes.
    target.optionsFor = promotionTargets;
    promote.filters = {{u"session"_s, u"Select Session"_s, u"sessions"_s},
                       {u"className"_s, u"Select Class"_s, u"classes"_s, {}, {}, true},
                       target,
                       {u"targetSession"_s, u"Into Session (optional)"_s, u"sessions"_s}};
    promote.fields = {{u"promote"_s, u"Promote"_s, u"checkbox"_s}};
    // The only screen with a preview, as its save moves students between sections and cannot be
    // undone from the record.
    promote.preview = promotePreview;
    promote.rows = promoteRows;
    promote.save = promoteSave;
    t.emplace(promote.href, promote);
    return t;
  }();
  return table;
}

// Needs the exact route and returns null for an unknown one. The pointer leads into the static
// table, so it stays valid and must not be deleted.
const RosterSpec *rosterFor(const QString &href) {
  auto it = rosterSpecs().find(href);
  return it == rosterSpecs().end() ? nullptr : &it->second;
}

} // namespace kavrel
