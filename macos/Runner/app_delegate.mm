// The two answers the host gives the system: quit when the last window closes (as Qt's own
// quitOnLastWindowClosed does) and secure coding of restorable window state, given by the
// delegate that Qt installs.
#import <AppKit/AppKit.h>
#include <objc/runtime.h>

static BOOL supportsSecureRestorableState(id, SEL, NSApplication *) { return YES; }
static BOOL terminateAfterLastWindowClosed(id, SEL, NSApplication *) { return YES; }

// Adds the answer to the delegate's class, or replaces the one the class already has; the type
// encoding is the protocol's own, so it is right on every architecture.
static bool install(Class cls, SEL selector, IMP answer) {
  const struct objc_method_description described =
      protocol_getMethodDescription(@protocol(NSApplicationDelegate), selector, NO, YES);
  if (!described.types) return false;
  if (class_addMethod(cls, selector, answer, described.types)) return true;
  class_replaceMethod(cls, selector, answer, described.types);
  return class_getMethodImplementation(cls, selector) == answer;
}

// False when there is no delegate yet (call it after the QApplication exists) or an answer
// could not be installed.
extern "C" bool kavrelInstallAppDelegateAnswers() {
  id delegate = [NSApp delegate];
  if (!delegate) return false;
  Class cls = object_getClass(delegate);
  const bool restorable =
      install(cls, @selector(applicationSupportsSecureRestorableState:), (IMP)supportsSecureRestorableState);
  const bool quits = install(cls, @selector(applicationShouldTerminateAfterLastWindowClosed:),
                             (IMP)terminateAfterLastWindowClosed);
  return restorable && quits;
}
