// A family's attendance calendar for December 2026 read from the stand-in, once with the school's
// holiday from 2027-01-01 to 9999-12-31 on its list and once without it, in the same run.
// Goal: the month with that holiday reads as fast as the month without (within 1.5 times).
#include "core/net/api_client.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"
#include "support/standin_process.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kavrel;

namespace {

const QString kMonth = u"2026-12"_s;

struct Demo {
  test::StandinProcess standin{QStringLiteral(KAVREL_STANDIN_PATH)};
  std::unique_ptr<ApiClient> principal, parent;
  // `holiday` is the id of the holiday this program added, empty while there is none; `failure` is
  // empty when setup worked.
  QString child, holiday, failure;

  // A demo account signed in and entered into its one school.
  std::unique_ptr<ApiClient> signIn(const char *email, const char *role) {
    auto client = std::make_unique<ApiClient>(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
    const Json pair = test::run(client->post(u"/api/auth/login"_s, Json{{"email", email}, {"password", test::StandinProcess::demoPassword}}));
    client->setToken(qs(pair["access_token"]));
    const auto memberships = ApiClient::items(test::run(client->get(u"/api/tenancy/memberships/me"_s)));
    // The login token serves to find the school; the switch returns a second token for that school
    // and role, which replaces it for later calls.
    const Json scoped = test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                                 Json{{"school_id", memberships.at(0)["school_id"]}, {"role", role}},
                                                 client->token()));
    client->setToken(qs(scoped["access_token"]));
    return client;
  }

  Demo() {
    if (!standin.port()) {
      failure = standin.failure();
      return;
    }
    try {
      principal = signIn("principal@demo.kavrel.example", "principal");
      parent = signIn("parent@demo.kavrel.example", "parent");
      child = qs(ApiClient::items(test::run(parent->get(u"/api/erp/guardians/me/children"_s))).at(0)["id"]);
    } catch (const std::exception &e) {
      // An exception leaving the constructor would escape demo(), which readMonth calls outside
      // its try block, so it ends here as text.
      failure = QString::fromUtf8(e.what());
    }
  }

  // The long holiday on the school's list, or off it.
  void holdLongHoliday(bool held) {
    // The library may call a benchmark function several times while it settles on an iteration
    // count, so a repeated request must not add a second holiday.
    if (held && holiday.isEmpty())
      holiday = qs(test::run(principal->post(u"/api/erp/holidays"_s, Json{{"name", "Long closure"},
                                                                          {"date", "2027-01-01"},
                                                                          {"end_date", "9999-12-31"}}))["id"]);
    if (!held && !holiday.isEmpty()) {
      test::run(principal->del(u"/api/erp/holidays/"_s + holiday));
      // Cleared only once the delete has returned: if that throws, the id remains for another
      // attempt.
      holiday.clear();
    }
  }

  Json month() {
    parent->clearCache();
    return test::run(parent->get(u"/api/erp/guardians/me/children/"_s + child + u"/attendance/days?month="_s + kMonth));
  }
};

Demo &demo() {
  static Demo d;
  return d;
}

void readMonth(benchmark::State &state, bool longHoliday) {
  Demo &d = demo();
  if (!d.failure.isEmpty()) return state.SkipWithError(d.failure.toStdString().c_str());
  try {
    d.holdLongHoliday(longHoliday);
    for (auto _ : state) benchmark::DoNotOptimize(d.month());
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
  }
}

void FamilyMonthWithoutTheLongHoliday(benchmark::State &state) { readMonth(state, false); }
void FamilyMonthWithTheLongHoliday(benchmark::State &state) { readMonth(state, true); }

BENCHMARK(FamilyMonthWithoutTheLongHoliday)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FamilyMonthWithTheLongHoliday)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  demo().standin.stop();
  return 0;
}
