#pragma once
// The date sheets of Class 8-A's exams as the principal reads them, tried by any member: a sheet
// that keeps every paper with new maxima, on the published exam with marks and on a draft with
// marks, and what the demo pupil's released cards read before and after.
#include "core/net/api_error.h"
#include "e2e/added_members.h"

#include <QUrl>
#include <functional>

namespace kavrel::e2e {

class FixedPapersTest : public TeacherAndPrincipalTest {
protected:
  void SetUp() override {
    TeacherAndPrincipalTest::SetUp();
    if (HasFatalFailure()) return;
    ownSection = sectionsByLabel().value(u"Class 8-A"_s);
    ASSERT_FALSE(ownSection.isEmpty());
  }

  // The accountant's token with only `page` granted to its own staff record.
  QString accountantWith(const QString &page) {
    enterDemoSchool("accountant");
    giveOnePage(*client, principal, qs(test::run(client->fresh().get(u"/api/erp/staff/me"_s))["id"]), page);
    enterDemoSchool("accountant");
    return *client->token();
  }
  std::vector<Json> papersOf(const QString &exam) { return listAs(principal, u"/api/erp/exams/"_s + exam + u"/papers"_s); }
  // The exam of the own section that `pick` takes, with its papers as read.
  QString examWhere(const std::function<bool(const Json &exam, const std::vector<Json> &papers)> &pick) {
    for (const Json &e : listAs(principal, u"/api/erp/exams?limit=500&section_id="_s + ownSection))
      if (const auto papers = papersOf(qs(e["id"])); !papers.empty() && pick(e, papers)) return qs(e["id"]);
    return {};
  }
  static bool marked(const std::vector<Json> &papers) {
    return std::any_of(papers.begin(), papers.end(), [](const Json &p) { return p.value("has_marks", false); });
  }
  static bool published(const Json &exam) { return exam.value("result_status", Json()) == Json("published"); }
  QString publishedWithMarks() { return examWhere([](const Json &e, const auto &p) { return published(e) && marked(p); }); }
  QString draftWithMarks() { return examWhere([](const Json &e, const auto &p) { return !published(e) && marked(p); }); }
  // Every paper kept, each with this maximum and pass mark.
  Json withMaxima(const QString &exam, double max, double pass) {
    Json out = Json::array();
    for (Json p : papersOf(exam)) {
      p["max_marks"] = max;
      p["pass_marks"] = pass;
      out.push_back(std::move(p));
    }
    return out;
  }
  // Every paper kept, a marked one's maximum brought down to its best mark.
  Json atBestMarks(const QString &exam) {
    Json out = Json::array();
    for (Json p : papersOf(exam)) {
      if (p.value("has_marks", false)) {
        const double best = p["highest_mark"].get<double>();
        p["max_marks"] = best;
        p["pass_marks"] = std::min(p.value("pass_marks", Json(0.0)).get<double>(), best);
      }
      out.push_back(std::move(p));
    }
    return out;
  }
  std::pair<int, QString> put(const QString &token, const QString &path, const Json &body) {
    client->setToken(token);
    try {
      test::run(client->fresh().put(path, body));
      return {200, {}};
    } catch (const ApiError &e) {
      return {e.status, e.message};
    }
  }
  // The demo pupil's released cards, as the pupil reads them.
  std::string releasedCards() {
    enterDemoSchool("student");
    std::string out;
    for (const Json &t : ApiClient::items(test::run(client->fresh().get(u"/api/erp/report-cards/mine"_s))))
      out += test::run(client->fresh().get(u"/api/erp/report-cards/mine/card?term="_s +
                                           QString::fromUtf8(QUrl::toPercentEncoding(qs(t["term"])))))
                 .dump();
    return out;
  }
  static std::string maximaOf(const std::vector<Json> &papers) {
    std::string out;
    for (const Json &p : papers)
      out += p.value("max_marks", Json()).dump() + '/' + p.value("pass_marks", Json()).dump() + ' ';
    return out;
  }
  static QString sheet(const QString &exam) { return u"/api/erp/exams/"_s + exam + u"/papers"_s; }

  // A date sheet that keeps every paper with new maxima, sent as `token` on the published exam
  // and on the draft with marks. The principal's (`refused` 0) is refused on the published exam
  // (409) and below the best mark (422), and goes in at the best mark and above it; anyone
  // else's is refused as `refused` says: 403 where its page lets it not in, 409 where the
  // exam's rule answers. Whatever is refused leaves the papers as they were.
  void expectSheetsHold(const QString &token, int refused, const QString &publishedExam, const QString &markedDraft) {
    const bool principal = refused == 0;
    const std::string publishedBefore = maximaOf(papersOf(publishedExam));
    for (const auto &[max, pass] : {std::pair{200.0, 150.0}, std::pair{1.0, 0.0}}) {
      const auto [status, sentence] = put(token, sheet(publishedExam), withMaxima(publishedExam, max, pass));
      EXPECT_EQ(status, principal ? 409 : refused) << sentence.toStdString();
      if (status == 409) EXPECT_TRUE(sentence.contains(u"Publish Results"_s)) << sentence.toStdString();
    }
    EXPECT_EQ(maximaOf(papersOf(publishedExam)), publishedBefore);
    // sent back as it stands, it changes nothing and is no fault where the page lets it in
    Json same = Json::array();
    for (const Json &p : papersOf(publishedExam)) same.push_back(p);
    EXPECT_EQ(put(token, sheet(publishedExam), same).first, refused == 403 ? 403 : 200);

    const std::string draftBefore = maximaOf(papersOf(markedDraft));
    const auto [low, lowSentence] = put(token, sheet(markedDraft), withMaxima(markedDraft, 1, 0));
    EXPECT_EQ(low, principal ? 422 : refused) << lowSentence.toStdString();
    EXPECT_EQ(maximaOf(papersOf(markedDraft)), draftBefore);
    if (principal) {
      const auto [atBest, atBestSentence] = put(token, sheet(markedDraft), atBestMarks(markedDraft));
      EXPECT_EQ(atBest, 200) << atBestSentence.toStdString();
    }
    const auto [high, highSentence] = put(token, sheet(markedDraft), withMaxima(markedDraft, 200, 150));
    EXPECT_EQ(high, principal ? 200 : refused) << highSentence.toStdString();
    if (!principal) EXPECT_EQ(maximaOf(papersOf(markedDraft)), draftBefore);
  }

  QString ownSection;
};

} // namespace kavrel::e2e
