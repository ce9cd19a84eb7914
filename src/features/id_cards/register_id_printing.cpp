#include "features/id_cards/register_id_printing.h"

#include "features/common/page_wait.h"
#include "features/id_cards/id_card_screen.h"
#include "features/records/record_actions.h"
#include "features/shell/route_table.h"

namespace kavrel::id_cards {

void registerIdPrintScreens() {
  registerRoute(u"principal"_s, u"/students/id-print"_s,
                [](QWidget *) -> QWidget * { return new IdCardScreen(CardPopulation::student); });
  registerRoute(u"principal"_s, u"/staff/id-print"_s,
                [](QWidget *) -> QWidget * { return new IdCardScreen(CardPopulation::employee); });
  // the staff dataset: one row, or the ticked rows
  records::provideScreenAction(u"_printOne"_s, [](QWidget *context, KavrelApi &, Json row) -> QCoro::Task<void> {
    auto run = printCards(context, Json::array({row}));
    co_await std::move(run);
  });
  records::provideScreenAction(u"_printSelected"_s, [](QWidget *context, KavrelApi &, Json data) -> QCoro::Task<void> {
    auto run = printCards(context, data.value("rows", Json::array()));
    co_await std::move(run);
  });
  // the platform console's student list: the students it shows
  records::provideScreenAction(u"_printIds"_s, [](QWidget *context, KavrelApi &, Json data) -> QCoro::Task<void> {
    const QStringList ids = cardIdsOf(data.value("rows", Json::array()));
    // the card screen reads an empty set as the whole school: with none shown, nothing to print
    if (ids.isEmpty()) co_return;
    auto wait = pushPageAndWait(context, new IdCardScreen(CardPopulation::student, QSet<QString>(ids.begin(), ids.end())));
    co_await std::move(wait);
  });
}

} // namespace kavrel::id_cards
