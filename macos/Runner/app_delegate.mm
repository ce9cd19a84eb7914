// The two answers the host gives the system: quit when the last window closes (Qt's own
// quitOnLastWindowClosed) and secure coding of restorable window state, added to whatever
// delegate Qt installs.
#import <AppKit/AppKit.h>
#include <objc/runtime.h>

static BOOL supportsSecureRestorableState(id, SEL, NSApplication *) { return YES; }
static BOOL terminateAfterLastWindowClosed(id, SEL, NSApplication *) { return YES; }

extern "C" void kavrelInstallAppDelegateAnswers() {
  id delegate = [NSApp delegate];
  if (!delegate) return;
  Class cls = [delegate class];
  class_addMethod(cls, @selector(applicationSupportsSecureRestorableState:), (IMP)supportsSecureRestorableState, "c@:@");
  class_addMethod(cls, @selector(applicationShouldTerminateAfterLastWindowClosed:), (IMP)terminateAfterLastWindowClosed,
                  "c@:@");
}
