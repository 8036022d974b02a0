/*
 * Checks that rtl::ModuleChain runs the start functions in list order when constructed and the
 * stop functions in reverse when destroyed. When a start throws, the modules already started are
 * stopped before the exception leaves the constructor. The file-level trace string records the
 * order of the calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "rtl/exceptions.h"
#include "rtl/module.h"

namespace {

std::string trace;

void StartA() { trace += "+a"; }
void StopA() { trace += "-a"; }
void StartB() { trace += "+b"; }
void StopB() { trace += "-b"; }
void StartFails() { throw rtl::Exception("no"); }

TEST(ModuleChain, StartsInOrderAndStopsInReverse) {
  trace.clear();
  { rtl::ModuleChain chain({{"a", StartA, StopA}, {"b", StartB, StopB}}); }
  EXPECT_EQ(trace, "+a+b-b-a");
}

TEST(ModuleChain, FailedStartupStopsThoseAlreadyStarted) {
  trace.clear();
  EXPECT_THROW(rtl::ModuleChain({{"a", StartA, StopA}, {"x", StartFails, StopB}}),
               rtl::Exception);
  // The stop of "x" never runs, because its start is the one that failed.
  EXPECT_EQ(trace, "+a-a");
}

}  // namespace
