/*
 * TStrings builds every list operation (adding, moving, name=value lookup, line and comma text,
 * streaming, assignment) from a small set of virtual members such as Count, Get, Put, Insert and
 * Delete. TStringList stores each string with an object pointer in a vector and can keep them
 * sorted, using binary search to find and insert entries. BeginUpdate and EndUpdate nest through a
 * counter, and only the outermost pair calls SetUpdateState. In TStringList, that gives one
 * OnChanging and one OnChange per batch, while the inner changes stay silent. Batch operations end
 * the update in a catch-and-rethrow block, so the counter is restored when an exception is thrown.
 */
#include "vcl/string_list.h"

#include <algorithm>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/reader.h"
#include "vcl/streams.h"
#include "vcl/writer.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TStrings);
VCL_CLASS_IMPLEMENT(TStringList);

namespace {
constexpr const char* kSortedListError = "Operation not allowed on sorted string list";
constexpr const char* kDuplicateString = "String list does not allow duplicates";
}  // namespace

// --- TStrings ---

void TStrings::IndexError(int index) {
  throw EStringListError(rtl::Format("List index out of bounds (%d)", {index}));
}

// Replaces a string by deleting and reinserting at the same index, carrying the old object across.
void TStrings::Put(int index, const AnsiString& s) {
  TObject* obj = GetObject(index);
  Delete(index);
  InsertObject(index, s, obj);
}

// The base class stores no objects: lookups give null and stores are ignored unless a subclass
// overrides them.
TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const AnsiString& s) {
  int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const AnsiString& s, TObject* obj) {
  int index = Add(s);
  PutObject(index, obj);
  return index;
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* obj) {
  Insert(index, s);
  PutObject(index, obj);
}

void TStrings::AddStrings(const TStrings& strings) {
  BeginUpdate();
  try {
    for (int i = 0; i < strings.Count(); ++i) AddObject(strings.Get(i), strings.GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  try {
    AnsiString s = Get(index1);
    TObject* obj = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s);
    PutObject(index2, obj);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The insert happens after the delete, so newIndex counts positions in the shortened list: Move(0,
// 2) on a, b, c gives b, c, a.
void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  try {
    AnsiString s = Get(curIndex);
    TObject* obj = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, obj);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int TStrings::IndexOf(const AnsiString& s) const {
  // Comparison ignores case, so "ABC" matches "abc".
  for (int i = 0; i < Count(); ++i)
    if (rtl::AnsiCompareText(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i) {
    AnsiString s = Get(i);
    size_t eq = s.find('=');
    // The name is the text before the first '='; lines without '=' never match.
    if (eq != AnsiString::npos && rtl::AnsiCompareText(s.substr(0, eq), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

AnsiString TStrings::Names(int index) const {
  AnsiString s = Get(index);
  size_t eq = s.find('=');
  return eq == AnsiString::npos ? AnsiString() : s.substr(0, eq);
}

AnsiString TStrings::Values(const AnsiString& name) const {
  int index = IndexOfName(name);
  if (index < 0) return {};
  AnsiString s = Get(index);
  // IndexOfName matched, so this line surely has an '=' and the value is everything after it.
  return s.substr(s.find('=') + 1);
}

void TStrings::SetValues(const AnsiString& name, const AnsiString& value) {
  int index = IndexOfName(name);
  // SetValues("Key", "1") adds or replaces "Key=1"; an empty value removes the line instead.
  if (!value.empty()) {
    if (index < 0)
      Add(name + "=" + value);
    else
      Put(index, name + "=" + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

AnsiString TStrings::Text() const {
  AnsiString result;
  // Every line, the last included, is followed by CR LF.
  for (int i = 0; i < Count(); ++i) result += Get(i) + "\r\n";
  return result;
}

void TStrings::SetText(const AnsiString& text) {
  BeginUpdate();
  try {
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find_first_of("\r\n", pos);
      if (end == AnsiString::npos) end = text.size();
      Add(text.substr(pos, end - pos));
      pos = end;
      // A CR followed by an LF counts as one break, but LF followed by CR counts as two, so
      // "a\r\n\nb" gives "a", "", "b".
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TStrings::CommaText() const {
  AnsiString result;
  for (int i = 0; i < Count(); ++i) {
    AnsiString s = Get(i);
    // An item is quoted when it is empty or holds a blank, a control byte, a comma or a quote, and
    // each inner quote is doubled: a"b becomes "a""b".
    bool quote = s.empty() || std::any_of(s.begin(), s.end(), [](unsigned char c) {
      return c <= ' ' || c == ',' || c == '"';
    });
    if (quote) {
      AnsiString q = "\"";
      for (char c : s) q += c == '"' ? AnsiString("\"\"") : AnsiString(1, c);
      s = q + "\"";
    }
    if (i > 0) result += ',';
    result += s;
  }
  return result;
}

void TStrings::SetCommaText(const AnsiString& text) {
  BeginUpdate();
  try {
    Clear();
    size_t pos = 0;
    auto skipBlanks = [&] {
      while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
    };
    skipBlanks();
    while (pos < text.size()) {
      AnsiString item;
      if (text[pos] == '"') {
        ++pos;
        while (pos < text.size()) {
          if (text[pos] == '"') {
            // A doubled quote inside quotes is one literal quote. A quoted item with no closing
            // quote takes the rest of the text.
            if (pos + 1 < text.size() && text[pos + 1] == '"') {
              item += '"';
              pos += 2;
              continue;
            }
            ++pos;
            break;
          }
          item += text[pos++];
        }
      } else {
        // An unquoted item ends at a blank or a comma, so "a b" yields two items.
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) > ' ' && text[pos] != ',')
          item += text[pos++];
      }
      Add(item);
      skipBlanks();
      // Only one comma is consumed per item, so "a,,b" yields "a", "", "b".
      if (pos < text.size() && text[pos] == ',') {
        ++pos;
        skipBlanks();
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Reads from the stream's current position, not from its start.
void TStrings::LoadFromStream(TStream& stream) { SetText(stream.ReadRemaining()); }

void TStrings::SaveToStream(TStream& stream) const { stream.WriteString(Text()); }

void TStrings::LoadFromFile(const AnsiString& fileName) {
  Owned<TFileStream> stream(TFileStream::Create(fileName, fmOpenRead | fmShareDenyWrite));
  LoadFromStream(*stream);
}

void TStrings::BeginUpdate() {
  // Only the first of nested BeginUpdate calls reaches SetUpdateState; the others just count.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // Each EndUpdate must match a BeginUpdate, and the one that brings the count back to 0 calls
  // SetUpdateState(false).
  if (--updateCount_ == 0) SetUpdateState(false);
}

bool TStrings::Equals(const TStrings& other) const {
  // Unlike IndexOf, this comparison is case-sensitive and ignores the objects.
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != other.Get(i)) return false;
  return true;
}

void TStrings::Assign(TPersistent* source) {
  // Any other source falls through to TPersistent::Assign.
  if (source && source->Is<TStrings>()) {
    BeginUpdate();
    try {
      Clear();
      AddStrings(*static_cast<TStrings*>(source));
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(source);
}

void TStrings::DefineProperties(TFiler& filer) {
  filer.DefineProperty(
      "Strings",
      [this](TReader& reader) {
        // Incoming strings replace the current contents inside one update, and the list end is
        // read only after EndUpdate.
        reader.ReadListBegin();
        BeginUpdate();
        try {
          Clear();
          while (!reader.EndOfList()) Add(reader.ReadString());
        } catch (...) {
          EndUpdate();
          throw;
        }
        EndUpdate();
        reader.ReadListEnd();
      },
      [this](TWriter& writer) {
        writer.WriteListBegin();
        for (int i = 0; i < Count(); ++i) writer.WriteString(Get(i));
        writer.WriteListEnd();
      },
      Count() > 0);
}

// --- TStringList ---

void TStringList::Destroy() {
  // The handlers are dropped first, and the items are then cleared directly, without Changing or
  // Changed.
  OnChange = nullptr;
  OnChanging = nullptr;
  items_.clear();
  TStrings::Destroy();
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
}

AnsiString TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[index].Text;
}

void TStringList::Put(int index, const AnsiString& s) {
  // A sorted list refuses Put, because new text could break the order.
  if (sorted_) throw EStringListError(kSortedListError);
  CheckIndex(index);
  Changing();
  items_[index].Text = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[index].Object;
}

void TStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  Changing();
  items_[index].Object = obj;
  Changed();
}

int TStringList::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const AnsiString& s, TObject* obj) {
  int index = Count();
  // On a sorted list Find supplies the insertion point. With dupAccept, a duplicate goes before
  // the first equal entry; dupIgnore returns that entry's index instead.
  if (sorted_ && Find(s, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) throw EStringListError(kDuplicateString);
  }
  InsertItem(index, s, obj);
  return index;
}

void TStringList::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const AnsiString& s, TObject* obj) {
  if (sorted_) throw EStringListError(kSortedListError);
  // An index equal to Count is allowed and appends.
  if (index < 0 || index > Count()) IndexError(index);
  InsertItem(index, s, obj);
}

// Does no checks: every caller has already checked the index or chosen it with Find.
void TStringList::InsertItem(int index, const AnsiString& s, TObject* obj) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, obj});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

// Swaps text and object together in one Changing and Changed pair, without the sorted check that
// Put makes.
void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(items_[index1], items_[index2]);
  Changed();
}

int TStringList::IndexOf(const AnsiString& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

// Lower-bound binary search. In a, c, c, looking for "c" gives index 1 and true; looking for "b"
// also gives index 1, but false.
bool TStringList::Find(const AnsiString& s, int& index) const {
  int low = 0, high = Count();
  while (low < high) {
    int mid = (low + high) / 2;
    if (rtl::AnsiCompareText(items_[mid].Text, s) < 0)
      low = mid + 1;
    else
      high = mid;
  }
  index = low;
  return low < Count() && rtl::AnsiCompareText(items_[low].Text, s) == 0;
}

void TStringList::Sort() {
  if (Count() < 2) return;
  Changing();
  // A stable sort keeps strings that compare equal regardless of case in their present relative
  // order.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    return rtl::AnsiCompareText(a.Text, b.Text) < 0;
  });
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // Turning sorting on sorts the list at once; turning it off leaves the order as it is.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetUpdateState(bool updating) {
  // BeginUpdate calls this before raising the count and EndUpdate after lowering it, so
  // UpdateCount is 0 here and the handlers fire once per batch.
  if (updating)
    Changing();
  else
    Changed();
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

}  // namespace vcl
