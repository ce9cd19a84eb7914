/*
 * Turns the service's JSON rows into what the AI studio shows, and the teacher's choices into
 * request bodies. A draft reply passes through draftOf into questions or assignment fields; a quiz
 * is then checked by quizSaveBlocker and written out as an exam body and question rows. The list
 * functions filter or count rows and leave their input unchanged. Missing or null members are
 * tolerated, while a draft, question list or source list of the wrong type throws ApiFormatError.
 */
#include "core/content/ai_studio.h"

#include "core/content/content_bank.h"
#include "core/net/api_error.h"

#include <algorithm>

namespace kavrel {

using bank::field;

namespace {

// A JSON member as text, "" when missing or null.
QString textAt(const Json &j, const char *key) { return bank::s(field(j, key)); }
// The object and key tests must come first: indexing a const JSON value with an absent key is
// undefined.
bool present(const Json &j, const char *key) { return j.is_object() && j.contains(key) && !j[key].is_null(); }

// The reply's "draft" object; empty when absent, an error when it is something else.
Json draftOf(const Json &reply) {
  if (!present(reply, "draft")) return Json::object();
  const Json &d = reply["draft"];
  if (!d.is_object()) throw ApiFormatError(200);
  return d;
}

} // namespace

// ---- scope ------------------------------------------------------------------------------

QHash<QString, QSet<QString>> subjectIdsBySection(const std::vector<Json> &timetable,
                                                  const std::vector<Json> &assignments) {
  QHash<QString, QSet<QString>> out;
  for (const auto *rows : {&timetable, &assignments})
    for (const Json &row : *rows) {
      // A row needs both ids to count. The set merges repeats: timetable rows A/maths and
      // A/physics plus an assignment row A/maths give section A two subjects.
      if (!present(row, "section_id") || !present(row, "subject_id")) continue;
      out[textOf(row["section_id"])].insert(textOf(row["subject_id"]));
    }
  return out;
}

std::vector<SectionSubject> sectionSubjects(const std::vector<Json> &subjects, const std::optional<QString> &classId,
                                            const QSet<QString> &mine) {
  std::vector<SectionSubject> out;
  if (!classId || classId->isEmpty()) return out;
  for (const Json &row : subjects) {
    if (textAt(row, "class_id") != *classId) continue;
    // Only an explicit false hides a subject; a row without is_enabled stays in.
    if (field(row, "is_enabled") == Json(false)) continue;
    const QString id = textAt(row, "id");
    out.push_back({id, mine.contains(id), textAt(row, "name")});
  }
  // If only Physics is the teacher's own, then Art, Physics and algebra come out as Physics, Art,
  // algebra. The stable sort keeps equal names in row order.
  std::stable_sort(out.begin(), out.end(), [](const SectionSubject &a, const SectionSubject &b) {
    if (a.mine != b.mine) return a.mine;
    return a.name < b.name; // code units: upper case before lower case
  });
  return out;
}

// ---- settings and tools -----------------------------------------------------------------

namespace {
struct ToolAccess {
  const char *module;
  const char *href;
};
// An id without an entry, such as assistant or lab, is tied to no module, and studioToolOpen then
// lets it through.
std::optional<ToolAccess> accessOf(const QString &toolId) {
  if (toolId == u"quiz") return ToolAccess{"exam", "/ai/quiz"};
  if (toolId == u"assignments") return ToolAccess{"homework", "/ai/assignments"};
  if (toolId == u"check") return ToolAccess{"homework", "/ai/check"};
  if (toolId == u"notes") return ToolAccess{"class", "/notes"};
  return std::nullopt;
}
} // namespace

// The key is a tool's settingKey, not its id. With allowed = {"quiz": true}, both "quiz" and "any"
// pass but "grading" fails: once the allowed object exists, a missing switch counts as off.
bool studioAllows(const std::optional<Json> &settings, const std::optional<QString> &key) {
  if (!key) return true;
  const Json allowed = settings ? field(*settings, "allowed") : Json();
  if (!allowed.is_object()) return true;
  const auto on = [&](const char *k) { return field(allowed, k) == Json(true); };
  if (*key == u"any") return on("assistant") || on("quiz") || on("assignment") || on("grading") || on("board");
  return on(key->toStdString().c_str());
}

// Built on first use and kept for the whole run, so the returned reference stays valid. The order
// here is the order studioToolsFor returns.
const std::vector<StudioTool> &studioTools() {
  static const std::vector<StudioTool> tools = {
      {u"assistant"_s, u"AI Assistant"_s, u"Ask about your classes and timetable, plan a lesson or draft a message."_s,
       u"assistant"_s},
      {u"quiz"_s, u"AI Quiz Builder"_s, u"Draft a multiple-choice quiz from your notes and publish it to a class."_s,
       u"quiz"_s},
      {u"assignments"_s, u"AI Assignments"_s, u"Write an assignment with its marking guide and send it to a class."_s,
       u"assignment"_s},
      {u"check"_s, u"AI Assignment Check"_s, u"Have every hand-in read and get suggested marks and feedback to accept."_s,
       u"grading"_s},
      {u"lab"_s, u"AI Lab"_s, u"Run virtual science and maths experiments with your class."_s, u"any"_s},
  };
  return tools;
}

bool studioToolOpen(const QString &toolId, const ModuleCheck &check) {
  const auto access = accessOf(toolId);
  // An empty check means module access is not consulted; calling an empty std::function would
  // throw.
  if (!access || !check) return true;
  return check(QString::fromLatin1(access->module), QString::fromLatin1(access->href));
}

std::vector<StudioTool> studioToolsFor(const std::optional<Json> &settings, const ModuleCheck &check) {
  std::vector<StudioTool> out;
  for (const StudioTool &t : studioTools())
    if (studioAllows(settings, t.settingKey) && studioToolOpen(t.id, check)) out.push_back(t);
  return out;
}

// ---- quiz -------------------------------------------------------------------------------

std::vector<QuizQ> quizFromDraft(const Json &reply) {
  const Json draft = draftOf(reply);
  std::vector<QuizQ> out;
  if (!present(draft, "questions")) return out;
  if (!draft["questions"].is_array()) throw ApiFormatError(200);
  for (const Json &q : draft["questions"]) {
    // Entries that are not objects are skipped, so the result can hold fewer questions than the
    // draft listed.
    if (!q.is_object()) continue;
    QuizQ quiz;
    quiz.text = textAt(q, "question");
    // A new QuizQ starts with four blank options. Without the clear, the draft's options would be
    // appended behind them and correct_index would point at a blank.
    quiz.options.clear();
    // Missing or null options leave the list empty; anything else that is not an array is refused.
    if (const Json &opts = field(q, "options"); opts.is_array())
      for (const Json &o : opts) quiz.options << bank::s(o);
    else if (present(q, "options"))
      throw ApiFormatError(200);
    if (present(q, "correct_index")) {
      if (!q["correct_index"].is_number()) throw ApiFormatError(200);
      // A number that readWhole cannot take falls back to 0, the first option.
      quiz.correct = readWhole(q["correct_index"]).value_or(0);
    }
    quiz.explanation = textAt(q, "explanation");
    out.push_back(std::move(quiz));
  }
  return out;
}

namespace {
Json idList(const QStringList &ids) {
  Json out = Json::array();
  for (const QString &id : ids) out.push_back(ss(id));
  return out;
}

// What every draft request says first: the kind, the topic, the class, subject and notes it is drawn from.
template <class Request> Json draftBody(const char *kind, const Request &r) {
  // Serves both request types because their fields share names. An empty class label or subject id
  // is left out, whereas subject and section_id are sent regardless, with subject as empty text
  // when no name is set.
  Json b = Json::object();
  b["kind"] = kind;
  b["topic"] = ss(r.topic.trimmed());
  if (r.classLabel && !r.classLabel->isEmpty()) b["class_name"] = ss(*r.classLabel);
  b["subject"] = ss(r.subjectName.value_or(QString()));
  b["section_id"] = ss(r.sectionId);
  if (!r.subjectId.isEmpty()) b["subject_id"] = ss(r.subjectId);
  b["material_ids"] = idList(r.materialIds);
  b["num_questions"] = r.numQuestions;
  return b;
}
} // namespace

Json quizGenerateBody(const QuizRequest &r) {
  Json b = draftBody("quiz", r);
  b["difficulty"] = ss(r.difficulty);
  if (!r.instructions.trimmed().isEmpty()) b["instructions"] = ss(r.instructions.trimmed());
  return b;
}

Json quizExamBody(const QuizExam &e) {
  const qint64 n = e.numQuestions;
  Json b = Json::object();
  b["section_id"] = ss(e.sectionId);
  if (!e.subjectId.isEmpty()) b["subject_id"] = ss(e.subjectId);
  b["title"] = ss(e.title.trimmed());
  b["exam_type"] = "quiz";
  if (e.opensAt) b["scheduled_at"] = ss(utcStamp(*e.opensAt));
  b["duration_mins"] = e.durationMins;
  // One mark per question, in step with the marks of 1 in quizQuestionRows, so numQuestions has to
  // equal the number of rows saved for the exam.
  b["total_marks"] = n;
  // With 7 questions, (14 + 4) / 5 = 3, since 40 % is 2.8; with 10, 24 / 5 = 4, exactly 40 %.
  b["pass_marks"] = n > 0 ? (2 * n + 4) / 5 : 0; // 40 % rounded up, in whole numbers
  b["num_questions"] = n;
  if (!e.instructions.trimmed().isEmpty()) b["instructions"] = ss(e.instructions.trimmed());
  b["status"] = e.publish ? "scheduled" : "draft";
  return b;
}

std::vector<Json> quizQuestionRows(const std::vector<QuizQ> &questions) {
  std::vector<Json> out;
  for (size_t i = 0; i < questions.size(); ++i) {
    const QuizQ &q = questions[i];
    Json options = Json::array();
    // A blank option is kept in its place: dropping it would shift the positions that
    // correct_index counts.
    for (const QString &o : q.options) options.push_back(ss(o.trimmed()));
    Json row = Json::object();
    row["text"] = ss(q.text.trimmed());
    row["options"] = std::move(options);
    row["correct_index"] = q.correct;
    row["marks"] = 1;
    // Positions count from 0, while quizProblems numbers the questions from 1 for its messages.
    row["position"] = qint64(i);
    out.push_back(std::move(row));
  }
  return out;
}

QStringList quizProblems(const std::vector<QuizQ> &questions) {
  QStringList out;
  for (size_t i = 0; i < questions.size(); ++i) {
    const QString n = QString::number(i + 1);
    if (questions[i].text.trimmed().isEmpty()) out << u"Question "_s + n + u" has no text."_s;
    const auto &opts = questions[i].options;
    if (std::any_of(opts.begin(), opts.end(), [](const QString &o) { return o.trimmed().isEmpty(); }))
      out << u"Question "_s + n + u" has a blank option."_s;
  }
  return out;
}

// The order of the tests decides which message is shown when several apply. An unpublished quiz
// passes without an opening time.
std::optional<QString> quizSaveBlocker(const std::optional<QDateTime> &opensAt, bool publish,
                                       const std::vector<QuizQ> &questions, const QString &title) {
  if (title.trimmed().isEmpty()) return u"Give the quiz a title."_s;
  if (questions.empty()) return u"The quiz has no questions."_s;
  if (const QStringList problems = quizProblems(questions); !problems.isEmpty()) return problems.first();
  if (publish && !opensAt) return u"Choose when the quiz opens before publishing it."_s;
  return std::nullopt;
}

// ---- assignments ------------------------------------------------------------------------

Json assignmentGenerateBody(const AssignmentRequest &r) {
  Json b = draftBody("assignment", r);
  b["question_type"] = ss(r.questionType);
  b["difficulty"] = ss(r.difficulty);
  // Left out unless positive, so a total of 0 is treated like no total at all.
  if (r.totalMarks && *r.totalMarks > 0) b["total_marks"] = *r.totalMarks;
  if (!r.instructions.trimmed().isEmpty()) b["instructions"] = ss(r.instructions.trimmed());
  return b;
}

AssignmentDraft assignmentFromDraft(const Json &reply) {
  const Json draft = draftOf(reply);
  AssignmentDraft out;
  out.title = textAt(draft, "title");
  if (present(draft, "max_marks")) {
    const Json &m = draft["max_marks"];
    if (m.is_number()) {
      // A number that readWhole cannot take leaves the mark blank instead of failing the whole
      // draft.
      const auto whole = readWhole(m);
      out.maxMarks = whole ? QString::number(*whole) : QString();
    } else {
      out.maxMarks = textOf(m);
    }
  }
  // These two are read from the reply itself, beside the draft object, not from inside it.
  out.description = textAt(reply, "description");
  out.markingGuide = textAt(reply, "marking_guide");
  return out;
}

Json assignmentHomeworkBody(const AssignmentHomework &h) {
  Json b = Json::object();
  b["section_id"] = ss(h.sectionId);
  if (!h.subjectId.isEmpty()) b["subject_id"] = ss(h.subjectId);
  b["title"] = ss(h.title.trimmed());
  b["description"] = ss(h.description);
  const QString guide = h.markingGuide.trimmed();
  // A blank guide is sent as an explicit null, unlike an empty subject id, which is left out.
  b["marking_guide"] = guide.isEmpty() ? Json() : Json(ss(guide));
  b["task_type"] = "assignment";
  const std::optional<double> marks = readNumber(h.maxMarks.trimmed());
  if (marks && *marks > 0) {
    // A typed "10" goes out as the integer 10 and "7.5" as the fraction 7.5. Zero, a negative
    // number or text that cannot be read as a number becomes null below.
    const auto whole = std::floor(*marks) == *marks ? wholeNumber(*marks) : std::nullopt;
    b["max_marks"] = whole ? Json(*whole) : Json(*marks);
  } else {
    b["max_marks"] = nullptr;
  }
  if (h.dueDate && !h.dueDate->isEmpty()) {
    // One chosen day fills both dates, so the due date and the last submission date are equal in
    // this body.
    b["due_date"] = ss(*h.dueDate);
    b["last_submission_date"] = ss(*h.dueDate);
  }
  b["allow_upload"] = h.allowUpload;
  b["notify"] = h.notify;
  b["publish_status"] = h.publish ? "published" : "draft";
  return b;
}

QString draftTitle(const Json &reply) { return textAt(draftOf(reply), "title"); }

QStringList draftSources(const Json &reply) {
  // Entries that are not objects are skipped, but an object without a title still adds an empty
  // string.
  QStringList out;
  if (!present(reply, "sources")) return out;
  if (!reply["sources"].is_array()) throw ApiFormatError(200);
  for (const Json &s : reply["sources"])
    if (s.is_object()) out << textAt(s, "title");
  return out;
}

// ---- assignment check -------------------------------------------------------------------

qint64 pendingOf(const Json &task) {
  const qint64 due = bank::whole(field(task, "submissions_count"));
  const qint64 done = bank::whole(field(task, "reviewed_count"));
  // each count is bounded before the difference, so hostile numbers cannot overflow it
  const qint64 cap = qint64(1) << 30;
  // 30 handed in and 12 reviewed give 18; 5 and 7 give 0 rather than -2. The difference of two
  // bounded counts is at most 2^31.
  return std::clamp(std::clamp(due, -cap, cap) - std::clamp(done, -cap, cap), qint64(0), cap);
}

qint64 toMarkTotal(const std::vector<Json> &tasks) {
  qint64 total = 0;
  // Each term is at most 2^30, which leaves 64 bits ample room for the sum. Drafts are counted too
  // unless the caller passes a list already filtered by checkTasks.
  for (const Json &t : tasks) total += pendingOf(t);
  return total;
}

std::vector<Json> checkTasks(const std::vector<Json> &tasks, bool toMarkOnly) {
  std::vector<Json> out;
  for (const Json &t : tasks) {
    if (textAt(t, "publish_status") == u"draft") continue;
    // A task stays only while fewer hand-ins are reviewed than submitted, so equal counts, 0 and 0
    // included, drop it.
    if (toMarkOnly && !(bank::whole(field(t, "reviewed_count")) < bank::whole(field(t, "submissions_count")))) continue;
    out.push_back(t);
  }
  return out;
}

std::vector<Json> acceptableSubs(const std::vector<Json> &subs) {
  std::vector<Json> out;
  for (const Json &s : subs) {
    // A reviewed hand-in is left out even if its AI mark is confident, so accepting in bulk does
    // not touch work that has already been settled.
    if (textAt(s, "status") == u"reviewed") continue;
    if (textAt(s, "ai_status") == u"graded" && textAt(s, "ai_confidence") == u"high") out.push_back(s);
  }
  return out;
}

std::optional<QString> aiMarkOf(const Json &sub) {
  if (textAt(sub, "ai_status") != u"graded") return std::nullopt;
  // A mark may arrive as a number or as text. A missing one becomes an empty part, which is how
  // "/10" arises.
  const auto part = [&](const char *key) -> QString {
    const Json &v = field(sub, key);
    if (v.is_number()) return bank::figure(v.get<double>());
    return bank::s(v);
  };
  return part("ai_marks") + u'/' + part("ai_max_marks");
}

// ---- My Notes ---------------------------------------------------------------------------

QString noteAiLabel(const std::optional<QString> &aiStatus) {
  // An optional without a value never equals a text, so these comparisons may come before the null
  // test. A status not named here ends at the failure label.
  if (aiStatus == u"indexed"_s) return u"AI ready"_s;
  if (aiStatus == u"pending"_s) return u"Reading\u2026"_s;
  if (!aiStatus || aiStatus->isEmpty()) return u"Not sent to AI"_s;
  if (aiStatus == u"unsupported"_s) return u"AI can't read this type"_s;
  if (aiStatus == u"empty"_s) return u"No text found"_s;
  return u"AI read failed"_s;
}

NotesCounts notesCounts(const std::vector<Json> &notes) {
  NotesCounts c;
  for (const Json &n : notes) {
    // The counts overlap: a note that is both indexed and shared adds to ready and to shared.
    if (textAt(n, "ai_status") == u"indexed") ++c.ready;
    if (field(n, "visible_to_students") == Json(true)) ++c.shared;
    ++c.total;
  }
  return c;
}

QString notesReadyLine(const std::vector<Json> &notes) {
  const qint64 n = notesCounts(notes).ready;
  if (n < 1)
    return u"Upload notes under My Notes and the quiz builder and assignment writer will draft from what you teach."_s;
  return QString::number(n) + u" of your notes are ready for the AI to write from."_s;
}

bool canReindexNote(const Json &note) {
  // Every other status allows a new attempt, including "empty" and a missing one, which reads as
  // empty text.
  const QString s = textAt(note, "ai_status");
  return s != u"indexed" && s != u"pending" && s != u"unsupported";
}

std::vector<Json> searchNotes(const std::vector<Json> &notes, const QString &query) {
  const QString q = query.trimmed().toLower();
  // A blank query is no filter. Otherwise the whole query must occur within a single field: "unit
  // 3" does not match a note with "unit" in its title and "3" in its file name.
  if (q.isEmpty()) return notes;
  std::vector<Json> out;
  for (const Json &n : notes)
    if (textAt(n, "title").toLower().contains(q) || textAt(n, "file_name").toLower().contains(q) ||
        textAt(n, "description").toLower().contains(q))
      out.push_back(n);
  return out;
}

} // namespace kavrel
