/*
 * Ties the message features to the rest of the app at registration: notice functions become named
 * record actions, and screens become factories keyed by role and path. Each factory builds a new
 * screen when called and ignores the widget it is given.
 */
#include "features/messages/register_messages.h"

#include "features/messages/broadcast_screen.h"
#include "features/messages/daily_diary_screen.h"
#include "features/messages/diary_feed_screen.h"
#include "features/messages/message_reports_screen.h"
#include "features/messages/messages_screen.h"
#include "features/messages/newsletters_screen.h"
#include "features/messages/notice_board_screen.h"
#include "features/messages/notice_composer.h"
#include "features/messages/notice_print.h"
#include "features/messages/teacher_feedback_screen.h"
#include "features/records/record_actions.h"
#include "features/shell/route_table.h"

namespace kavrel::messages {

using namespace Qt::StringLiterals;

void registerMessageScreens() {
  // All four actions share one signature: context widget, api and a Json value, even where a
  // handler leaves some of them unused.
  records::provideScreenAction(u"composeNotice"_s, composeNotice);
  records::provideScreenAction(u"editAndPrintNotice"_s, editAndPrintNotice);
  records::provideScreenAction(u"printNoticeRecord"_s, printNoticeRecord);
  records::provideScreenAction(u"printPublishedNotice"_s, printPublishedNotice);
  for (const QString role : {u"principal"_s, u"teacher"_s, u"student"_s, u"parent"_s})
    registerRoute(role, u"/messages"_s, [](QWidget *) -> QWidget * { return new MessagesScreen; });
  // Parent and student share the path and the screen class; only the flag differs, so each role
  // needs its own registration.
  registerRoute(u"parent"_s, u"/announcements"_s, [](QWidget *) -> QWidget * { return new NoticeBoardScreen(true); });
  registerRoute(u"student"_s, u"/announcements"_s, [](QWidget *) -> QWidget * { return new NoticeBoardScreen(false); });
  for (const QString role : {u"teacher"_s, u"student"_s, u"parent"_s})
    registerRoute(role, u"/newsletters"_s, [](QWidget *) -> QWidget * { return new NewslettersScreen; });
  registerRoute(u"parent"_s, u"/diary"_s, [](QWidget *) -> QWidget * { return new DiaryFeedScreen(true); });
  registerRoute(u"student"_s, u"/diary"_s, [](QWidget *) -> QWidget * { return new DiaryFeedScreen(false); });
  // A new broadcast kind must be added to this list to get a route. The lambda copies kind, since
  // it outlives the loop variable.
  for (const BroadcastKind kind :
       {BroadcastKind::students, BroadcastKind::studentApp, BroadcastKind::whatsapp, BroadcastKind::employees})
    registerRoute(u"principal"_s, broadcastAddress(kind), [kind](QWidget *) -> QWidget * { return new BroadcastScreen(kind); });
  // The same "/diary" path opens DiaryFeedScreen for parents and students but DailyDiaryScreen for
  // teachers, so the path alone does not identify a screen.
  registerRoute(u"teacher"_s, u"/diary"_s, [](QWidget *) -> QWidget * { return new DailyDiaryScreen(true); });
  registerRoute(u"principal"_s, u"/communication/daily-diary"_s, [](QWidget *) -> QWidget * { return new DailyDiaryScreen(false); });
  registerRoute(u"principal"_s, u"/message-reports"_s, [](QWidget *) -> QWidget * { return new MessageReportsScreen; });
  registerRoute(u"principal"_s, u"/teacher-feedback"_s, [](QWidget *) -> QWidget * { return new TeacherFeedbackScreen; });
}

} // namespace kavrel::messages
