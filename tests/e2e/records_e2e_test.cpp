// The record console's main road against the stand-in: the store's products and stock list
// every seeded row, a stock receipt whose reply is lost waits in the outbox and is stored once,
// the stock screen counts it, and a document list adds a row to its settings document.
#include "core/app_state.h"
#include "core/records/doc_list_table.h"
#include "core/records/record_module.h"
#include "core/records/options.h"
#include "core/net/swr.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/records/doc_list_screen.h"
#include "features/records/record_form_sheet.h"
#include "features/records/records_body.h"
#include "features/records/stock_screens.h"

#include <QPointer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Lets the writes through but loses the reply of the first `spoil` of them.
class LosingReplies : public HttpTransport {
public:
  std::shared_ptr<HttpTransport> live;
  int spoil = 0;
  QCoro::Task<HttpReply> send(HttpRequest r) override {
    const bool spoilt = r.method != "GET" && spoil > 0 && spoil--;
    HttpReply reply = co_await live->send(std::move(r));
    if (spoilt) throw TransportError(false);
    co_return reply;
  }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest r) override { return live->open(std::move(r)); }
};

class RecordsE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    Swr::clear();
    Options::instance().clear();
    clearLastSnack();
    net = std::make_shared<LosingReplies>();
    net->live = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port());
    app = std::make_unique<AppState>(AppState::Options{net, &storage, dir.path()});
    app->outbox().load();
    test::run(app->session().loginWithEmail(demoEmail("principal"), demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    scope->outbox = &app->outbox();
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
  }
  template <typename W> W *show(W *w) {
    w->setParent(&window);
    w->resize(window.size());
    w->show();
    return w;
  }
  std::shared_ptr<LosingReplies> net;
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope;
};

TEST_F(RecordsE2e, AStockReceiptWithALostReplyIsStoredOnceAndCounted) {
  const std::optional<RecordModuleConfig> products = recordModuleFor(u"/orders/products"_s);
  ASSERT_TRUE(products);
  auto *list = show(new records::RecordsBody(*products));
  ASSERT_TRUE(waitUntil([&] { return !list->busy() && list->model()->rowCount() > 0; }));
  EXPECT_EQ(list->model()->rowCount(), 8);
  EXPECT_FALSE(list->error());

  const std::optional<RecordModuleConfig> stockIn = recordModuleFor(u"/orders/stock-in"_s);
  ASSERT_TRUE(stockIn);
  auto *body = show(new records::RecordsBody(*stockIn));
  ASSERT_TRUE(waitUntil([&] { return !body->busy(); }));
  const int before = body->model()->rowCount();
  body->add();
  records::RecordFormSheet *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<records::RecordFormSheet *>()) && !sheet->loading(); }));
  sheet->setValue(u"product"_s, "Sports T-shirt (House)");
  sheet->findChild<QLineEdit *>(u"qty"_s)->setText(u"25"_s);
  QTest::keyClicks(sheet->findChild<QLineEdit *>(u"qty"_s), u"0"_s); // 250
  sheet->setValue(u"mode"_s, "Purchase");
  QTest::keyClicks(sheet->findChild<QWidget *>(u"description"_s), u"House shirts for sports day"_s);
  net->spoil = 1; // the first send reaches the server, its answer is lost
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  const QPointer<records::RecordFormSheet> held = sheet; // the sheet is freed once it closes
  ASSERT_TRUE(waitUntil([&] { return !held || !held->isVisible(); })) << lastSnack().toStdString();
  EXPECT_EQ(lastSnack(), records::RecordsBody::queuedText);
  ASSERT_EQ(app->outbox().waiting().size(), 1);
  test::run(app->outbox().flush());
  EXPECT_TRUE(app->outbox().waiting().isEmpty());
  test::run(body->reloadAfterWrite());
  EXPECT_EQ(body->model()->rowCount(), before + 1); // stored once although it was sent twice

  auto *stock = show(new records::StoreStockScreen);
  ASSERT_TRUE(waitUntil([&] { return !stock->busy() && stock->findChild<QWidget *>(u"stockCard"_s); }));
  bool found = false;
  for (QLabel *l : stock->findChildren<QLabel *>())
    if (l->text() == u"250"_s) found = true; // the shirt's stock in, and its stock on hand
  EXPECT_TRUE(found);
}

TEST_F(RecordsE2e, ADocumentListAddsARowToItsDocument) {
  const DocListConsole *console = docListConsoleFor(u"/setup/subjects"_s);
  ASSERT_TRUE(console);
  auto *screen = show(new records::DocListScreen(*console));
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  const size_t before = screen->itemsOf(0).size();
  screen->add(0);
  records::RecordFormSheet *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<records::RecordFormSheet *>()) && !sheet->loading(); }));
  for (const DocField &f : console->tabs[0].fields) {
    if (f.type == u"text" || f.type == u"number")
      if (auto *edit = sheet->findChild<QLineEdit *>(f.key)) QTest::keyClicks(edit, f.type == u"number" ? u"7"_s : u"Astronomy"_s);
    if (f.type == u"select" && !f.options.isEmpty()) sheet->setValue(f.key, ss(f.options.first()));
  }
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Added"_s || lastSnack().startsWith(u"Could not"_s); }));
  EXPECT_EQ(lastSnack(), u"Added"_s);
  EXPECT_EQ(screen->itemsOf(0).size(), before + 1);
  const Json stored = test::run(app->client().fresh().get(console->pathOf(console->tabs[0])));
  EXPECT_NE(stored.dump().find("Astronomy"), std::string::npos);
}

} // namespace
