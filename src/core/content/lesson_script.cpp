/*
 * Reads lessons from JSON and grows one while its events arrive. The fromJson functions put
 * defaults in place of missing or mistyped fields, so an incomplete lesson still loads.
 * LessonStream::take() turns each event into a change of the script; the script emits changed()
 * after each change, which wakes those waiting in stepReady(). A lesson event has to come first,
 * since title, step and done are ignored without a script.
 */
#include "core/content/lesson_script.h"

#include <QPointer>
#include <cmath>
#include <qcoro6/qcoro/qcorosignal.h>

namespace kavrel {

namespace {

// Gives a shared null for a missing key or a value that is no object, so lookups need no checks of
// their own. The result refers into j and must not outlive it.
const Json &at(const Json &j, const char *key) {
  static const Json none;
  if (!j.is_object()) return none;
  auto it = j.find(key);
  return it == j.end() ? none : *it;
}

QString textAt(const Json &j, const char *key) {
  const Json &v = at(j, key);
  return v.is_string() ? qs(v.get<std::string>()) : QString();
}

// An empty string counts as missing and gets the fallback.
QString textOr(const Json &j, const char *key, const QString &fallback) {
  const QString t = textAt(j, key);
  return t.isEmpty() ? fallback : t;
}

// Only a JSON true counts; 1 and "true" are read as false.
bool flag(const Json &j, const char *key) {
  const Json &v = at(j, key);
  return v.is_boolean() && v.get<bool>();
}

template <typename T> std::vector<T> listOf(const Json &j, const char *key) {
  std::vector<T> out;
  const Json &v = at(j, key);
  // Elements of the wrong kind are not skipped but become items with default fields, so positions
  // in the list hold.
  if (v.is_array())
    for (const Json &e : v) out.push_back(T::fromJson(e));
  return out;
}

// A range narrower than 1e-9 (a reversed one too) becomes ten units around its lower end.
void widen(double &lo, double &hi) {
  if (hi - lo < 1e-9) {
    // hi is set first because it needs the old lo: 3..3 becomes -2..8. The figure code divides by
    // these widths, so they must not be zero.
    hi = lo + 5;
    lo = lo - 5;
  }
}

} // namespace

double lessonNum(const Json &value, double fallback) {
  if (!value.is_number()) return fallback;
  const double v = value.get<double>();
  return std::isfinite(v) ? v : fallback;
}

QString lessonColour(const QString &name) {
  if (name == u"blue") return u"#0A55EB"_s;
  if (name == u"orange") return u"#F26522"_s;
  if (name == u"green") return u"#2f9e44"_s;
  if (name == u"red") return u"#e03131"_s;
  // ink and unknown names are drawn in near black.
  return u"#1e1e1e"_s;
}

LessonPoint LessonPoint::fromJson(const Json &j) {
  return {lessonNum(at(j, "x")), lessonNum(at(j, "y")), textAt(j, "label")};
}

FigureItem FigureItem::fromJson(const Json &j) {
  FigureItem f;
  f.type = textAt(j, "type");
  f.points = listOf<LessonPoint>(j, "points");
  f.fn = textAt(j, "fn");
  f.radius = lessonNum(at(j, "radius"));
  f.label = textAt(j, "label");
  f.color = textOr(j, "color", u"ink"_s);
  return f;
}

LessonFigure LessonFigure::fromJson(const Json &j) {
  LessonFigure f;
  f.xmin = lessonNum(at(j, "xmin"), -10);
  f.xmax = lessonNum(at(j, "xmax"), 10);
  f.ymin = lessonNum(at(j, "ymin"), -10);
  f.ymax = lessonNum(at(j, "ymax"), 10);
  widen(f.xmin, f.xmax);
  widen(f.ymin, f.ymax);
  f.axes = flag(j, "axes");
  f.grid = flag(j, "grid");
  f.items = listOf<FigureItem>(j, "items");
  return f;
}

LessonOp LessonOp::fromJson(const Json &j) {
  LessonOp op;
  op.kind = textAt(j, "kind");
  op.text = textAt(j, "text");
  op.latex = textAt(j, "latex");
  op.color = textOr(j, "color", u"ink"_s);
  // Without an object the figure stays unset and LessonLayout::figure() draws nothing.
  if (const Json &fig = at(j, "figure"); fig.is_object()) op.figure = LessonFigure::fromJson(fig);
  op.picturePrompt = textAt(j, "picture_prompt");
  op.target = textOr(j, "target", u"none"_s);
  op.style = textOr(j, "style", u"underline"_s);
  return op;
}

LessonStep LessonStep::fromJson(const Json &j) { return {textAt(j, "say"), listOf<LessonOp>(j, "ops")}; }

std::shared_ptr<LessonScript> LessonScript::fromJson(const Json &j, bool complete) {
  std::shared_ptr<LessonScript> s(new LessonScript);
  s->title_ = textOr(j, "title", u"Lesson"_s);
  s->steps_ = listOf<LessonStep>(j, "steps");
  s->checkQuestion_ = textAt(j, "check_question");
  if (const Json &c = at(j, "conversation_id"); c.is_string()) s->conversationId_ = qs(c.get<std::string>());
  s->language_ = textOr(j, "language", u"en"_s);
  s->complete_ = complete;
  return s;
}

void LessonScript::setTitle(QString title) {
  title_ = std::move(title);
  Q_EMIT changed();
}

void LessonScript::addStep(LessonStep step) {
  steps_.push_back(std::move(step));
  Q_EMIT changed();
}

void LessonScript::finish(LessonFinish f) {
  // An empty title keeps the old one, while a check question that is given replaces the old one
  // even when empty.
  if (f.title && !f.title->isEmpty()) title_ = *f.title;
  if (f.checkQuestion) checkQuestion_ = *f.checkQuestion;
  if (f.conversationId) conversationId_ = *f.conversationId;
  error_ = f.error;
  // Set before changed() is emitted, since stepReady() reads it on waking.
  complete_ = true;
  Q_EMIT changed();
}

QString lessonCutOffReason() { return u"The lesson was cut off. Ask again to carry on."_s; }

// Returns whether to go on reading: false after an error event or once the script is complete.
bool LessonStream::take(const Json &event) {
  const QString type = textAt(event, "type");
  if (type == u"lesson") {
    Json head = event;
    // Steps come in events of their own, so any in the opening event are dropped.
    head["steps"] = Json::array();
    script_ = LessonScript::fromJson(head, false);
  } else if (type == u"title") {
    if (const Json &t = at(event, "title"); t.is_string() && script_) script_->setTitle(qs(t.get<std::string>()));
  } else if (type == u"step") {
    if (script_) script_->addStep(LessonStep::fromJson(at(event, "step")));
  } else if (type == u"done") {
    if (script_) {
      LessonFinish f;
      if (const Json &t = at(event, "title"); t.is_string()) f.title = qs(t.get<std::string>());
      f.checkQuestion = textAt(event, "check_question");
      if (const Json &c = at(event, "conversation_id"); c.is_string()) f.conversationId = qs(c.get<std::string>());
      script_->finish(std::move(f));
    }
  } else if (type == u"error") {
    const Json &m = at(event, "message");
    const QString reason = m.is_null() ? QString() : textOf(m);
    // Only the reason is noted here; the script stays incomplete until cutOff() finishes it.
    failure_ = reason.isEmpty() ? lessonCutOffReason() : reason;
    return false;
  }
  // a finished lesson ends the read: the stream is let go rather than waited on to its end
  return !(script_ && script_->complete());
}

// A finished lesson without steps counts as playable too.
bool LessonStream::playable() const { return script_ && (!script_->steps().empty() || script_->complete()); }

// Tells whether there are steps worth keeping. A lesson already complete is left as it is, so a
// late failure does not put an error on it.
bool LessonStream::cutOff(const QString &reason) {
  if (!script_ || script_->steps().empty()) return false;
  if (!script_->complete()) script_->finish({.error = reason});
  return true;
}

QCoro::Task<bool> LessonScript::stepReady(int index) {
  if (index < 0) co_return false;
  // The script may be destroyed during the wait, so self is tested before any field is read. The
  // loop checks again after each signal because a new title emits changed() as well.
  QPointer<LessonScript> self(this);
  while (self && size_t(index) >= steps_.size() && !complete_) co_await qCoro(this, &LessonScript::changed);
  // False means the lesson ended, or the script went away, before this step came.
  co_return self && size_t(index) < steps_.size();
}

} // namespace kavrel
