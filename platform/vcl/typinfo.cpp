/*
 * Implements the lookups behind published type info. Enumeration element names are parsed out of
 * the "a, b, c" text on every call, and identifier maps are searched entry by entry. Property and
 * method lookups walk a class's Parent chain: GetPropList merges every table from the oldest
 * ancestor down, while GetPropInfo and FindMethod stop at the nearest class that names the member.
 * IsStoredProp and IsDefaultValue together decide whether a writer emits a property, and
 * SetToString and StringToSet turn set bits into bracketed text and back.
 */
#include "vcl/typinfo.h"

#include <algorithm>
#include <cstring>

#include "rtl/format.h"
#include "rtl/strings.h"

namespace vcl {

namespace {
// Calls fn(index, name) for each element of a "a, b, c" list; stops when fn returns true.
template <class Fn> void ForEachElement(const char* elements, Fn fn) {
  // Any run of spaces and commas separates elements, so "a,,b" gives a at 0 and b at 1; index
  // counts elements found, not separators.
  const char* p = elements;
  for (int index = 0; *p; ++index) {
    while (*p == ' ' || *p == ',') ++p;
    const char* start = p;
    while (*p && *p != ',' && *p != ' ') ++p;
    // When only separators remain, as in a trailing ", ", p does not move, and the walk stops
    // instead of passing an empty name.
    if (p == start) break;
    if (fn(index, AnsiString(start, p))) return;
  }
}
}  // namespace

int TEnumInfo::Count() const {
  int count = 0;
  // fn always returns false here, so the whole list is counted.
  ForEachElement(Elements, [&](int, const AnsiString&) {
    ++count;
    return false;
  });
  return count;
}

void detail::CheckMethodSignature(const TMethodInfo& method, const void* signature) {
  if (method.Signature != signature)
    throw EPropertyError(AnsiString("Method ") + method.Name + " does not match the event");
}

AnsiString TEnumInfo::NameOf(int ordinal) const {
  AnsiString result;
  // The walk stops at the element whose index equals ordinal; a negative or too large ordinal
  // never matches and leaves result empty.
  ForEachElement(Elements, [&](int index, const AnsiString& name) {
    if (index != ordinal) return false;
    result = name;
    return true;
  });
  return result;
}

int TEnumInfo::ValueOf(const AnsiString& name) const {
  int result = -1;
  // The first match, compared without case, wins: "B" in "a, b, c" gives 1.
  ForEachElement(Elements, [&](int index, const AnsiString& element) {
    if (!rtl::SameText(element, name)) return false;
    result = index;
    return true;
  });
  return result;
}

bool IdentToInt(TIdentMap map, const AnsiString& ident, int32_t& value) {
  // Map order decides: a later entry with the same name or value is never reached.
  for (const TIdentMapEntry& e : map())
    if (rtl::SameText(e.Name, ident)) {
      value = e.Value;
      return true;
    }
  return false;
}

bool IntToIdent(TIdentMap map, int32_t value, AnsiString& ident) {
  for (const TIdentMapEntry& e : map())
    if (e.Value == value) {
      ident = e.Name;
      return true;
    }
  return false;
}

std::vector<const TPropInfo*> GetPropList(TClass cls) {
  std::vector<TClass> chain;
  // chain runs from cls up to the root class; it is walked in reverse so that ancestors' entries
  // come first. If a base lists A and B and a descendant redeclares A and unpublishes B, the
  // result is the descendant's A alone.
  for (TClass c = cls; c; c = c->Parent) chain.push_back(c);
  std::vector<const TPropInfo*> result;
  // A property a descendant declares again keeps its place and takes the new entry.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const TPropInfo& p : (*it)->OwnProperties()) {
      auto same = std::find_if(result.begin(), result.end(),
                               [&](const TPropInfo* q) { return rtl::SameText(q->Name, p.Name); });
      // Unpublishing a name not yet listed does nothing, and a later class may publish that name
      // again at the end of the list.
      if (p.Unpublished) {
        if (same != result.end()) result.erase(same);
      } else if (same != result.end()) {
        *same = &p;
      } else {
        result.push_back(&p);
      }
    }
  return result;
}

const TPropInfo* GetPropInfo(TClass cls, const AnsiString& name) {
  for (TClass c = cls; c; c = c->Parent)
    for (const TPropInfo& p : c->OwnProperties())
      if (rtl::SameText(p.Name, name)) return p.Unpublished ? nullptr : &p;
  return nullptr;
}

const TMethodInfo* FindMethod(TClass cls, const AnsiString& name) {
  for (TClass c = cls; c; c = c->Parent)
    if (c->OwnMethods)
      for (const TMethodInfo& m : c->OwnMethods())
        if (rtl::SameText(m.Name, name)) return &m;
  return nullptr;
}

bool IsDefaultValue(const TObject* obj, const TPropInfo& prop) {
  // Ordinal kinds without a declared default are never at their default and so are always written;
  // Unknown counts as default and is skipped.
  switch (prop.Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Boolean:
    case TTypeKind::Enumeration:
    case TTypeKind::Set:
    case TTypeKind::Color:
      return prop.HasDefault && prop.GetOrd(obj) == prop.DefaultValue;
    case TTypeKind::Float:
      return prop.GetFloat(obj) == 0.0;
    case TTypeKind::String:
      return prop.GetStr(obj).empty();
    case TTypeKind::Component:
    case TTypeKind::Class:
      return prop.GetObj(obj) == nullptr;
    case TTypeKind::Method:
      return prop.GetMeth(obj).Info == nullptr;
    case TTypeKind::Unknown:
      break;
  }
  return true;
}

bool IsStoredProp(const TObject* obj, const TPropInfo& prop) {
  // NeverStored is tested first, so StoredFn is not called for fields.
  if (prop.NeverStored) return false;
  if (prop.StoredFn && !prop.StoredFn(obj)) return false;
  return true;
}

AnsiString SetToString(const TEnumInfo& info, uint64_t bits) {
  AnsiString result = "[";
  ForEachElement(info.Elements, [&](int index, const AnsiString& name) {
    // Bits past the element count or at 64 and above are dropped; bits 5 over "a, b, c" give "[a,
    // c]".
    if (index < 64 && ((bits >> index) & 1)) {
      if (result.size() > 1) result += ", ";
      result += name;
    }
    return false;
  });
  return result + "]";
}

uint64_t StringToSet(const TEnumInfo& info, const AnsiString& text) {
  AnsiString body = rtl::Trim(text);
  // The brackets are optional; empty names between commas are skipped, so "[]", "a,,c" and "" all
  // parse.
  if (body.size() >= 2 && body.front() == '[' && body.back() == ']') body = body.substr(1, body.size() - 2);
  uint64_t bits = 0;
  size_t pos = 0;
  // pos <= size lets the element after the last comma be read; "[a, c]" gives bits 0b101, that is
  // 5.
  while (pos <= body.size()) {
    size_t comma = body.find(',', pos);
    if (comma == AnsiString::npos) comma = body.size();
    AnsiString name = rtl::Trim(body.substr(pos, comma - pos));
    if (!name.empty()) {
      int value = info.ValueOf(name);
      // An ordinal of 64 or more cannot be shifted into a 64-bit set.
      if (value < 0 || value >= 64) throw EPropertyError("Invalid property value");
      bits |= uint64_t{1} << value;
    }
    pos = comma + 1;
  }
  return bits;
}

}  // namespace vcl
