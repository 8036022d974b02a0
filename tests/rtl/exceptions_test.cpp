/*
 * Checks that an exception declared with RTL_DECLARE_EXCEPTION outside rtl reports its own class
 * name, message, help context and base class, and what rtl::Abort throws.
 */
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

namespace outside {
RTL_DECLARE_EXCEPTION(EOutside, rtl::EConvertError);
}

namespace {

TEST(Exceptions, ClassNameAnswersForTheRealClass) {
  try {
    throw outside::EOutside("bad", 12);
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EOutside");
    EXPECT_STREQ(e.what(), "bad");
    EXPECT_EQ(e.HelpContext(), 12);
    EXPECT_NE(dynamic_cast<const rtl::EConvertError*>(&e), nullptr);
  }
  try {
    rtl::Abort();
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EAbort");
    EXPECT_EQ(e.Message(), "Operation aborted");
  }
}

}  // namespace
