#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/component.h"

namespace {

using namespace vcl;

std::vector<std::string> events;

// Holds a reference and records every notification it hears.
class TWatcher : public TComponent {
  VCL_CLASS(TWatcher, TComponent)
public:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove) {
      events.push_back(Name() + " hears " + component->Name());
      if (component == Ref) Ref = nullptr;
    }
  }
  void Destroy() override {
    events.push_back("free " + Name());
    if (FreeOnDestroy) FreeOnDestroy->Free();
    TComponent::Destroy();
  }
  TComponent* Ref;
  TComponent* FreeOnDestroy;
};

VCL_CLASS_IMPLEMENT(TWatcher);

TWatcher* MakeWatcher(TComponent* owner, const char* name) {
  TWatcher* w = TWatcher::Create(owner);
  w->SetName(name);
  return w;
}

class Components : public ::testing::Test {
protected:
  void SetUp() override { events.clear(); }
};

TEST_F(Components, OwnerKeepsOrderFindsWithoutCaseAndFreesLastFirst) {
  TComponent* owner = TComponent::Create(nullptr);
  TWatcher* a = MakeWatcher(owner, "Alpha");
  TWatcher* b = MakeWatcher(owner, "Beta");
  MakeWatcher(owner, "Gamma");
  EXPECT_EQ(owner->ComponentCount(), 3);
  EXPECT_EQ(owner->Components(1), b);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_EQ(owner->FindComponent("ALPHA"), a);
  EXPECT_EQ(owner->FindComponent("Delta"), nullptr);
  EXPECT_THROW(owner->Components(3), rtl::EListError);
  owner->Free();
  // Nobody asked for free notification: removed silently, the last first.
  EXPECT_EQ(events, (std::vector<std::string>{"free Gamma", "free Beta", "free Alpha"}));
}

TEST_F(Components, OwnerTakesTheCurrentLastComponentOnEveryRound) {
  TComponent* owner = TComponent::Create(nullptr);
  TWatcher* a = MakeWatcher(owner, "A");
  TWatcher* b = MakeWatcher(owner, "B");
  MakeWatcher(owner, "C");
  TWatcher* d = MakeWatcher(owner, "D");
  d->FreeOnDestroy = b;  // freeing D frees B as well, through the owner's notification
  (void)a;
  owner->Free();
  EXPECT_EQ(events, (std::vector<std::string>{"free D", "free B", "C hears B", "B hears B", "A hears B",
                                              "free C", "free A"}));
}

TEST_F(Components, FreeingAComponentClearsEveryReferenceToIt) {
  TComponent* form = TComponent::Create(nullptr);
  TComponent* other = TComponent::Create(nullptr);
  TWatcher* target = MakeWatcher(form, "Target");
  TWatcher* sibling = MakeWatcher(form, "Sibling");
  TWatcher* outsider = MakeWatcher(other, "Outsider");
  sibling->Ref = target;
  outsider->Ref = target;
  target->FreeNotification(outsider);  // another owner: must ask
  target->Free();
  EXPECT_EQ(sibling->Ref, nullptr);   // told by the shared owner
  EXPECT_EQ(outsider->Ref, nullptr);  // told as a subscriber
  other->Free();
  form->Free();
}

TEST_F(Components, OwnerDestructionNotifiesOnlyAboutSubscribedComponents) {
  TComponent* form = TComponent::Create(nullptr);
  TComponent* other = TComponent::Create(nullptr);
  MakeWatcher(form, "Quiet");
  TWatcher* watched = MakeWatcher(form, "Watched");
  TWatcher* outsider = MakeWatcher(other, "Outsider");
  TWatcher* last = MakeWatcher(form, "Last");
  watched->FreeNotification(outsider);
  outsider->Ref = watched;
  form->Free();
  // Last and Quiet go silently; Watched is announced to the form's components
  // (itself included) and to its subscriber.
  EXPECT_EQ(events, (std::vector<std::string>{"free Last", "Watched hears Watched", "Quiet hears Watched",
                                              "free Watched", "Outsider hears Watched", "free Quiet"}));
  EXPECT_EQ(outsider->Ref, nullptr);
  (void)last;
  events.clear();
  other->Free();
  // No stale subscription to Watched; Outsider itself asked for notifications.
  EXPECT_EQ(events, (std::vector<std::string>{"Outsider hears Outsider", "free Outsider"}));
}

TEST_F(Components, BadOrDuplicateNamesRaiseAndKeepTheOldName) {
  TComponent* owner = TComponent::Create(nullptr);
  TWatcher* a = MakeWatcher(owner, "First");
  TWatcher* b = MakeWatcher(owner, "Second");
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"first", "A component named first already exists"},
      {"1abc", "'1abc' is not a valid component name"},
      {"has space", "'has space' is not a valid component name"},
  };
  for (const Case& c : cases) {
    try {
      b->SetName(c.name);
      ADD_FAILURE() << c.name;
    } catch (const rtl::EComponentError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(b->Name(), "Second");
  }
  a->SetName("FIRST");  // its own name in other case
  EXPECT_EQ(a->Name(), "FIRST");
  a->SetName("");
  b->SetName("");  // unnamed components do not clash
  EXPECT_EQ(owner->FindComponent(""), nullptr);
  TWatcher* clash = TWatcher::Create(nullptr);
  clash->SetName("_Second2");
  owner->InsertComponent(clash);
  TWatcher* dup = TWatcher::Create(nullptr);
  dup->SetName("_second2");
  EXPECT_THROW(owner->InsertComponent(dup), rtl::EComponentError);
  EXPECT_EQ(dup->Owner(), nullptr);
  dup->Free();
  owner->Free();
}

class TProbe : public TWatcher {
  VCL_CLASS(TProbe, TWatcher)
public:
  void Destroy() override {
    sawDestroying = ComponentState().Contains(csDestroying);
    TWatcher::Destroy();
  }
  static inline bool sawDestroying = false;
};
VCL_CLASS_IMPLEMENT(TProbe);

TEST_F(Components, StateFlagsFollowTheLifeCycle) {
  TComponent* owner = TComponent::Create(nullptr);
  TProbe* probe = TProbe::Create(owner);
  probe->IncludeState(csLoading);
  probe->Loaded();
  EXPECT_FALSE(probe->ComponentState().Contains(csLoading));
  owner->SetDesigning(true);
  EXPECT_TRUE(probe->ComponentState().Contains(csDesigning));
  TProbe::sawDestroying = false;
  owner->Free();
  EXPECT_TRUE(TProbe::sawDestroying);  // the owner's destruction marks its components first
}

}  // namespace
