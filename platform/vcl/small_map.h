// A map that keeps its few entries in a list and hashes them only once there are
// more: most components refer to one or two others, while the one that every file of
// a definition refers to is referred to thousands of times. Either way a look-up
// costs the same however many entries there are.
#pragma once
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vcl {

template <class Key, class Value>
class SmallMap {
public:
  Value* Find(const Key& key) {
    if (many_) {
      auto it = many_->find(key);
      return it == many_->end() ? nullptr : &it->second;
    }
    for (auto& [k, v] : few_)
      if (k == key) return &v;
    return nullptr;
  }
  const Value* Find(const Key& key) const { return const_cast<SmallMap*>(this)->Find(key); }
  bool Contains(const Key& key) const { return Find(key) != nullptr; }

  // The key's value, made a Value() when it is not there.
  Value& operator[](const Key& key) {
    if (Value* value = Find(key)) return *value;
    if (many_) return (*many_)[key];
    if (few_.size() < kListedAtMost) return few_.emplace_back(key, Value()).second;
    many_ = std::make_unique<std::unordered_map<Key, Value>>();
    for (auto& [k, v] : few_) many_->emplace(std::move(k), std::move(v));
    std::vector<std::pair<Key, Value>>().swap(few_);
    return (*many_)[key];
  }

  // False when the key was not there.
  bool Erase(const Key& key) {
    if (many_) {
      const bool erased = many_->erase(key) > 0;
      if (many_->empty()) many_.reset();
      return erased;
    }
    for (auto it = few_.begin(); it != few_.end(); ++it)
      if (it->first == key) {
        if (&*it != &few_.back()) *it = std::move(few_.back());
        few_.pop_back();
        return true;
      }
    return false;
  }

  bool Empty() const { return few_.empty() && !many_; }
  size_t Size() const { return many_ ? many_->size() : few_.size(); }
  void Clear() {
    std::vector<std::pair<Key, Value>>().swap(few_);
    many_.reset();
  }

  // visit(key, value) for each entry, in no particular order; visit changes no entry.
  template <class F> void ForEach(F&& visit) const {
    for (const auto& [k, v] : few_) visit(k, v);
    if (many_)
      for (const auto& [k, v] : *many_) visit(k, v);
  }

private:
  static constexpr size_t kListedAtMost = 8;
  std::vector<std::pair<Key, Value>> few_;  // while there are no more than kListedAtMost
  std::unique_ptr<std::unordered_map<Key, Value>> many_;  // once there were more, until none is left
};

}  // namespace vcl
