// The entries of an ordered container whose keys are (host path, name) pairs that lie
// at a host path or below it, found without building bounds for them.
#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace win {

// Orders (path, name) keys as their pairs of strings do, and lets lookups name them by
// views, so that a lookup copies nothing.
struct PathKeyOrder {
  using is_transparent = void;
  using Key = std::pair<std::string_view, std::string_view>;
  bool operator()(Key a, Key b) const { return a < b; }
};

// Erases, through erase(it) (which returns the next iterator), the entries whose path
// (pathOf(*it)) is path itself or lies below it: "/" follows path, as in "dir/x", and
// not in "dir.txt".
template <class Ordered, class PathOf, class Erase>
void EraseAtAndBelow(Ordered& entries, const std::string& path, PathOf pathOf, Erase erase) {
  for (auto it = entries.lower_bound(PathKeyOrder::Key(path, {})); it != entries.end() && pathOf(*it) == path;)
    it = erase(it);
  const std::string below = path + '/';
  for (auto it = entries.lower_bound(PathKeyOrder::Key(below, {}));
       it != entries.end() && std::string_view(pathOf(*it)).starts_with(below);)
    it = erase(it);
}

}  // namespace win
