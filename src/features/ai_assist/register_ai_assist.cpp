/*
 * Connects role and address pairs to small factories that each build one screen, for the teacher,
 * student, parent and principal tables. The chat routes share one screen class and differ only in
 * the arguments they pass, while the online-class routes share another and differ in two flags. It
 * also supplies the page factory for the AI button and the screen action that opens a meeting
 * link.
 */
#include "features/ai_assist/register_ai_assist.h"

#include "features/ai_assist/ai_chat_screen.h"
#include "features/ai_assist/live_classes_screen.h"
#include "features/ai_assist/online_classes_screen.h"
#include "features/ai_assist/tutor_screens.h"
#include "core/academic/json_read.h"
#include "features/common/ask_ai_button.h"
#include "features/common/platform_glue.h"
#include "features/records/record_actions.h"
#include "features/shell/route_table.h"

namespace kavrel::ai_assist {

void registerAiAssistScreens() {
  // the teacher table serves every staff role
  registerRoute(u"teacher"_s, u"/ai-tutor"_s, [](QWidget *) -> QWidget * { return new AiChatScreen(teacherTutorArgs()); });
  registerRoute(u"teacher"_s, u"/ai/assistant"_s, [](QWidget *) -> QWidget * { return new AiChatScreen(teacherAssistantArgs()); });
  registerRoute(u"student"_s, u"/tutor"_s, [](QWidget *) -> QWidget * { return new AiChatScreen(studentTutorArgs()); });
  registerRoute(u"parent"_s, u"/ai-tutor"_s, [](QWidget *) -> QWidget * { return new AiChatScreen(parentTutorArgs()); });
  // The role's own arguments come first and the page's title, blurb, prompts and history switch
  // are then written over them, so whatever else the role sets stays in force.
  AskAiButton::setPageFactory([](const AssistantPageSpec &spec) -> QWidget * {
    ChatArgs args = roleAssistantArgs(spec.roleKey);
    args.title = spec.title;
    args.blurb = spec.blurb;
    args.suggestions = spec.prompts;
    args.showHistory = spec.historyActions;
    return new AiChatScreen(std::move(args));
  });

  // a teacher's every online-class link opens their own classes
  for (const QString &href : {u"/online-class"_s, u"/online-class/schedule"_s, u"/online-class/all"_s})
    registerRoute(u"teacher"_s, href, [](QWidget *) -> QWidget * { return new OnlineClassesScreen(false); });
  const QString principal = u"principal"_s;
  // The second flag opens the scheduling form at once; the "all" address below leaves it at its
  // default of false.
  registerRoute(principal, u"/online-class/add"_s, [](QWidget *) -> QWidget * { return new OnlineClassesScreen(true, true); });
  registerRoute(principal, u"/online-class/all"_s, [](QWidget *) -> QWidget * { return new OnlineClassesScreen(true); });
  // a meeting row's "Join" opens its link with the system
  records::provideScreenAction(u"_joinMeeting"_s, [](QWidget *context, KavrelApi &, Json row) -> QCoro::Task<void> {
    // The row arrives by value and the link is a local, so both live in the coroutine's frame
    // while the opening is awaited.
    const QString link = academic::textAt(row, "meeting_url");
    co_await openExternal(context, link);
  });
  registerRoute(u"student"_s, u"/live-classes"_s, [](QWidget *) -> QWidget * { return new LiveClassesScreen; });
  registerRoute(u"student"_s, u"/find-tutor"_s, [](QWidget *) -> QWidget * { return new FindTutorScreen; });
  registerRoute(principal, u"/virtual-classroom"_s, [](QWidget *) -> QWidget * { return new VirtualClassroomScreen; });
}

} // namespace kavrel::ai_assist
