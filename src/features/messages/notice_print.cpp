/*
 * Prints notices on plain pages and offers published announcements for printing. A saved row is
 * reduced to title, body and copy count, then printNotice turns them into one section and hands it
 * to printPages. The published path loads announcements, waits on a bottom sheet for a choice and
 * passes it to the composer. The functions share no state, and each value needed after a wait
 * lives in the coroutine's own frame.
 */
#include "features/messages/notice_print.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "features/common/bottom_sheet.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_theme.h"
#include "features/common/page_wait.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "features/messages/notice_composer.h"
#include "features/print/pdf_print.h"
#include "platform/dialog_wait.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::messages {

using namespace Qt::StringLiterals;

namespace {

constexpr int kSnackMs = 4000;


} // namespace

// Goes through the text form, so the number 2 and the text " 2 " both give 2, while "two" gives 1.
// A parsed 0 or 9 is returned as it is; noticePrintPage brings it into range.
int noticeCopies(const Json &perPage) {
  bool ok = false;
  const int n = textOf(perPage).trimmed().toInt(&ok);
  return ok ? n : 1;
}

PdfSection noticePrintPage(const QString &title, const QString &body, int copies) {
  const int n = std::clamp(copies, 1, 4);
  PdfSection out;
  for (int i = 0; i < n; ++i) {
    // The rule goes before every copy but the first, so three copies get two rules and none trails
    // at the end.
    if (i > 0) out.push_back(pdfRule());
    if (!title.trimmed().isEmpty()) out.push_back(pdfTitle(title.trimmed()));
    out.push_back(pdfParagraph({PdfSpan{.text = body.trimmed(), .size = 10.5}}, {.lineSpacing = 3, .spaceAfter = 8}));
  }
  return out;
}

QCoro::Task<void> printNotice(QWidget *context, QString body, int copies, QString title) {
  if (body.trimmed().isEmpty()) {
    showSnackFor(context, u"There is nothing to print yet — pick a notice or type one"_s, kSnackMs);
    co_return;
  }
  const QString job = title.trimmed().isEmpty() ? u"Notice"_s : title.trimmed();
  std::vector<PdfSection> pages{noticePrintPage(title, body, copies)};
  co_await printPages(context, sessionClientOf(context), job, std::move(pages));
}

QCoro::Task<void> printNoticeRecord(QWidget *context, KavrelApi &, Json row) {
  const QString title = academic::textAt(row, "name"), body = academic::textAt(row, "body");
  co_await printNotice(context, body, noticeCopies(academic::member(row, "perPage")), title);
}

// The row argument is ignored, as the choices come from a fresh load.
QCoro::Task<void> printPublishedNotice(QWidget *context, KavrelApi &api, Json) {
  QPointer<QWidget> self(context);
  std::optional<std::vector<Announcement>> list;
  try {
    list = co_await api.comm.announcements(100);
  } catch (...) {
  }
  // The context may be destroyed during the load, so it is checked before a snack or sheet uses
  // it.
  if (!self) co_return;
  // No value means the load threw; an empty list means it succeeded with nothing published.
  if (!list) {
    showSnackFor(context, u"Couldn't load the published notices."_s, kSnackMs);
    co_return;
  }
  if (list->empty()) {
    showSnackFor(context, u"No notice has been published yet."_s, kSnackMs);
    co_return;
  }
  auto *sheet = new BottomSheet(context, 0.75, true);
  sheet->setObjectName(u"publishedNoticeSheet"_s);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto *col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(16, 8, 16, 16);
  col->setSpacing(8);
  col->addWidget(plainLine(u"Print a published notice"_s, sheet->body(), Kv::ink, 16, 700));
  auto *inner = new QWidget;
  auto *rows = new QVBoxLayout(inner);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);
  for (int i = 0; i < int(list->size()); ++i) {
    const Announcement &a = (*list)[size_t(i)];
    auto *box = new QWidget;
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(12, 10, 12, 10);
    bl->setSpacing(2);
    bl->addWidget(plainLine(a.title, box, Kv::ink, 14, 600));
    bl->addWidget(new ClampText(a.body, 2, box));
    // A tap finishes the sheet with the row's index, which still fits because the list stays
    // unchanged in this frame.
    auto *row = new TapFrame(box, [sheet, i] { sheet->finishWith(i); });
    row->setObjectName(u"publishedNotice"_s);
    row->setAccessibleName(a.title);
    rows->addWidget(row);
  }
  rows->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inner);
  col->addWidget(scroll, 1);
  // The sheet deletes itself on close, so its value is read only through this guarded pointer.
  QPointer<BottomSheet> held(sheet);
  co_await openAndWait(sheet);
  std::optional<int> chosen;
  if (held && held->value()) chosen = held->value()->toInt();
  if (!self || !chosen || *chosen < 0 || *chosen >= int(list->size())) co_return;
  co_await pushPageAndWait(context, new NoticeComposerScreen(std::nullopt, (*list)[size_t(*chosen)]));
}

} // namespace kavrel::messages
