/*
 * Checks SetUniqueName on components that share one owner. When the base name is already taken,
 * the first free number is appended. A base that clashes with no sibling is kept as it is, and
 * clashes compare without case. An invalid base raises the component's name error and leaves the
 * name empty.
 */
#include "support/routines_Components.h"

#include <gtest/gtest.h>

namespace {

using vcl::TComponent;

// An owner freed with its components at the end of a test.
struct Owner {
  TComponent* root = TComponent::Create(nullptr);
  ~Owner() { vcl::Free(root); }
  TComponent* Add(const char* name) {
    TComponent* c = TComponent::Create(root);
    // Only a non-empty name is set, so Add("") gives an unnamed component for SetUniqueName to
    // name.
    if (*name) c->SetName(name);
    return c;
  }
};

TEST(SetUniqueName, TakesTheFirstFreeNumber) {
  Owner owner;
  owner.Add("MainTranslator");
  owner.Add("MainTranslator1");
  TComponent* c = owner.Add("");
  support::SetUniqueName(c, "MainTranslator");
  EXPECT_EQ(c->Name(), "MainTranslator2");
  TComponent* free = owner.Add("");
  support::SetUniqueName(free, "nameClash7");
  EXPECT_EQ(free->Name(), "nameClash7");
  // Clashes compare without case.
  TComponent* other = owner.Add("");
  support::SetUniqueName(other, "MAINTRANSLATOR");
  // MainTranslator, MainTranslator1 and MainTranslator2 are all taken, so 3 is the first free
  // number.
  EXPECT_EQ(other->Name(), "MAINTRANSLATOR3");
}

TEST(SetUniqueName, InvalidBaseRaisesTheFirstRefusal) {
  Owner owner;
  TComponent* c = owner.Add("");
  try {
    // The base itself fails as a name, and that first refusal propagates instead of a numbered
    // name being tried.
    support::SetUniqueName(c, "1bad name");
    ADD_FAILURE() << "no exception";
  } catch (const rtl::EComponentError& e) {
    EXPECT_EQ(e.Message(), "'1bad name' is not a valid component name");
  }
  // The failed call assigned nothing, so the name is still the one Add left.
  EXPECT_EQ(c->Name(), "");
}

}  // namespace
