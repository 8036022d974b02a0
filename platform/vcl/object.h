// TObject and class references. A class reference (TClass) points to a constant
// class-info record: name, parent, an allocator and the published tables. The C++
// constructor only zero-fills; the constructor body of a class is its virtual
// Construct, run by the factories once the object is whole, so virtual calls and
// class tests answer for the real class during construction and destruction alike.
//
// Declaring a class:
//   class TFoo : public TComponent {
//     VCL_CLASS(TFoo, TComponent)
//   public:
//     void Construct(TComponent* owner) override;   // the constructor body
//     void Destroy() override;                       // the destructor body
//   };
// and in its .cpp file, with the published properties (if any):
//   VCL_CLASS_IMPLEMENT(TFoo, vcl::Property<&TFoo::count_>("Count").Default(0))
// Objects are made by TFoo::Create(args...) (Construct(args...), then
// AfterConstruction) and released by vcl::Free(obj) or FreeAndNil(ref).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "rtl/exceptions.h"

namespace vcl {

using rtl::AnsiString;

class TObject;
struct TClassInfo;
struct TPropInfo;
struct TMethodInfo;
using TClass = const TClassInfo*;

struct TClassInfo {
  const char* Name;
  TClass Parent;
  TObject* (*NewInstance)();  // zero-filled allocation; nullptr for an abstract class
  std::span<const TPropInfo> (*OwnProperties)();  // the properties this class adds
  std::span<const TMethodInfo> (*OwnMethods)();   // nullptr: publishes no methods

  bool InheritsFrom(TClass ancestor) const;
};

RTL_DECLARE_EXCEPTION(EInvalidCast, rtl::Exception);

class TObject {
public:
  static constinit const TClassInfo ClassInfo_;
  static TClass StaticClass() { return &ClassInfo_; }

  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;  // releases memory only

  virtual TClass ClassType() const { return &ClassInfo_; }
  const char* ClassName() const { return ClassType()->Name; }
  bool InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }
  // Delphi's "is" and checked "as" (EInvalidCast). The test asks the C++ type, whose
  // hierarchy is the class references' own, so that testing for a class the program
  // never makes does not link that class's factory, property table and methods.
  template <class T> bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }
  template <class T> T* As() {
    if (!Is<T>()) throw EInvalidCast("Invalid class typecast");
    return static_cast<T*>(this);
  }

  virtual void Construct() {}
  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}
  virtual void Destroy() {}
  // BeforeDestruction, Destroy, then the memory is released, also when they raise.
  void Free();
};

// Free on nil does nothing.
inline void Free(TObject* obj) {
  if (obj) obj->Free();
}
template <class T> void FreeAndNil(T*& ref) {
  T* obj = ref;
  ref = nullptr;
  Free(obj);
}

// Runs the Delphi constructor sequence on a freshly allocated object: Construct(args),
// AfterConstruction; when either raises, Destroy runs on the half-built object, the
// memory is released and the exception propagates.
template <class T, class... A> T* ConstructObject(T* obj, A&&... args) {
  try {
    obj->Construct(std::forward<A>(args)...);
    obj->AfterConstruction();
  } catch (...) {
    try {
      obj->Destroy();
    } catch (...) {
      // the constructor's exception is the one reported
    }
    delete obj;
    throw;
  }
  return obj;
}

// A new T: zero-filled, then the constructor sequence.
template <class T, class... A> T* New(A&&... args) {
  return ConstructObject(new T(), std::forward<A>(args)...);
}

// The virtual constructor: an instance of cls (which must inherit from Base),
// constructed with args.
template <class Base, class... A> Base* CreateInstance(TClass cls, A&&... args) {
  if (!cls || !cls->InheritsFrom(Base::StaticClass()))
    throw EInvalidCast("Invalid class typecast");
  if (!cls->NewInstance)
    throw rtl::EInvalidOperation(std::string("Cannot create an instance of abstract class ") + cls->Name);
  return ConstructObject(static_cast<Base*>(cls->NewInstance()), std::forward<A>(args)...);
}

// The class registry, by name without regard to case. Filled at start-up by each
// library's module for its own classes.
void RegisterClass(TClass cls);  // a second class of the same name is refused (EFilerError)
void RegisterClasses(std::initializer_list<TClass> classes);
void UnregisterClass(TClass cls);
TClass GetClass(const AnsiString& name);   // nullptr when unknown
TClass FindClass(const AnsiString& name);  // EClassNotFound "Class %s not found"

RTL_DECLARE_EXCEPTION(EFilerError, rtl::EStreamError);
RTL_DECLARE_EXCEPTION(EClassNotFound, EFilerError);

namespace detail {
std::span<const TPropInfo> NoProperties();
template <class T> constexpr TObject* (*NewInstanceOf())() {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else {
    return []() -> TObject* { return new T(); };
  }
}
template <class T, class = void> struct OwnMethodsOf {
  static constexpr std::span<const TMethodInfo> (*Value)() = nullptr;
};
template <class T> struct OwnMethodsOf<T, std::void_t<typename T::MethodsOwner_>> {
  static constexpr std::span<const TMethodInfo> (*Value)() =
      std::is_same_v<typename T::MethodsOwner_, T> ? &T::OwnMethods_ : nullptr;
};
}  // namespace detail

}  // namespace vcl

// Inside the class body: class info, ClassType, the factory Create(args...) and
// `inherited` for the parent class.
#define VCL_CLASS(Name, Parent)                                                     \
public:                                                                             \
  using inherited = Parent;                                                         \
  static constinit const ::vcl::TClassInfo ClassInfo_;                              \
  static ::vcl::TClass StaticClass() { return &ClassInfo_; }                        \
  ::vcl::TClass ClassType() const override { return &ClassInfo_; }                  \
  template <class... A> static Name* Create(A&&... args) {                          \
    return ::vcl::New<Name>(std::forward<A>(args)...);                              \
  }                                                                                 \
  static std::span<const ::vcl::TPropInfo> OwnProperties_();                        \
                                                                                    \
private:

// In the .cpp file: the class info and the properties the class publishes.
#define VCL_CLASS_IMPLEMENT(Name, ...)                                              \
  std::span<const ::vcl::TPropInfo> Name::OwnProperties_() {                        \
    /* A class that publishes none keeps no table. */                               \
    __VA_OPT__(static constexpr ::vcl::TPropInfo table[] = {__VA_ARGS__}; return table;) \
    return {};                                                                      \
  }                                                                                 \
  constinit const ::vcl::TClassInfo Name::ClassInfo_{                               \
      #Name, &Name::inherited::ClassInfo_, ::vcl::detail::NewInstanceOf<Name>(),    \
      &Name::OwnProperties_, ::vcl::detail::OwnMethodsOf<Name>::Value}

// Published methods (the handlers a stored event can name): VCL_PUBLISHED_METHODS(Name)
// in the class body, VCL_METHODS_IMPLEMENT(Name, vcl::Method<&Name::Click>("Click"))
// in the .cpp file, before VCL_CLASS_IMPLEMENT.
#define VCL_PUBLISHED_METHODS(Name)                                                 \
public:                                                                             \
  using MethodsOwner_ = Name;                                                       \
  static std::span<const ::vcl::TMethodInfo> OwnMethods_();                         \
                                                                                    \
private:

#define VCL_METHODS_IMPLEMENT(Name, ...)                                            \
  std::span<const ::vcl::TMethodInfo> Name::OwnMethods_() {                         \
    static constexpr ::vcl::TMethodInfo table[] = {__VA_ARGS__};                    \
    return table;                                                                   \
  }

// The property and method tables every class declaration refers to.
#include "vcl/typinfo.h"
