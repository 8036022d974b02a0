/*
 * Checks at compile time how the toolkit's exception classes derive from one another. At run time
 * it checks that they keep their class name and message when caught through a base.
 */
#include "support/exceptions_Tamberly.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace support {
namespace {

TEST(ToolkitExceptionsTest, HangBelowTheirRoots) {
  static_assert(std::is_base_of_v<rtl::Exception, EAI>);
  static_assert(std::is_base_of_v<EAI, EAIUserAbort>);
  // EAIUserAbort sits under EAI but outside rtl::EAbort, which the next test relies on.
  static_assert(!std::is_base_of_v<rtl::EAbort, EAIUserAbort>);
  static_assert(!std::is_base_of_v<ECustomTamberlyAbnormal, EAI>);
  static_assert(std::is_base_of_v<ECustomTamberlyAbnormal, ETamberlyAbnormal>);
  static_assert(std::is_base_of_v<ETamberlyAbnormal, EVornCompress>);
  static_assert(std::is_base_of_v<EVornCompress, EvcDiskFull>);
  static_assert(std::is_base_of_v<EVornCompress, EvcAborted>);
  static_assert(std::is_base_of_v<ETamberlyAbnormal, EAPIRoutines>);
  static_assert(!std::is_base_of_v<EVornCompress, EAPIRoutines>);
}

TEST(ToolkitExceptionsTest, UserAbortCarriesItsFixedMessage) {
  try {
    throw EAIUserAbort();
  } catch (const rtl::EAbort&) {
    FAIL() << "a user abort must not be taken for a silent abort";
  } catch (const EAI& e) {
    EXPECT_STREQ(e.ClassName(), "EAIUserAbort");
    EXPECT_EQ(e.Message(), "Installation aborted by the user");
  }
}

TEST(ToolkitExceptionsTest, CaughtThroughTheirRootsKeepClassAndMessage) {
  try {
    throw EvcDiskFull("Disk full");
  } catch (const ECustomTamberlyAbnormal& e) {
    EXPECT_STREQ(e.ClassName(), "EvcDiskFull");
    EXPECT_EQ(e.Message(), "Disk full");
  }
}

}  // namespace
}  // namespace support
