/*
 * Serves ApiClient requests from vectors held in memory. The constructor hooks handle() into the
 * transport that client sends through, and handle() picks the answer by method and path. POSTs
 * append to the vectors that later GETs page through, so a test can run a whole flow and then look
 * at what was stored.
 */
#pragma once
// A tiny in-memory backend for the class set-up calls: classes and sections with paging,
// and a section write that can be made to fail once.
#include "core/net/api_client.h"
#include "support/fake_transport.h"

#include <QUrlQuery>
#include <memory>

namespace kavrel::test {

// The handler captures this, so the object has to stay where it was built and outlive its
// requests; a copy would share the transport and still be answered from the first object's
// vectors.
struct FakeSchool {
  std::vector<Json> classes;
  std::vector<Json> sections;
  std::vector<Json> subjects;
  int failSectionPost = 0; // the n-th section POST (1-based) answers 500; 0 never
  int sectionPosts = 0;
  int nextId = 100;

  // Must stay above client: members are initialised in declaration order, and client is built from
  // it.
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  ApiClient client{transport};

  FakeSchool() {
    transport->handler = [this](const HttpRequest &r) { return handle(r); };
  }

  static Scripted ok(const Json &body) { return Scripted{200, QByteArray::fromStdString(body.dump())}; }

  // A missing offset reads as 0, since toInt() gives 0 for empty text. With 5 rows, limit 2 and
  // offset 4 return one row, and an offset past the end returns an empty list.
  Scripted page(const std::vector<Json> &rows, const QUrlQuery &q) {
    const int limit = q.hasQueryItem(u"limit"_s) ? q.queryItemValue(u"limit"_s).toInt() : 100;
    const int offset = q.queryItemValue(u"offset"_s).toInt();
    Json items = Json::array();
    for (int i = offset; i < int(rows.size()) && i < offset + limit; ++i)
      items.push_back(rows[i]);
    return ok({{"items", items}});
  }

  Scripted handle(const HttpRequest &r) {
    const QUrlQuery q(r.url);
    const QString path = r.url.path();
    const Json body = FakeTransport::bodyOf(r);
    if (r.method == "GET" && path == u"/api/erp/classes") return page(classes, q);
    if (r.method == "GET" && path == u"/api/erp/subjects") return page(subjects, q);
    if (r.method == "GET" && path == u"/api/erp/sections") {
      // Filtering comes before paging, so offset counts only the rows of that class. Ids are
      // compared as text because the query carries text.
      if (!q.hasQueryItem(u"class_id"_s)) return page(sections, q);
      std::vector<Json> own;
      for (const auto &s : sections)
        if (textOf(s["class_id"]) == q.queryItemValue(u"class_id"_s)) own.push_back(s);
      return page(own, q);
    }
    if (r.method == "POST" && path == u"/api/erp/classes") {
      Json c = body;
      c["id"] = nextId++;
      classes.push_back(c);
      return ok(c);
    }
    if (r.method == "POST" && path == u"/api/erp/sections") {
      // Failed posts are counted too. With failSectionPost = 2 the second post stores nothing and
      // a retry, being the third, succeeds.
      if (++sectionPosts == failSectionPost) return Scripted{500, R"({"detail":"Database busy"})"};
      Json s = body;
      s["id"] = nextId++;
      sections.push_back(s);
      return ok(s);
    }
    return Scripted{404, R"({"detail":"Not scripted"})"};
  }

  // The message of the ApiError the task ends with, or nothing (test::run cannot carry a throw).
  template <typename T> static QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<T> task) {
    try {
      // The task's value is dropped. Only ApiError is turned into a message; other exceptions pass
      // through to the awaiting caller.
      co_await std::move(task);
    } catch (const ApiError &e) {
      co_return e.message;
    }
    co_return std::nullopt;
  }

  QStringList sectionNamesOf(const Json &classId) const {
    QStringList out;
    // Compares JSON values, not text: the number 100 does not match the string "100" here, though
    // it does in the GET filter.
    for (const auto &s : sections)
      if (s["class_id"] == classId) out << qs(s["name"].get<std::string>());
    return out;
  }
  QStringList classNames() const {
    QStringList out;
    for (const auto &c : classes)
      out << qs(c["name"].get<std::string>());
    return out;
  }
};

} // namespace kavrel::test
