/*
 * Builds the class list from JSON rows, holds the edits made to it and saves them over the
 * network. groupClasses() gives sorted groups, from which ClassesDraft fills two equal lists,
 * loaded and classes; the edit methods change classes and the lists of removed ids, and pending()
 * finds changes by matching ids between the two. Rows made here carry an id starting with "new-"
 * until the server names them, and that prefix decides between adding and changing.
 * applyClassesDraft() walks the same differences, awaits one request at a time and folds each
 * success into a second draft, where a failed request leaves its difference standing.
 */
#include "features/setup/classes_logic.h"

#include "core/net/api_error.h"
#include "core/values/bounded_number.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kavrel::setup {

namespace {

// The position is the rank: "Nursery" is 0, "1" is 3 and "12" is 14. addClass() also stores it as
// the new class's level, so an entry put in the middle shifts the level given to those after it.
const QStringList kRanks{u"Nursery"_s, u"LKG"_s, u"UKG"_s, u"1"_s, u"2"_s,  u"3"_s,  u"4"_s, u"5"_s,
                         u"6"_s,       u"7"_s,   u"8"_s,   u"9"_s, u"10"_s, u"11"_s, u"12"_s};
// addClass() takes letters by index, so its clamp to 6 must not exceed the number of entries here.
const QStringList kLetters{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s};

// Shared by all drafts in the process and not reset, so temporary ids from two drafts do not
// collide. It is a plain int without a lock, so newTempId() belongs on one thread.
int counter = 1;

// A row that is not an object, an absent key and a null all read as an empty string, so callers
// can pass rows unchecked.
QString text(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  auto it = row.find(key);
  return it == row.end() || it->is_null() ? QString() : textOf(*it);
}

int whole(const Json &row, const char *key) {
  if (!row.is_object()) return 0;
  auto it = row.find(key);
  if (it == row.end()) return 0;
  // past what a count holds reads as 0, as an unreadable value does
  return it->is_null() ? 0 : boundedInt(*it).value_or(0);
}

bool allDigits(const QString &name) {
  static const QRegularExpression digits(u"^[0-9]+$"_s);
  return digits.match(name).hasMatch();
}

QString errorText(const std::exception &e) {
  if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->message;
  return QString::fromUtf8(e.what());
}

// Both structs are filled by position. SectionView has teacherId before capacity and DraftSection
// has them the other way round, so a change of field order must be followed here.
DraftClass draftOf(const ClassGroup &g) {
  DraftClass c{g.id, g.name, g.level, {}};
  for (const SectionView &s : g.sections) c.sections.push_back({s.id, s.name, s.capacity, s.teacherId});
  return c;
}

// Empty means the reply gave no usable id. A null reply arrives here as true, put there by
// Run::step(), and gives empty too.
QString idFrom(const Json &reply) {
  if (!reply.is_object()) return {};
  return text(reply, "id");
}

} // namespace

bool isTempId(const QString &id) { return id.startsWith(u"new-"_s); }
QString newTempId() { return u"new-"_s + QString::number(counter++); }

// The pointer leads into the sections vector and holds until that vector changes.
const DraftSection *DraftClass::section(const QString &sectionId) const {
  for (const DraftSection &s : sections)
    if (s.id == sectionId) return &s;
  return nullptr;
}

// Sections find their class by class_id; one that matches no class row is left out of the result.
std::vector<ClassGroup> groupClasses(const std::vector<Json> &classRows, const std::vector<Json> &sectionRows) {
  std::vector<ClassGroup> out;
  for (const Json &row : classRows) {
    ClassGroup g{text(row, "id"), text(row, "name"), whole(row, "level"), {}};
    for (const Json &s : sectionRows) {
      if (text(s, "class_id") != g.id) continue;
      g.sections.push_back({text(s, "id"), text(s, "name"), text(s, "class_teacher_id"), whole(s, "capacity")});
    }
    std::stable_sort(g.sections.begin(), g.sections.end(),
                     [](const SectionView &a, const SectionView &b) { return a.name < b.name; });
    out.push_back(std::move(g));
  }
  // Names outside kRanks share rank 999, so they come last, ordered among themselves by name:
  // "LKG", "5", "Art", "Music".
  std::stable_sort(out.begin(), out.end(), [](const ClassGroup &a, const ClassGroup &b) {
    const int ra = classRank(a.name), rb = classRank(b.name);
    return ra != rb ? ra < rb : a.name < b.name;
  });
  return out;
}

// insert() overwrites, so when a section id occurs twice the last count stands; they are not added
// up.
QHash<QString, int> sectionCounts(const std::vector<Json> &rows) {
  QHash<QString, int> out;
  for (const Json &row : rows)
    if (row.is_object()) out.insert(text(row, "section_id"), whole(row, "count"));
  return out;
}

// Matching is case-sensitive. The 999 for an unlisted name is also what addClass() tests for, so
// the two must change together.
int classRank(const QString &name) {
  qsizetype at = kRanks.indexOf(name);
  // "Class 5" ranks as 5: schools that name their classes in full keep their teaching order
  if (at < 0 && name.startsWith(u"Class "_s)) at = kRanks.indexOf(name.mid(6));
  return at < 0 ? 999 : int(at);
}

QString classFullLabel(const QString &name) { return allDigits(name) ? u"Class "_s + name : name; }

// "Nursery" becomes "Nur" and "LKG" stays as it is. A name made of digits is kept whole at
// whatever length, since a cut number would read as another class.
QString classShortLabel(const QString &name) {
  // "Class 10" shows its number, as "10" does
  if (name.startsWith(u"Class "_s) && allDigits(name.mid(6))) return name.mid(6);
  return allDigits(name) || name.size() <= 3 ? name : name.left(3);
}

std::optional<int> parseCapacity(const QString &t) {
  const BoundedNumber n = readBounded(t, u"Capacity"_s, countRule(200, 1));
  if (!n.whole()) return std::nullopt;
  return int(*n.whole());
}

// Both lists start equal, so pending() is empty until an edit is made.
ClassesDraft::ClassesDraft(const std::vector<ClassGroup> &groups) {
  for (const ClassGroup &g : groups) loaded.push_back(draftOf(g));
  classes = loaded;
}

// Searches loaded, so a class added in the draft gives nullptr. The pointer holds until loaded
// changes.
const DraftClass *ClassesDraft::serverClass(const QString &id) const {
  for (const DraftClass &c : loaded)
    if (c.id == id) return &c;
  return nullptr;
}

// Returns the sentence to show when the add is refused and nullopt when the class is in the draft.
// The checks come before any change, so a refusal leaves the draft as it was.
std::optional<QString> ClassesDraft::addClass(const QString &rawName, int capacity, int sectionCount,
                                              const QString &teacherId) {
  const QString name = rawName.trimmed();
  if (name.isEmpty()) return u"Class name is required."_s;
  // Compares with the working copy, ignoring case: "lkg" is refused while "LKG" is there, but the
  // name is free again once that class has been removed from the draft.
  for (const DraftClass &c : classes)
    if (c.name.compare(name, Qt::CaseInsensitive) == 0) return u"That class already exists."_s;
  if (capacity < 1 || capacity > 200) return u"Capacity must be between 1 and 200."_s;
  const int rank = classRank(name);
  // An unlisted name gets level 0 instead of 999. For a listed one the rank is the level, so "5"
  // is stored with level 7.
  DraftClass c{newTempId(), name, rank == 999 ? 0 : std::clamp(rank, 0, 20), {}};
  const int count = std::clamp(sectionCount, 1, 6);
  for (int i = 0; i < count; ++i) c.sections.push_back({newTempId(), kLetters[i], capacity, teacherId});
  classes.push_back(std::move(c));
  // The sort goes by rank alone and is stable, so classes of equal rank keep their order and the
  // new one lands after them.
  std::stable_sort(classes.begin(), classes.end(),
                   [](const DraftClass &a, const DraftClass &b) { return classRank(a.name) < classRank(b.name); });
  return std::nullopt;
}

bool ClassesDraft::addSection(const QString &classId) {
  auto c = std::find_if(classes.begin(), classes.end(), [&](const DraftClass &x) { return x.id == classId; });
  if (c == classes.end()) return false;
  // The first free letter is taken, so a class with A and C gets B. With all six in use, or an
  // unknown class, the result is false and nothing changes.
  for (const QString &letter : kLetters) {
    const bool taken = std::any_of(c->sections.begin(), c->sections.end(),
                                   [&](const DraftSection &s) { return s.name == letter; });
    if (taken) continue;
    c->sections.push_back({newTempId(), letter, 40, {}});
    return true;
  }
  return false;
}

// Unknown ids change nothing. The capacity is clamped here, not refused as in addClass(): 250
// becomes 200.
void ClassesDraft::editSection(const QString &classId, const QString &sectionId, int capacity, const QString &teacherId) {
  for (DraftClass &c : classes) {
    if (c.id != classId) continue;
    for (DraftSection &s : c.sections) {
      if (s.id != sectionId) continue;
      s.capacity = std::clamp(capacity, 1, 200);
      s.teacherId = teacherId;
    }
    return;
  }
}

void ClassesDraft::removeSection(const QString &classId, const QString &sectionId) {
  for (DraftClass &c : classes) {
    if (c.id != classId) continue;
    std::erase_if(c.sections, [&](const DraftSection &s) { return s.id == sectionId; });
    break;
  }
  // A section the server has not seen just disappears. One it holds is noted once, so that a
  // DELETE is sent for it.
  if (!isTempId(sectionId) && !removedSectionIds.contains(sectionId)) removedSectionIds << sectionId;
}

// A blank name is ignored. The class keeps its level and its place in the list.
void ClassesDraft::renameClass(const QString &classId, const QString &rawName) {
  const QString name = rawName.trimmed();
  if (name.isEmpty()) return;
  for (DraftClass &c : classes)
    if (c.id == classId) {
      c.name = name;
      return;
    }
}

// The sections go with the class and are not noted in removedSectionIds, so they get no DELETE of
// their own unless they were removed singly before.
void ClassesDraft::removeClass(const QString &classId) {
  std::erase_if(classes, [&](const DraftClass &c) { return c.id == classId; });
  if (!isTempId(classId) && !removedClassIds.contains(classId)) removedClassIds << classId;
}

// Lines come class by class from the working copy, then removed sections, then removed classes. A
// teacher whose id is not in names is written as "a teacher".
QStringList ClassesDraft::pending(const QHash<QString, QString> &names) const {
  const auto teacher = [&](const QString &id) {
    const QString n = names.value(id);
    return names.contains(id) ? n : u"a teacher"_s;
  };
  QStringList lines;
  for (const DraftClass &c : classes) {
    const DraftClass *was = serverClass(c.id);
    if (c.isNew()) lines << u"Add "_s + classFullLabel(c.name);
    else if (was && was->name != c.name)
      lines << u"Rename "_s + classFullLabel(was->name) + u" to "_s + classFullLabel(c.name);
    for (const DraftSection &s : c.sections) {
      const QString label = u"Section "_s + s.name + u" of "_s + classFullLabel(c.name);
      if (s.isNew()) {
        QString line = u"Add "_s + label + u" (capacity "_s + QString::number(s.capacity);
        if (!s.teacherId.isEmpty()) line += u", teacher "_s + teacher(s.teacherId);
        lines << line + u")"_s;
        continue;
      }
      // A section moved from capacity 40 to 45 and left without its teacher gives one line ending
      // "capacity 40 → 45, class teacher → none".
      const DraftSection *old = was ? was->section(s.id) : nullptr;
      if (!old) continue;
      QStringList changes;
      if (old->capacity != s.capacity)
        changes << u"capacity "_s + QString::number(old->capacity) + u" → "_s + QString::number(s.capacity);
      if (old->teacherId != s.teacherId)
        changes << u"class teacher → "_s + (s.teacherId.isEmpty() ? u"none"_s : teacher(s.teacherId));
      if (!changes.isEmpty()) lines << label + u": "_s + changes.join(u", "_s);
    }
  }
  // Removed sections are no longer in classes, so their names come from loaded.
  for (const QString &id : removedSectionIds)
    for (const DraftClass &c : loaded)
      if (const DraftSection *s = c.section(id)) {
        lines << u"Remove Section "_s + s->name + u" of "_s + classFullLabel(c.name);
        break;
      }
  for (const QString &id : removedClassIds)
    if (const DraftClass *c = serverClass(id)) lines << u"Remove "_s + classFullLabel(c->name);
  return lines;
}

namespace {

// The run's bookkeeping: each completed request also lands in `after`.
struct Run {
  ClassesSend send;
  ApplyResult result;

  // Turns an exception into a recorded failure, so one refused request does not stop the run. The
  // caller tells success by the optional holding a value, whatever the reply contains. done counts
  // requests: a new class with two sections, each with a teacher, makes five.
  QCoro::Task<std::optional<Json>> step(QString label, QByteArray method, QString path, std::optional<Json> body) {
    try {
      Json reply = co_await send(method, path, std::move(body));
      ++result.done;
      co_return reply.is_null() ? Json(true) : reply;
    } catch (const std::exception &e) {
      result.failures.push_back({errorText(e), label});
    }
    co_return std::nullopt;
  }

  // Look the class up again after an await or a change to the list: push_back() on loaded can move
  // its elements and leave an older pointer dangling.
  DraftClass *loadedClass(const QString &id) {
    for (DraftClass &c : result.after.loaded)
      if (c.id == id) return &c;
    return nullptr;
  }
  DraftClass *workingClass(const QString &id) {
    for (DraftClass &c : result.after.classes)
      if (c.id == id) return &c;
    return nullptr;
  }
};

// Finds the id of a section just created when the reply to the POST did not give it. It calls send
// directly, so it adds neither to done nor to the failures; an error gives an empty id, which the
// caller reports.
QCoro::Task<QString> lookUpSection(ClassesSend send, QString classId, QString name) {
  try {
    const Json reply = co_await send("GET", u"/api/erp/sections?limit=100&class_id="_s + encodeComponent(classId),
                                     std::nullopt);
    Json rows = Json::array();
    if (reply.is_array()) rows = reply;
    else if (reply.is_object() && reply.contains("items") && reply["items"].is_array()) rows = reply["items"];
    for (const Json &row : rows)
      if (row.is_object() && text(row, "name") == name) co_return text(row, "id");
  } catch (const std::exception &) {
  }
  co_return QString();
}

} // namespace

QCoro::Task<ApplyResult> applyClassesDraft(ClassesDraft draft, ClassesSend send) {
  // The loops read draft while changes go to run.result.after, so erasing there does not disturb
  // the iteration.
  Run run{std::move(send), {0, {}, draft}};
  for (const DraftClass &c : draft.classes) {
    const QString classLabel = classFullLabel(c.name);
    QString classId = c.id;
    if (c.isNew()) {
      Json body = Json::object();
      body["name"] = ss(c.name);
      body["level"] = c.level;
      const auto reply = co_await run.step(u"Add "_s + classLabel, "POST", u"/api/erp/classes"_s, body);
      classId = reply ? idFrom(*reply) : QString();
      if (classId.isEmpty()) {
        if (reply) {
          run.result.failures.push_back({u"The server did not return the new class."_s, u"Add "_s + classLabel});
          // the server holds it under an id we do not know: a second run must not add it again
          std::erase_if(run.result.after.classes, [&](const DraftClass &x) { return x.id == c.id; });
        }
        // Without a class id the sections cannot be sent, so each is listed as skipped.
        for (const DraftSection &s : c.sections)
          run.result.failures.push_back(
              {u"Skipped — the class was not created."_s, u"Add Section "_s + s.name + u" of "_s + classLabel});
        continue;
      }
      // From here the class counts as known to the server. It enters loaded without sections,
      // which are added one by one as their requests succeed.
      if (DraftClass *w = run.workingClass(c.id)) w->id = classId;
      run.result.after.loaded.push_back({classId, c.name, c.level, {}});
    } else if (const DraftClass *was = draft.serverClass(c.id); was && was->name != c.name) {
      Json body = Json::object();
      body["name"] = ss(c.name);
      const auto reply = co_await run.step(u"Rename "_s + classFullLabel(was->name) + u" to "_s + classLabel, "PATCH",
                                           u"/api/erp/classes/"_s + encodeComponent(c.id), body);
      if (reply)
        if (DraftClass *l = run.loadedClass(c.id)) l->name = c.name;
    }
    const DraftClass *was = draft.serverClass(c.id);
    for (const DraftSection &s : c.sections) {
      const QString label = u"Section "_s + s.name + u" of "_s + classLabel;
      if (s.isNew()) {
        Json body = Json::object();
        body["class_id"] = ss(classId);
        body["name"] = ss(s.name);
        body["capacity"] = s.capacity;
        const auto reply = co_await run.step(u"Add "_s + label, "POST", u"/api/erp/sections"_s, body);
        if (!reply) continue;
        QString sectionId = idFrom(*reply);
        // The id is looked up just when a teacher has to be attached, since nothing else in this
        // run needs it.
        if (sectionId.isEmpty() && !s.teacherId.isEmpty())
          sectionId = co_await lookUpSection(run.send, classId, s.name);
        // Holds the teacher the server has accepted. If that PATCH fails, loaded gets an empty
        // teacher while the working copy keeps the chosen one, so the next run sends the teacher
        // alone.
        QString heldTeacher;
        if (!s.teacherId.isEmpty()) {
          if (sectionId.isEmpty()) {
            run.result.failures.push_back(
                {u"Couldn’t find the new section to attach its teacher."_s, u"Class teacher for "_s + label});
          } else {
            Json patch = Json::object();
            patch["class_teacher_id"] = ss(s.teacherId);
            if (co_await run.step(u"Class teacher for "_s + label, "PATCH",
                                  u"/api/erp/sections/"_s + encodeComponent(sectionId), patch))
              heldTeacher = s.teacherId;
          }
        }
        // the section now exists: a later run changes it instead of adding it again
        DraftClass *w = run.workingClass(classId);
        DraftClass *l = run.loadedClass(classId);
        if (sectionId.isEmpty()) {
          if (w) std::erase_if(w->sections, [&](const DraftSection &x) { return x.id == s.id; });
          continue;
        }
        if (w)
          for (DraftSection &x : w->sections)
            if (x.id == s.id) x.id = sectionId;
        if (l) l->sections.push_back({sectionId, s.name, s.capacity, heldTeacher});
        continue;
      }
      const DraftSection *old = was ? was->section(s.id) : nullptr;
      if (!old || (old->name == s.name && old->capacity == s.capacity && old->teacherId == s.teacherId)) continue;
      Json body = Json::object();
      body["name"] = ss(s.name);
      body["capacity"] = s.capacity;
      // An explicit null clears the teacher on the server.
      body["class_teacher_id"] = s.teacherId.isEmpty() ? Json(nullptr) : Json(ss(s.teacherId));
      // Copying the section into loaded removes the difference, so pending() no longer lists it.
      if (co_await run.step(label, "PATCH", u"/api/erp/sections/"_s + encodeComponent(s.id), body))
        if (DraftClass *l = run.loadedClass(classId))
          for (DraftSection &x : l->sections)
            if (x.id == s.id) x = s;
    }
  }
  // Sections go before classes, so a section removed singly is deleted while its class still
  // exists. An id whose DELETE fails stays in the list for the next run.
  for (const QString &id : draft.removedSectionIds) {
    QString label = u"Remove section"_s;
    for (const DraftClass &c : draft.loaded)
      if (const DraftSection *s = c.section(id)) {
        label = u"Remove Section "_s + s->name + u" of "_s + classFullLabel(c.name);
        break;
      }
    if (co_await run.step(label, "DELETE", u"/api/erp/sections/"_s + encodeComponent(id), std::nullopt)) {
      run.result.after.removedSectionIds.removeAll(id);
      for (DraftClass &c : run.result.after.loaded)
        std::erase_if(c.sections, [&](const DraftSection &s) { return s.id == id; });
    }
  }
  for (const QString &id : draft.removedClassIds) {
    const DraftClass *c = draft.serverClass(id);
    const QString label = u"Remove "_s + (c ? classFullLabel(c->name) : u"class"_s);
    if (co_await run.step(label, "DELETE", u"/api/erp/classes/"_s + encodeComponent(id), std::nullopt)) {
      run.result.after.removedClassIds.removeAll(id);
      std::erase_if(run.result.after.loaded, [&](const DraftClass &x) { return x.id == id; });
    }
  }
  co_return run.result;
}

} // namespace kavrel::setup
