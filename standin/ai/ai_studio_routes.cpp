// The teacher's AI studio as the demo school sees it: the school's AI policy and the AI's drafts
// of quizzes and assignments. A draft is worked out from the topic and the count asked for, so
// the same request always gives the same draft; notes named in the request are its sources.
#include "records/desk_rows.h"
#include "ai/ai_plan.h"
#include "service/routes.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// An account with no school gives an empty string here instead of an error.
QString schoolAiStudio(const Request &r) { return r.who().schoolId.value_or(QString()); }

// A missing key, a null and a row that is not an object all give an empty string, so callers need
// only test for emptiness.
QString textAiStudio(const Json &row, const char *key) {
  auto it = row.find(key);
  if (!row.is_object() || it == row.end() || it->is_null()) return {};
  return valueText(*it);
}

// The tools the school's plan gives (see ai_plan.h).
Reply policy(Service &s, const Request &r) {
  requireStaff(r.who());
  return {200, ai::policy(s.db, schoolAiStudio(r))};
}

// The titles of the teacher's notes the request names.
Json sourcesOf(Service &s, const Request &r, const Json &body) {
  Json out = Json::array();
  const Json ids = body.value("material_ids", Json::array());
  if (!ids.is_array()) return out;
  // Entries that are not strings and ids with no matching row are dropped without an error. The
  // rest keep the request's order, and an id named twice is listed twice.
  for (const Json &id : ids) {
    if (!id.is_string()) continue;
    if (auto row = deskRowById(s.db, schoolAiStudio(r), "course_material", qstr(id.get<std::string>())))
      out.push_back(Json{{"id", row->data.value("id", Json())}, {"title", row->data.value("title", Json(""))}});
  }
  return out;
}

// Takes the fallback when there is no number or it is below 1, and holds the rest to 30: 7.9 gives
// 7, 50 gives 30, and 0 gives the fallback.
qint64 countOf(const Json &body, qint64 fallback) {
  const auto n = valueNumber(body.value("num_questions", Json()));
  if (!n || *n < 1) return fallback;
  return std::min<qint64>(qint64(*n), 30);
}

// Stems repeat every five questions and the right option moves on every four, so question 7 (i =
// 6) uses the second stem and has correct_index 2.
Json quizDraft(const QString &topic, qint64 count) {
  static const char *const stems[] = {"Which statement about %1 is correct?", "What is the main idea of %1?",
                                      "Which example best shows %1?", "What happens first in %1?",
                                      "Which word is most closely linked to %1?"};
  Json questions = Json::array();
  for (qint64 i = 0; i < count; ++i) {
    const QString stem = QString::fromLatin1(stems[i % 5]).arg(topic);
    const qint64 right = i % 4;
    Json options = Json::array();
    // Wrong options carry their own place in the list, which keeps the four texts distinct: with
    // right = 1 they are numbered 1, 3 and 4.
    for (qint64 o = 0; o < 4; ++o)
      options.push_back(str(o == right ? QString(u"The answer the lesson on "_s + topic + u" gives"_s)
                                       : QString(u"A common mistake about "_s + topic + u" ("_s + QString::number(o + 1) + u')')));
    questions.push_back(Json{{"question", str(QString::number(i + 1) + u". "_s + stem)},
                             {"options", options},
                             {"correct_index", right},
                             {"explanation", str(u"This is how the lesson on "_s + topic + u" puts it."_s)}});
  }
  return Json{{"title", str(u"Quiz: "_s + topic)}, {"questions", questions}};
}

Reply generate(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString topic = textAiStudio(body, "topic").trimmed();
  if (topic.size() < 2) invalid(422, u"Say what the draft is about."_s, u"topic_required"_s);
  const QString kind = textAiStudio(body, "kind");
  // The kind is settled before ai::use, which takes it as the name of the feature being used.
  if (kind != u"quiz" && kind != u"assignment") invalid(422, u"The draft is a quiz or an assignment."_s, u"invalid_kind"_s);
  ai::use(s.db, r, kind);
  const Json sources = sourcesOf(s, r, body);
  if (kind == u"quiz") return {200, Json{{"draft", quizDraft(topic, countOf(body, 10))}, {"sources", sources}}};
  if (kind != u"assignment") invalid(422, u"The draft is a quiz or an assignment."_s, u"invalid_kind"_s);
  const qint64 count = countOf(body, 5);
  const auto total = valueNumber(body.value("total_marks", Json()));
  // Without a positive total each question is worth four marks, so the default five questions make
  // 20.
  const qint64 marks = total && *total > 0 ? qint64(*total) : count * 4;
  QStringList questions, guide;
  for (qint64 i = 1; i <= count; ++i) {
    questions << QString::number(i) + u". Explain one part of "_s + topic + u" in your own words, with an example. ("_s +
                     QString::number(marks / count) + u" marks)"_s;
    // Guide entries are added in step with the questions, so entry n always marks question n.
    guide << QString::number(i) + u". A clear explanation naming the key idea of "_s + topic + u", and a fitting example."_s;
  }
  return {200, Json{{"draft", Json{{"title", str(u"Assignment: "_s + topic)}, {"max_marks", marks}}},
                    {"description", str(u"Answer every question. Show your working.\n\n"_s + questions.join(u'\n'))},
                    {"marking_guide", str(guide.join(u'\n'))},
                    {"sources", sources}}};
}

} // namespace

void addAiStudioRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    // The handler copies fn but refers to s, so the Service must outlive the routes. Capturing fn
    // by reference would leave it dangling once this call returns.
    router.add(method, QString::fromLatin1(path), Access::school, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/ai/policy", policy);
  on("POST", "/api/ai/teacher/generate", generate);
}

} // namespace kavrel::standin
