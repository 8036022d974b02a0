/*
 * Implements class-info ancestry, the Free sequence and the class registry. The registry is
 * reached only through Registry, which raises while detail::classRegistry is null, so registering
 * and looking up classes need start-up first. Names are keyed in upper case, so lookups ignore
 * case.
 */
#include "vcl/object.h"

#include <map>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "vcl/internal.h"
#include "vcl/typinfo.h"

namespace vcl {

namespace detail {
std::span<const TPropInfo> NoProperties() { return {}; }
}  // namespace detail

constinit const TClassInfo TObject::ClassInfo_{"TObject", nullptr, nullptr, &detail::NoProperties,
                                               nullptr};

bool TClassInfo::InheritsFrom(TClass ancestor) const {
  // The walk starts at the class itself, so a class counts as inheriting from itself.
  for (TClass c = this; c; c = c->Parent)
    if (c == ancestor) return true;
  return false;
}

void TObject::Free() {
  // Release's destructor deletes the object however Free is left, including when BeforeDestruction
  // or Destroy raises.
  struct Release {
    TObject* obj;
    ~Release() { delete obj; }
  } release{this};
  BeforeDestruction();
  Destroy();
}

namespace {
std::map<AnsiString, TClass>& Registry() {
  if (!detail::classRegistry) throw rtl::EInvalidOperation("The class registry is not started");
  return *detail::classRegistry;
}
}  // namespace

namespace detail {
std::map<AnsiString, TClass>* classRegistry = nullptr;
}  // namespace detail

void RegisterClass(TClass cls) {
  auto [it, added] = Registry().emplace(rtl::UpperCase(cls->Name), cls);
  // Registering the same class again is accepted; only a different class under the same
  // upper-cased name, such as "TFoo" against "tfoo", raises.
  if (!added && it->second != cls)
    throw EFilerError(rtl::Format("A class named %s already exists", {cls->Name}));
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}

void UnregisterClass(TClass cls) {
  auto& registry = Registry();
  auto it = registry.find(rtl::UpperCase(cls->Name));
  // The entry is erased only when it holds this very class, so another class of the same name
  // stays registered.
  if (it != registry.end() && it->second == cls) registry.erase(it);
}

TClass GetClass(const AnsiString& name) {
  auto& registry = Registry();
  auto it = registry.find(rtl::UpperCase(name));
  return it == registry.end() ? nullptr : it->second;
}

TClass FindClass(const AnsiString& name) {
  TClass cls = GetClass(name);
  if (!cls) throw EClassNotFound(rtl::Format("Class %s not found", {name}));
  return cls;
}

}  // namespace vcl
