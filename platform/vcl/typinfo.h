// Published properties and methods. Each class lists the properties it adds in a
// constant table (VCL_CLASS_IMPLEMENT); the tables chain through the parent class.
// An entry is made by Property<getter, setter>("Name"): the getter is a data member or
// a const member function, the setter a data member, a member function or absent
// (a plain field is then written directly; a sub-object is read into in place).
// The kind follows the value type: integers, bool, enumerations declared with
// VCL_ENUM, TSet of such an enumeration, TColor, double, AnsiString, a pointer to a
// persistent (a sub-object) or to a component (a reference), and TEvent (a method).
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "vcl/object.h"

namespace vcl {

RTL_DECLARE_EXCEPTION(EPropertyError, rtl::Exception);

class TComponent;
class TPersistent;
enum TColor : int32_t;

// Type info of an enumeration: its element names, in ordinal order.
struct TEnumInfo {
  const char* TypeName;
  const char* Elements;  // "a, b, c" as written in the declaration

  int Count() const;
  AnsiString NameOf(int ordinal) const;          // empty when out of range
  int ValueOf(const AnsiString& name) const;     // without case; -1 when unknown
};

// Names of integer values a stream may use in place of the number (colour names,
// character sets).
struct TIdentMapEntry {
  int32_t Value;
  const char* Name;
};
using TIdentMap = std::span<const TIdentMapEntry> (*)();
bool IdentToInt(TIdentMap map, const AnsiString& ident, int32_t& value);  // without case
bool IntToIdent(TIdentMap map, int32_t value, AnsiString& ident);
std::span<const TIdentMapEntry> ColorIdents();  // clBlack ... clInfoBk, clNone, clDefault

inline constexpr TEnumInfo BooleanTypeInfo{"Boolean", "False, True"};

// A set of an enumeration of up to 64 elements; bit n stands for ordinal n.
template <class E> class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> elements) {
    for (E e : elements) Include(e);
  }
  static constexpr TSet FromBits(uint64_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }
  constexpr uint64_t Bits() const { return bits_; }
  constexpr bool Contains(E e) const { return (bits_ >> static_cast<unsigned>(e)) & 1; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TSet& Include(E e) {
    bits_ |= uint64_t{1} << static_cast<unsigned>(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    bits_ &= ~(uint64_t{1} << static_cast<unsigned>(e));
    return *this;
  }
  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.bits_ & ~b.bits_); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.bits_ & b.bits_); }
  friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }

private:
  uint64_t bits_ = 0;
};

// A published method: a member function a stored event can name.
struct TMethodInfo {
  const char* Name;
  const void* Signature;                          // identifies the function type
  void (*Bind)(TObject* self, void* function);    // fills a std::function of it
};

template <class F> inline constexpr char SignatureTag = 0;

namespace detail {
// EPropertyError unless the published method has the signature (a SignatureTag):
// out of line, so that each event type does not carry the message and the throw.
void CheckMethodSignature(const TMethodInfo& method, const void* signature);
}  // namespace detail

struct TMethod {
  TObject* Data = nullptr;
  const TMethodInfo* Info = nullptr;
};

// An event: a handler with an "assigned" test. A handler bound to a published method
// remembers it, so that a writer can store the method's name. An event holds one
// pointer: most are never assigned, and components have many.
template <class F> class TEvent;
template <class R, class... A> class TEvent<R(A...)> {
public:
  using Function = R(A...);
  TEvent() = default;
  TEvent(std::nullptr_t) {}
  template <class Fn, class = std::enable_if_t<!std::is_same_v<std::decay_t<Fn>, TEvent> &&
                                               std::is_invocable_r_v<R, Fn&, A...>>>
  TEvent(Fn&& fn) {
    std::function<Function> function(std::forward<Fn>(fn));
    if (function) handler_ = std::make_unique<Handler>(Handler{std::move(function), nullptr, nullptr});
  }
  // Binds the published method of data; EPropertyError when its signature differs.
  TEvent(TObject* data, const TMethodInfo& method) {
    detail::CheckMethodSignature(method, &SignatureTag<Function>);
    handler_ = std::make_unique<Handler>(Handler{{}, data, &method});
    method.Bind(data, &handler_->function);
    if (!handler_->function) handler_.reset();
  }
  TEvent(const TEvent& other) : handler_(other.handler_ ? std::make_unique<Handler>(*other.handler_) : nullptr) {}
  TEvent(TEvent&&) noexcept = default;
  TEvent& operator=(const TEvent& other) { return *this = TEvent(other); }
  TEvent& operator=(TEvent&&) noexcept = default;

  bool Assigned() const { return handler_ != nullptr; }
  explicit operator bool() const { return Assigned(); }
  R operator()(A... args) const {
    if (!handler_) throw std::bad_function_call();
    return handler_->function(std::forward<A>(args)...);
  }
  TMethod Method() const { return handler_ ? TMethod{handler_->data, handler_->method} : TMethod{}; }

private:
  struct Handler {
    std::function<Function> function;
    TObject* data;
    const TMethodInfo* method;
  };
  std::unique_ptr<Handler> handler_;
};

using TNotifyEvent = TEvent<void(TObject* Sender)>;

enum class TTypeKind : uint8_t {
  Unknown, Integer, Boolean, Enumeration, Set, Color, Float, String,
  Class,      // a persistent sub-object, read and written in place
  Component,  // a reference to a component, stored by name
  Method,     // an event, stored as the name of a published method of the root
};

struct TPropInfo {
  const char* Name = nullptr;
  TTypeKind Kind = TTypeKind::Unknown;
  const TEnumInfo* Enum = nullptr;  // the enumeration, or the element type of a set
  TClass PropClass = nullptr;       // the class of a sub-object or reference
  int64_t (*GetOrd)(const TObject*) = nullptr;
  void (*SetOrd)(TObject*, int64_t) = nullptr;
  double (*GetFloat)(const TObject*) = nullptr;
  void (*SetFloat)(TObject*, double) = nullptr;
  AnsiString (*GetStr)(const TObject*) = nullptr;
  void (*SetStr)(TObject*, const AnsiString&) = nullptr;
  TObject* (*GetObj)(const TObject*) = nullptr;
  void (*SetObj)(TObject*, TObject*) = nullptr;
  TMethod (*GetMeth)(const TObject*) = nullptr;
  void (*SetMeth)(TObject*, TObject* data, const TMethodInfo* method) = nullptr;
  bool HasDefault = false;
  int64_t DefaultValue = 0;
  bool (*StoredFn)(const TObject*) = nullptr;
  bool NeverStored = false;
  bool IsField = false;  // a component field of a root, set by the owned component's name
  bool Unpublished = false;  // withdraws the inherited property of this name
  TIdentMap Idents = nullptr;  // names an integer or colour value may be written as

  // The ordinal default: a value equal to it is not stored.
  template <class V> constexpr TPropInfo Default(V value) const {
    TPropInfo p = *this;
    p.HasDefault = true;
    if constexpr (requires { value.Bits(); })
      p.DefaultValue = static_cast<int64_t>(value.Bits());
    else
      p.DefaultValue = static_cast<int64_t>(value);
    return p;
  }
  constexpr TPropInfo Stored(bool (*stored)(const TObject*)) const {
    TPropInfo p = *this;
    p.StoredFn = stored;
    return p;
  }
  constexpr TPropInfo IdentNames(TIdentMap idents) const {
    TPropInfo p = *this;
    p.Idents = idents;
    return p;
  }
  constexpr TPropInfo NotStored() const {
    TPropInfo p = *this;
    p.NeverStored = true;
    return p;
  }
};

namespace detail {
template <class M> struct MemberOf;
template <class C, class T> struct MemberOf<T C::*> { using Class = C; };
template <class T> struct IsSet : std::false_type {};
template <class E> struct IsSet<TSet<E>> : std::true_type { using Element = E; };
template <class T> struct IsEvent : std::false_type {};
template <class F> struct IsEvent<TEvent<F>> : std::true_type {};
template <class M> struct MethodTraits;
template <class C, class R, class... A> struct MethodTraits<R (C::*)(A...)> {
  using Class = C;
  using Function = R(A...);
  template <auto M> static void Bind(TObject* self, void* out) {
    *static_cast<std::function<Function>*>(out) = [obj = static_cast<C*>(self)](A... args) -> R {
      return (obj->*M)(std::forward<A>(args)...);
    };
  }
};

template <auto G, class C> decltype(auto) Read(const TObject* o) {
  return std::invoke(G, *static_cast<const C*>(o));
}
template <auto G, auto S, class C, class V> void Write(TObject* o, V&& value) {
  C* obj = static_cast<C*>(o);
  if constexpr (std::is_null_pointer_v<decltype(S)>)
    obj->*G = std::forward<V>(value);
  else if constexpr (std::is_member_object_pointer_v<decltype(S)>)
    obj->*S = std::forward<V>(value);
  else
    (obj->*S)(std::forward<V>(value));
}
template <auto G, auto S> constexpr bool Writable =
    !std::is_null_pointer_v<decltype(S)> || std::is_member_object_pointer_v<decltype(G)>;
}  // namespace detail

template <auto G, auto S = nullptr> constexpr TPropInfo Property(const char* name) {
  using C = typename detail::MemberOf<decltype(G)>::Class;
  using V = std::remove_cvref_t<std::invoke_result_t<decltype(G), const C&>>;
  constexpr bool writable = detail::Writable<G, S>;
  TPropInfo p;
  p.Name = name;
  if constexpr (std::is_same_v<V, TColor> || std::is_same_v<V, bool> || std::is_integral_v<V> ||
                std::is_enum_v<V>) {
    if constexpr (std::is_same_v<V, TColor>) {
      p.Kind = TTypeKind::Color;
      p.Idents = &ColorIdents;
    } else if constexpr (std::is_same_v<V, bool>) {
      p.Kind = TTypeKind::Boolean;
      p.Enum = &BooleanTypeInfo;
    } else if constexpr (std::is_enum_v<V>) {
      p.Kind = TTypeKind::Enumeration;
      p.Enum = EnumInfoOf(V{});
    } else {
      p.Kind = TTypeKind::Integer;
    }
    p.GetOrd = [](const TObject* o) -> int64_t { return static_cast<int64_t>(detail::Read<G, C>(o)); };
    if constexpr (writable)
      p.SetOrd = [](TObject* o, int64_t v) { detail::Write<G, S, C>(o, static_cast<V>(v)); };
  } else if constexpr (detail::IsSet<V>::value) {
    p.Kind = TTypeKind::Set;
    p.Enum = EnumInfoOf(typename detail::IsSet<V>::Element{});
    p.GetOrd = [](const TObject* o) -> int64_t { return static_cast<int64_t>(detail::Read<G, C>(o).Bits()); };
    if constexpr (writable)
      p.SetOrd = [](TObject* o, int64_t v) { detail::Write<G, S, C>(o, V::FromBits(static_cast<uint64_t>(v))); };
  } else if constexpr (std::is_floating_point_v<V>) {
    p.Kind = TTypeKind::Float;
    p.GetFloat = [](const TObject* o) -> double { return detail::Read<G, C>(o); };
    if constexpr (writable)
      p.SetFloat = [](TObject* o, double v) { detail::Write<G, S, C>(o, static_cast<V>(v)); };
  } else if constexpr (std::is_same_v<V, AnsiString>) {
    p.Kind = TTypeKind::String;
    p.GetStr = [](const TObject* o) -> AnsiString { return detail::Read<G, C>(o); };
    if constexpr (writable)
      p.SetStr = [](TObject* o, const AnsiString& v) { detail::Write<G, S, C>(o, v); };
  } else if constexpr (std::is_pointer_v<V>) {
    using P = std::remove_cv_t<std::remove_pointer_t<V>>;
    p.Kind = std::is_base_of_v<TComponent, P> ? TTypeKind::Component : TTypeKind::Class;
    p.PropClass = &P::ClassInfo_;
    p.GetObj = [](const TObject* o) -> TObject* { return const_cast<P*>(detail::Read<G, C>(o)); };
    if constexpr (writable)
      p.SetObj = [](TObject* o, TObject* v) { detail::Write<G, S, C>(o, static_cast<P*>(v)); };
  } else if constexpr (detail::IsEvent<V>::value) {
    p.Kind = TTypeKind::Method;
    p.GetMeth = [](const TObject* o) -> TMethod { return detail::Read<G, C>(o).Method(); };
    if constexpr (writable)
      p.SetMeth = [](TObject* o, TObject* data, const TMethodInfo* m) {
        detail::Write<G, S, C>(o, m ? V(data, *m) : V());
      };
  } else {
    static_assert(sizeof(V) == 0, "unsupported published property type");
  }
  return p;
}

// A published component field of a root class (a form's "Button1"): never stored;
// a component of that name the root owns is assigned to it, and it is cleared when
// that component is renamed or removed.
template <auto G, auto S = nullptr> constexpr TPropInfo Field(const char* name) {
  TPropInfo p = Property<G, S>(name);
  static_assert(detail::Writable<G, S>, "a published field must be writable");
  p.NeverStored = true;
  p.IsField = true;
  return p;
}

// An entry that withdraws an inherited published property from a class and its
// descendants: a descendant of a class that publishes more than it should.
constexpr TPropInfo Unpublished(const char* name) {
  TPropInfo p;
  p.Name = name;
  p.Unpublished = true;
  return p;
}

template <auto M> constexpr TMethodInfo Method(const char* name) {
  using T = detail::MethodTraits<decltype(M)>;
  return TMethodInfo{name, &SignatureTag<typename T::Function>, &T::template Bind<M>};
}

// The published properties of a class, its ancestors' first; one redeclared in a
// descendant is listed once, in its first place, with the descendant's entry; one
// withdrawn by Unpublished is not listed.
std::vector<const TPropInfo*> GetPropList(TClass cls);
const TPropInfo* GetPropInfo(TClass cls, const AnsiString& name);  // without case; nullptr
const TMethodInfo* FindMethod(TClass cls, const AnsiString& name);  // without case; nullptr

// Whether a writer stores the property: its stored condition, then its default
// (ordinals), emptiness (strings, references, events) or zero (floats).
bool IsStoredProp(const TObject* obj, const TPropInfo& prop);
bool IsDefaultValue(const TObject* obj, const TPropInfo& prop);

// "[a, b]" from the bits of a set and back (EPropertyError for an unknown element).
AnsiString SetToString(const TEnumInfo& info, uint64_t bits);
uint64_t StringToSet(const TEnumInfo& info, const AnsiString& text);

}  // namespace vcl

// Declares an enumeration (elements numbered from 0) and its type info, so that it
// can be published and streamed by element name. Use at namespace scope.
#define VCL_ENUM(Type, ...)                                                          \
  enum Type : uint8_t { __VA_ARGS__ };                                               \
  inline constexpr ::vcl::TEnumInfo Type##_TypeInfo{#Type, #__VA_ARGS__};            \
  constexpr const ::vcl::TEnumInfo* EnumInfoOf(Type) { return &Type##_TypeInfo; }
