// TStrings, the abstract list of strings with associated objects, and TStringList.
// Text joins the lines with CR LF; names and values are "Name=Value" lines.
#pragma once
#include <vector>

#include "vcl/persistent.h"

namespace vcl {

RTL_DECLARE_EXCEPTION(EStringListError, rtl::Exception);

class TStream;

class TStrings : public TPersistent {
  VCL_CLASS(TStrings, TPersistent)
public:
  virtual int Count() const = 0;
  virtual AnsiString Get(int index) const = 0;
  virtual void Put(int index, const AnsiString& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* obj);
  virtual void Insert(int index, const AnsiString& s) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual int Add(const AnsiString& s);
  virtual int AddObject(const AnsiString& s, TObject* obj);
  virtual void InsertObject(int index, const AnsiString& s, TObject* obj);
  virtual void AddStrings(const TStrings& strings);
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  virtual int IndexOf(const AnsiString& s) const;  // without case (ANSI)
  virtual int IndexOfName(const AnsiString& name) const;
  int IndexOfObject(const TObject* obj) const;
  void Append(const AnsiString& s) { Add(s); }

  AnsiString operator[](int index) const { return Get(index); }
  AnsiString Strings(int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }
  AnsiString Names(int index) const;  // the part before "=", empty without one
  AnsiString Values(const AnsiString& name) const;
  // An empty value deletes the line of that name.
  void SetValues(const AnsiString& name, const AnsiString& value);

  virtual AnsiString Text() const;  // each line followed by CR LF
  // Lines end at CR, LF or CR LF; a final line break adds no empty line.
  virtual void SetText(const AnsiString& text);
  AnsiString CommaText() const;
  void SetCommaText(const AnsiString& text);

  virtual void LoadFromStream(TStream& stream);  // from the position to the end
  void SaveToStream(TStream& stream) const;
  virtual void LoadFromFile(const AnsiString& fileName);  // EFOpenError when it cannot be read

  void BeginUpdate();
  void EndUpdate();
  bool Equals(const TStrings& other) const;

  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler& filer) override;  // the stored "Strings" list

protected:
  virtual void SetUpdateState(bool) {}
  int UpdateCount() const { return updateCount_; }
  [[noreturn]] static void IndexError(int index);

private:
  int updateCount_;
};

VCL_ENUM(TDuplicates, dupIgnore, dupAccept, dupError)

class TStringList : public TStrings {
  VCL_CLASS(TStringList, TStrings)
public:
  void Destroy() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  AnsiString Get(int index) const override;
  void Put(int index, const AnsiString& s) override;  // refused on a sorted list
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  int Add(const AnsiString& s) override;  // a sorted list inserts in order, by Duplicates
  int AddObject(const AnsiString& s, TObject* obj) override;
  void Insert(int index, const AnsiString& s) override;  // refused on a sorted list
  void InsertObject(int index, const AnsiString& s, TObject* obj) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const AnsiString& s) const override;

  // Binary search of a sorted list: the index of the first match, or where s belongs.
  bool Find(const AnsiString& s, int& index) const;
  virtual void Sort();  // stable, case-insensitive ANSI order

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  void SetUpdateState(bool updating) override;
  virtual void Changing();
  virtual void Changed();

private:
  struct Item {
    AnsiString Text;
    TObject* Object;
  };
  void CheckIndex(int index) const;
  void InsertItem(int index, const AnsiString& s, TObject* obj);

  std::vector<Item> items_;
  bool sorted_;
  TDuplicates duplicates_;
};

}  // namespace vcl
