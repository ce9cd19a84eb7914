/*
 * Reads one student's ratings summary and draws it as a column of tiles, category bars and rating
 * cards. fetch() gathers the data and returns it, then present() empties box_ and builds its
 * contents anew from that value. In the parent view fetch() also fills children_ and child_, which
 * present() uses for the picker. Choosing another child goes through chooseChild(), which stores
 * the choice and reloads. Scores arrive on a scale of 5 or of 10, so each place that shows one
 * decides whether to double it.
 */
#include "features/students/assessment_screen.h"

#include "core/api/erp_api.h"
#include "core/session/active_child.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/readable_scroll.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/students/family_rules.h"
#include "features/students/ui_bits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::students {

namespace {

// A thin bar filled to a share in a colour on a light track.
class ShareBar : public QWidget {
public:
  // The share is held between 0 and 1, so a ratio outside that range gives an empty or a full bar
  // and never paints past the track.
  ShareBar(double share, Argb color) : share_(std::clamp(share, 0.0, 1.0)), color_(color) { setFixedHeight(8); }
  double share() const { return share_; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kvColor(Kv::neutralFill));
    p.drawRoundedRect(rect(), 4, 4);
    p.setBrush(kvColor(color_));
    // The filled part is worked out from the current width at each paint, so it follows a resize:
    // a share of 0.7 on a bar 300 wide fills 210.
    p.drawRoundedRect(QRectF(0, 0, width() * share_, height()), 4, 4);
  }

private:
  double share_;
  Argb color_;
};

// Gives an empty list when the summary is no object, the key is missing or its value is no array.
// Entries that are not objects are dropped, so the loops in present() can look up keys on each
// entry without checking it first.
std::vector<Json> listOf(const Json &summary, const char *key) {
  std::vector<Json> out;
  if (!summary.is_object()) return out;
  const auto it = summary.find(key);
  if (it == summary.end() || !it->is_array()) return out;
  for (const Json &v : *it)
    if (v.is_object()) out.push_back(v);
  return out;
}

// The remembered child counts only while it is still in the list; otherwise the first child is
// taken. An empty text comes back only for an empty list or a child whose own id is empty.
QString chosenChild(const std::vector<std::pair<QString, QString>> &children, const QString &remembered) {
  for (const auto &[id, name] : children)
    if (id == remembered) return id;
  return children.empty() ? QString() : children.front().first;
}

} // namespace

AssessmentScreen::AssessmentScreen(bool parentView, QWidget *parent) : LoadingScreen(parent), parentView_(parentView) {
  setObjectName(u"assessmentScreen"_s);
  setHeader(new KvAppBar({.title = parentView_ ? u"Assessment"_s : u"My Assessment"_s, .actions = {refreshButton()}}, this));
  refreshButton()->show();
  auto *page = new QWidget;
  box_ = new QVBoxLayout(page);
  box_->setContentsMargins(16, 12, 16, 24);
  box_->setSpacing(10);
  QScrollArea *scroll = readableScroll(page, 900);
  setContent(scroll);
}

// The id is stored in ActiveChild as well as in this screen, so the choice is not held by this
// widget alone. child_ must change before reload(), because fetch() asks for the ratings of
// whoever it names.
void AssessmentScreen::chooseChild(const QString &id) {
  ActiveChild::set(id);
  child_ = id;
  reload();
}

QCoro::Task<Json> AssessmentScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  ApiClient &c = freshRead() ? scope->session->client.fresh() : scope->session->client;
  ErpApi api(c);
  QPointer self(this);
  // The list of children is read once per screen. After that a reload goes straight to the ratings
  // and keeps the current child_.
  if (parentView_ && !childrenLoaded_) {
    std::vector<StudentRecord> kids;
    bool failed = false;
    try {
      kids = co_await api.myChildren();
    } catch (...) {
      // The error itself is dropped: whatever went wrong, the reader sees the fixed sentence
      // thrown below, which failureText() passes on unchanged.
      failed = true;
    }
    if (failed) throw std::runtime_error("Could not load your children.");
    const QString remembered = co_await ActiveChild::restore();
    // The screen may have been destroyed during either wait. Up to here only locals were used
    // after them; from here on members are written, so this check has to come first.
    if (!self) co_return Json();
    children_.clear();
    for (const StudentRecord &k : kids) children_.push_back({k.id, k.name()});
    childrenLoaded_ = true;
    // An id already held in memory wins over the restored one, which serves only when memory is
    // empty.
    const QString chosen = chosenChild(children_, ActiveChild::id().isEmpty() ? remembered : ActiveChild::id());
    if (chosen.isEmpty())
      child_.reset();
    else
      child_ = chosen;
  }
  // child_ is dereferenced below, so a parent without children has to stop here.
  if (parentView_ && !child_) throw std::runtime_error("No children are linked to your account.");
  Json summary;
  bool failed = false;
  try {
    if (parentView_)
      summary = co_await api.childRatings(*child_);
    else
      summary = co_await api.myRatings();
  } catch (...) {
    failed = true;
  }
  if (failed) throw std::runtime_error("Could not load the assessment.");
  co_return summary;
}

void AssessmentScreen::present(const Json &summary) {
  clearBox(box_);
  // With a single child there is nothing to choose, so the picker is left out.
  if (parentView_ && children_.size() > 1) {
    std::vector<Choice> choices;
    for (const auto &[id, name] : children_) choices.push_back({id, name});
    auto *picker = new KvPicker({.label = u"Child"_s, .value = child_, .choices = choices,
                                 .onChanged = [this](QString v) {
                                   // Picking the child already shown would only repeat the same
                                   // read, so it is ignored, as is an empty value.
                                   if (!v.isEmpty() && v != child_) chooseChild(v);
                                 },
                                 .labelAbove = true});
    picker->setObjectName(u"child"_s);
    box_->addWidget(picker);
  }
  const std::vector<Json> ratings = listOf(summary, "ratings");
  const std::vector<Json> categories = listOf(summary, "by_category");
  if (ratings.empty() && categories.empty()) {
    box_->addWidget(new Note(u"No assessments recorded yet."_s, KvIcon::document));
    box_->addStretch(1);
    return;
  }
  // Only an object summary gets this far, since listOf() yields nothing for any other value and
  // the empty case has returned. A missing key becomes an empty optional, which outOfTen() shows
  // as a dash.
  const auto num = [&](const char *key) -> std::optional<double> {
    const auto it = summary.find(key);
    return it == summary.end() ? std::nullopt : ratingNumber(*it);
  };
  // The overall figure is out of 5 and is doubled, while the year score is already out of 10 and
  // is not: 4.2 and 8.4 both read "8.4 / 10".
  box_->addWidget(new KpiRow({new KpiTile(u"Overall"_s, outOfTen(num("overall"), true), KvIcon::award),
                              new KpiTile(u"Year score"_s, outOfTen(num("year_score"), false), KvIcon::graduationCap, Kv::accent),
                              new KpiTile(u"Ratings"_s, QString::number(ratings.size()), KvIcon::document, Kv::okText)}));
  QStringList terms;
  if (const auto it = summary.find("terms"); it != summary.end() && it->is_array())
    for (const Json &t : *it) terms << textOf(t);
  if (!terms.join(u", "_s).isEmpty()) box_->addWidget(textLabel(u"Covering "_s + terms.join(u", "_s), 13, 400, Kv::secondary, true));
  box_->addWidget(textLabel(u"Teachers rate from 1 to 5 stars; each is shown here out of 10 (4 stars is 8/10)."_s, 12, 400, Kv::muted, true));
  if (!categories.empty()) {
    box_->addWidget(textLabel(u"By category"_s, 16, 700));
    for (const Json &c : categories) {
      // The average stays on the scale of 5 for the colour and the bar, and only the text doubles
      // it: 3.5 gives the warning colour, "7.0 / 10" and a bar filled to 0.7. An unreadable
      // average counts as 0.
      const double avg = ratingNumber(c.value("average", Json())).value_or(0);
      const Argb color = ratingColor(avg);
      auto *inner = new QWidget;
      inner->setObjectName(u"categoryBar"_s);
      auto *col = new QVBoxLayout(inner);
      col->setContentsMargins(0, 0, 0, 0);
      auto *line = new QHBoxLayout;
      line->addWidget(textLabel(ratingCategoryLabel(fieldText(c, "category")), 14, 600), 1);
      line->addWidget(textLabel(fixedText(avg * 2, 1) + u" / 10"_s, 14, 700, color));
      if (const auto n = c.find("count"); n != c.end() && !n->is_null()) {
        const bool one = n->is_number() && n->get<double>() == 1;
        line->addWidget(textLabel(textOf(*n) + u" rating"_s + (one ? QString() : u"s"_s), 12, 400, Kv::muted));
      }
      col->addLayout(line);
      col->addWidget(new ShareBar(avg / 5, color));
      box_->addWidget(new KvCard(inner));
    }
  }
  box_->addWidget(textLabel(u"Every rating"_s, 16, 700));
  for (const Json &r : ratings) {
    // A rating that is no whole number falls back to 0, which shows "0/10" and five unfilled
    // stars.
    const int stars = int(readWhole(r.value("rating", Json())).value_or(0));
    auto *inner = new QWidget;
    inner->setObjectName(u"ratingCard"_s);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    auto *line = new QHBoxLayout;
    line->addWidget(textLabel(ratingCategoryLabel(fieldText(r, "category")), 14, 700), 1);
    line->addWidget(textLabel(QString::number(stars * 2) + u"/10 "_s, 14, 700));
    for (int n = 1; n <= 5; ++n) {
      auto *star = new QLabel;
      star->setPixmap(kvKeyPixmap(n <= stars ? u"star-filled"_s : u"star"_s, kvColor(n <= stars ? Kv::warnText : Kv::rim), 16));
      line->addWidget(star);
    }
    col->addLayout(line);
    auto *of = textLabel(QString::number(stars) + u" of 5 stars"_s, 12, 400, Kv::muted);
    // The stars are pixmaps and carry no text, so the card gets a spoken name such as "Sports, 4
    // of 5 stars".
    inner->setAccessibleName(ratingCategoryLabel(fieldText(r, "category")) + u", "_s + of->text());
    col->addWidget(of);
    if (!fieldText(r, "remark").isEmpty()) col->addWidget(textLabel(fieldText(r, "remark"), 13, 400, Kv::ink, true));
    QStringList by;
    if (!fieldText(r, "term").isEmpty()) by << fieldText(r, "term");
    if (!fieldText(r, "rated_by_name").isEmpty()) by << u"by "_s + fieldText(r, "rated_by_name");
    if (!by.isEmpty()) col->addWidget(textLabel(by.join(u" · "_s), 12, 400, Kv::muted));
    box_->addWidget(new KvCard(inner));
  }
  box_->addStretch(1);
}

} // namespace kavrel::students
