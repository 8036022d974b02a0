/*
 * Exercises TComponent ownership, naming and free notification through TWatcher, a component that
 * logs each removal notice and each destruction into the shared events vector. Tests build owners
 * and watchers, free them and compare the log with the expected order. An owner frees its
 * components from the last one, reading its current last component again on every round. Only
 * components that asked through FreeNotification are told of a free, the last to ask being told
 * first. Names are checked without regard to case within one owner. SetUp clears the log, and
 * several tests clear it again part-way so that only the later frees are compared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/component.h"

namespace {

using namespace vcl;

// All watchers in a test append to this one log, and the fixture empties it before each test.
std::vector<std::string> events;

// Holds a reference and records every notification it hears.
class TWatcher : public TComponent {
  VCL_CLASS(TWatcher, TComponent)
public:
  // The base handling runs first. Only opRemove is logged, and the held reference is cleared when
  // it points at the component going away, so the holder never keeps a pointer to a freed object.
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove) {
      events.push_back(Name() + " hears " + component->Name());
      if (component == Ref) Ref = nullptr;
    }
  }
  // "free X" is logged before FreeOnDestroy is freed and before the base destruction, so it
  // appears ahead of everything its destruction causes.
  void Destroy() override {
    events.push_back("free " + Name());
    if (FreeOnDestroy) FreeOnDestroy->Free();
    TComponent::Destroy();
  }
  TComponent* Ref;
  TComponent* FreeOnDestroy;
};

VCL_CLASS_IMPLEMENT(TWatcher);

// The owner may be nullptr, which leaves the watcher to be freed by hand.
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
  // With three components, index 3 is out of range and raises EListError.
  EXPECT_THROW(owner->Components(3), rtl::EListError);
  // A renamed component is found by its new name only; one that left is not found,
  // and its name is free again.
  a->SetName("Delta");
  EXPECT_EQ(owner->FindComponent("alpha"), nullptr);
  EXPECT_EQ(owner->FindComponent("DELTA"), a);
  owner->RemoveComponent(b);
  EXPECT_EQ(owner->FindComponent("Beta"), nullptr);
  TWatcher* again = MakeWatcher(owner, "Beta");
  EXPECT_EQ(owner->FindComponent("beta"), again);
  // b has already left the owner, so the owner will not free it; it is freed here, and the log is
  // cleared so that only the owner's frees are compared.
  b->Free();
  events.clear();
  owner->Free();
  // Nobody asked for free notification: removed silently, the last first.
  EXPECT_EQ(events, (std::vector<std::string>{"free Beta", "free Gamma", "free Delta"}));
}

TEST_F(Components, OwnerTakesTheCurrentLastComponentOnEveryRound) {
  TComponent* owner = TComponent::Create(nullptr);
  TWatcher* a = MakeWatcher(owner, "A");
  TWatcher* b = MakeWatcher(owner, "B");
  MakeWatcher(owner, "C");
  TWatcher* d = MakeWatcher(owner, "D");
  // The owner frees D first, and D's Destroy frees B, which removes B from the owner's list. The
  // next round then takes the current last component, C, giving D, B, C, A.
  d->FreeOnDestroy = b;  // freeing D frees B as well, which leaves the owner
  (void)a;
  owner->Free();
  EXPECT_EQ(events, (std::vector<std::string>{"free D", "free B", "free C", "free A"}));
}

TEST_F(Components, FreeingAComponentClearsEveryReferenceToIt) {
  TComponent* form = TComponent::Create(nullptr);
  TComponent* other = TComponent::Create(nullptr);
  TWatcher* target = MakeWatcher(form, "Target");
  TWatcher* sibling = MakeWatcher(form, "Sibling");
  TWatcher* outsider = MakeWatcher(other, "Outsider");
  TWatcher* unasked = MakeWatcher(form, "Unasked");
  sibling->Ref = target;
  outsider->Ref = target;
  // Of the same owner or of another, a holder of a reference asks.
  target->FreeNotification(sibling);
  // Outsider asks last, so it is told first, ahead of Sibling. Unasked holds no reference and
  // hears nothing.
  target->FreeNotification(outsider);
  target->Free();
  EXPECT_EQ(sibling->Ref, nullptr);
  EXPECT_EQ(outsider->Ref, nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"free Target", "Outsider hears Target", "Sibling hears Target"}));
  (void)unasked;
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
  // Outsider belongs to the other owner, so freeing the form frees Last, Watched and Quiet only.
  form->Free();
  // Last and Quiet go silently; Watched is announced to its subscriber.
  EXPECT_EQ(events, (std::vector<std::string>{"free Last", "free Watched", "Outsider hears Watched", "free Quiet"}));
  EXPECT_EQ(outsider->Ref, nullptr);
  (void)last;
  events.clear();
  // Freeing Outsider logs only its own destruction, which shows that Watched left no subscription
  // behind.
  other->Free();
  // No stale subscription to Watched.
  EXPECT_EQ(events, (std::vector<std::string>{"free Outsider"}));
}

TEST_F(Components, SubscribersThatLeaveInAnyOrderAreNotToldTheLastAskedIsToldFirst) {
  // Subscribers freed from the first asked on, from the last, or every other one,
  // before the component they asked about.
  struct Case {
    const char* name;
    std::function<bool(int)> leaves;
    // Each case uses 300 subscribers unless it gives its own count, as the last case does with 7.
    int subscribers = 300;
  } cases[] = {
      {"most from the first", [](int i) { return i < 250; }},
      {"most from the last", [](int i) { return i >= 50; }},
      {"every other", [](int i) { return i % 2 == 1; }},
      {"all but three", [](int i) { return i % 100 != 0; }},
      {"every other of a few", [](int i) { return i % 2 == 1; }, 7},
  };
  for (const Case& c : cases) {
    const int kSubscribers = c.subscribers;
    events.clear();
    TComponent* form = TComponent::Create(nullptr);
    TWatcher* target = MakeWatcher(form, "Target");
    std::vector<TWatcher*> subscribers;
    for (int i = 0; i < kSubscribers; ++i) {
      // The subscribers are unowned, so only the explicit Free calls below remove them.
      subscribers.push_back(MakeWatcher(nullptr, ("S" + std::to_string(i)).c_str()));
      target->FreeNotification(subscribers.back());
    }
    std::vector<std::string> expected{"free Target"};
    // A subscriber freed before the target must drop out of the target's list. The remaining ones
    // are expected in reverse order of asking.
    for (int i = 0; i < kSubscribers; ++i)
      if (c.leaves(i)) subscribers[static_cast<size_t>(i)]->Free();
    for (int i = kSubscribers - 1; i >= 0; --i)
      if (!c.leaves(i)) expected.push_back("S" + std::to_string(i) + " hears Target");
    // The log is cleared so that the comparison starts at "free Target".
    events.clear();
    target->Free();
    EXPECT_EQ(events, expected) << c.name;
    for (int i = 0; i < kSubscribers; ++i)
      if (!c.leaves(i)) subscribers[static_cast<size_t>(i)]->Free();
    form->Free();
  }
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
  // A name that differs from the component's own only in case is not a clash.
  a->SetName("FIRST");  // its own name in other case
  EXPECT_EQ(a->Name(), "FIRST");
  a->SetName("");
  // With both components unnamed, an empty name finds nothing.
  b->SetName("");  // unnamed components do not clash
  EXPECT_EQ(owner->FindComponent(""), nullptr);
  TWatcher* clash = TWatcher::Create(nullptr);
  clash->SetName("_Second2");
  // InsertComponent checks for clashes without regard to case too. The failed insert leaves dup
  // without an owner, so it has to be freed by hand.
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
    // The flag is kept in a static because the probe no longer exists when the test reads it.
    sawDestroying = ComponentState().Contains(csDestroying);
    TWatcher::Destroy();
  }
  static inline bool sawDestroying = false;
};
VCL_CLASS_IMPLEMENT(TProbe);

TEST_F(Components, StateFlagsFollowTheLifeCycle) {
  TComponent* owner = TComponent::Create(nullptr);
  TProbe* probe = TProbe::Create(owner);
  // Loaded clears the csLoading flag that was set just before.
  probe->IncludeState(csLoading);
  probe->Loaded();
  EXPECT_FALSE(probe->ComponentState().Contains(csLoading));
  // Setting designing mode on the owner also marks the components it owns.
  owner->SetDesigning(true);
  EXPECT_TRUE(probe->ComponentState().Contains(csDesigning));
  TProbe::sawDestroying = false;
  owner->Free();
  EXPECT_TRUE(TProbe::sawDestroying);  // the owner's destruction marks its components first
}

}  // namespace
