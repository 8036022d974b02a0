// Scope-bound lifetimes, the try/finally of the class library: Owned<T> frees an
// object on every way out of a scope, ScopeGuard runs a restore (a flag put back,
// a setting reset) on every way out. Both run their work from a destructor, so
// the work must not raise.
#pragma once
#include <memory>
#include <utility>

#include "vcl/object.h"

namespace vcl {

// Frees an object of the class library (nil is fine).
struct FreeObject {
  void operator()(TObject* object) const { Free(object); }
};

// The sole owner of an object of the class library: Owned<TStringList> list(TStringList::Create()).
template <class T>
using Owned = std::unique_ptr<T, FreeObject>;

// Runs its restore when the scope ends, however it ends.
template <class Restore>
class ScopeGuard {
public:
  explicit ScopeGuard(Restore restore) : restore_(std::move(restore)) {}
  ~ScopeGuard() { restore_(); }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
  Restore restore_;
};

}  // namespace vcl
