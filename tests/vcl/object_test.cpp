/*
 * Checks object life cycles and class references. Create runs Construct then AfterConstruction and
 * Free runs Destroy, and the TShapeBase hooks append to the shared log so each test can compare
 * the exact order. Static flags make Construct or Destroy throw on demand. The registry tests
 * register these classes, find them by name and create instances through the reference they find.
 */
#include <gtest/gtest.h>

#include <string>

#include "vcl/component.h"
#include "vcl/persistent.h"

namespace {

using namespace vcl;

// Cleared by the LifeCycle fixture; the ClassRegistry tests run without that fixture and clear it
// themselves.
std::string log;

class TShapeBase : public TComponent {
  VCL_CLASS(TShapeBase, TComponent)
public:
  // Logs through virtual calls, so the log shows whether they already reach the derived class; the
  // throw comes only after TComponent::Construct has run.
  void Construct(TComponent* owner) override {
    TComponent::Construct(owner);
    log += std::string("construct:") + ClassName() + "/" + Kind() + (Is<TShapeBase>() ? "/base" : "") + ";";
    if (failInConstruct) throw rtl::EConvertError("bad start");
  }
  void AfterConstruction() override { log += "after;"; }
  // The throw comes after TComponent::Destroy, so the base teardown has already run when Free sees
  // the exception.
  void Destroy() override {
    log += std::string("destroy:") + ClassName() + "/" + Kind() + ";";
    TComponent::Destroy();
    if (failInDestroy) throw rtl::EConvertError("bad end");
  }
  virtual const char* Kind() const { return "base"; }
  static inline bool failInConstruct = false;
  static inline bool failInDestroy = false;
};

class TSquare : public TShapeBase {
  VCL_CLASS(TSquare, TShapeBase)
public:
  const char* Kind() const override { return "square"; }
};

class TAbstractShape : public TShapeBase {
  VCL_CLASS(TAbstractShape, TShapeBase)
public:
  virtual void Draw() = 0;
};

VCL_CLASS_IMPLEMENT(TShapeBase);
VCL_CLASS_IMPLEMENT(TSquare);
VCL_CLASS_IMPLEMENT(TAbstractShape);

class LifeCycle : public ::testing::Test {
protected:
  void SetUp() override {
    log.clear();
    TShapeBase::failInConstruct = false;
    TShapeBase::failInDestroy = false;
  }
};

TEST_F(LifeCycle, ConstructAndDestroyAnswerForTheRealClass) {
  // Kind answers "square" inside Construct, so virtual calls already reach the real class while it
  // is being built.
  TSquare* square = TSquare::Create(nullptr);
  EXPECT_EQ(log, "construct:TSquare/square/base;after;");
  EXPECT_TRUE(square->Is<TShapeBase>());
  // InheritsFrom runs one way: a base does not inherit from its descendant.
  EXPECT_FALSE(TShapeBase::StaticClass()->InheritsFrom(TSquare::StaticClass()));
  log.clear();
  square->Free();
  EXPECT_EQ(log, "destroy:TSquare/square;");
}

TEST_F(LifeCycle, FailedConstructionDestroysTheHalfBuiltObjectAndRethrows) {
  TShapeBase::failInConstruct = true;
  EXPECT_THROW(TSquare::Create(nullptr), rtl::EConvertError);
  EXPECT_EQ(log, "construct:TSquare/square/base;destroy:TSquare/square;");  // no AfterConstruction
}

TEST_F(LifeCycle, FreeReleasesTheObjectWhenDestroyRaises) {
  TComponent* owner = TComponent::Create(nullptr);
  TSquare* square = TSquare::Create(owner);
  TShapeBase::failInDestroy = true;
  EXPECT_THROW(square->Free(), rtl::EConvertError);  // memory released: the sanitizer checks
  // Though Destroy raised, the owner no longer lists the square.
  EXPECT_EQ(owner->ComponentCount(), 0);
  TShapeBase::failInDestroy = false;
  owner->Free();
}

TEST_F(LifeCycle, FreeOfNilDoesNothingAndFreeAndNilClearsTheReference) {
  // Free takes nullptr without effect; FreeAndNil frees the object and also sets the caller's
  // pointer to nullptr.
  Free(nullptr);
  TSquare* square = TSquare::Create(nullptr);
  FreeAndNil(square);
  EXPECT_EQ(square, nullptr);
  EXPECT_EQ(log, "construct:TSquare/square/base;after;destroy:TSquare/square;");
}

TEST_F(LifeCycle, CheckedCastRefusesAnotherClass) {
  TComponent* plain = TComponent::Create(nullptr);
  // A downcast to a class the object is not throws EInvalidCast; a cast to an ancestor returns the
  // same pointer.
  EXPECT_THROW(plain->As<TSquare>(), EInvalidCast);
  EXPECT_EQ(plain->As<TPersistent>(), plain);
  plain->Free();
}

TEST(ClassRegistry, CreatesThroughAClassReferenceFoundByName) {
  RegisterClasses({TShapeBase::StaticClass(), TSquare::StaticClass(), TAbstractShape::StaticClass()});
  // Lookup by name ignores case.
  TClass cls = FindClass("tsquare");
  ASSERT_EQ(cls, TSquare::StaticClass());
  EXPECT_EQ(cls->Parent, TShapeBase::StaticClass());
  log.clear();
  TComponent* made = CreateInstance<TComponent>(cls, nullptr);
  EXPECT_EQ(made->ClassType(), TSquare::StaticClass());
  EXPECT_EQ(log, "construct:TSquare/square/base;after;");
  made->Free();

  // An abstract class raises EInvalidOperation; a class that is not of the requested type raises
  // EInvalidCast.
  EXPECT_THROW(CreateInstance<TComponent>(TAbstractShape::StaticClass(), nullptr), rtl::EInvalidOperation);
  EXPECT_THROW(CreateInstance<TShapeBase>(TComponent::StaticClass(), nullptr), EInvalidCast);
  EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
  // Unlike GetClass, FindClass throws for an unknown name and puts the name in the message.
  try {
    FindClass("TNoSuchClass");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_STREQ(e.what(), "Class TNoSuchClass not found");
  }
  UnregisterClass(TAbstractShape::StaticClass());
  EXPECT_EQ(GetClass("TAbstractShape"), nullptr);
}

TEST(ClassRegistry, RefusesASecondClassOfTheSameName) {
  // A separate class info that carries TSquare's name, so registering it clashes with the real
  // class.
  static constinit const TClassInfo impostor{"TSquare", &TComponent::ClassInfo_, nullptr,
                                             &detail::NoProperties, nullptr};
  RegisterClass(TSquare::StaticClass());
  RegisterClass(TSquare::StaticClass());  // the same class again is fine
  EXPECT_THROW(RegisterClass(&impostor), EFilerError);
}

TEST(Persistent, AssignBetweenUnrelatedClassesNamesBoth) {
  TPersistent* a = TPersistent::Create();
  TComponent* b = TComponent::Create(nullptr);
  try {
    // The message names the source class first, then the destination; a nullptr source raises the
    // same exception type.
    a->Assign(b);
    FAIL();
  } catch (const rtl::EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TPersistent");
  }
  EXPECT_THROW(a->Assign(nullptr), rtl::EConvertError);
  b->Free();
  a->Free();
}

}  // namespace
