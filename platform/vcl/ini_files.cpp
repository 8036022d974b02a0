/*
 * Reads and writes an INI file through the Windows profile functions, one call per operation,
 * keeping only the file name, so each read sees the file as it is at that moment. The typed reads
 * convert the result of ReadString, and the typed writes convert their value and pass it to
 * WriteString. The key and section-name lists come from ReadList, which fills a TStrings between
 * BeginUpdate and EndUpdate. The existence tests and ReadSectionValues are built on those lists,
 * and writes whose call reports failure raise through Written.
 */
#include "vcl/ini_files.h"

#include <cstring>
#include <vector>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "vcl/owned.h"
#include "win/profile_api.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TIniFile);

void TIniFile::Construct(const AnsiString& fileName) {
  TObject::Construct();
  fileName_ = fileName;
}

void TIniFile::Written(bool ok) {
  // Each write that checks its result passes the API's success flag here, so a failure raises with
  // the file name in the message.
  if (!ok) throw EIniFileException(rtl::Format("Unable to write to %s", {fileName_}));
}

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& defaultValue) {
  std::vector<char> buffer(2048);
  for (;;) {
    win::DWORD n = win::GetPrivateProfileString(section.c_str(), ident.c_str(), defaultValue.c_str(), buffer.data(),
                                                static_cast<win::DWORD>(buffer.size()), fileName_.c_str());
    // The call returns the characters copied without the terminating zero, and returns size - 1
    // when it had to cut the value. So only n + 1 < size proves the value fit: a 2047-character
    // value in the 2048 buffer returns 2047 and is read again with 8192.
    if (n + 1 < buffer.size()) return AnsiString(buffer.data(), n);
    buffer.resize(buffer.size() * 4);
  }
}

int TIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int defaultValue) {
  AnsiString text = ReadString(section, ident, "");
  // A hexadecimal "0x" value reads as the class library reads "$" values.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.replace(0, 2, 1, '$');
  // A missing key reads as "", which is no number, so defaultValue comes back; "0x" alone (size 2)
  // is left as it is.
  return rtl::StrToIntDef(text, defaultValue);
}

bool TIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool defaultValue) {
  // Any nonzero number reads as true, for example "2" or "-1"; text that is not a number gives the
  // default as 1 or 0.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  Written(win::WritePrivateProfileString(section.c_str(), ident.c_str(), value.c_str(), fileName_.c_str()));
}

void TIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
  WriteString(section, ident, rtl::IntToStr(value));
}

void TIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
  // Stored as "1" or "0" so that ReadBool reads it back through ReadInteger.
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::ReadList(const char* section, TStrings* strings) {
  std::vector<char> buffer(16384);
  win::DWORD n;
  for (;;) {
    // A null key returns the section's key names and a null section returns the section names,
    // each ended by a zero, with an extra zero after the last.
    n = win::GetPrivateProfileString(section, nullptr, nullptr, buffer.data(), static_cast<win::DWORD>(buffer.size()),
                                     fileName_.c_str());
    // When the list does not fit, the call returns size - 2, so n + 2 < size means the list is
    // complete; otherwise the buffer grows fourfold from 16384.
    if (n + 2 < buffer.size()) break;
    buffer.resize(buffer.size() * 4);
  }
  strings->BeginUpdate();
  try {
    strings->Clear();
    // Steps from name to name past each zero, and stops at n or at the empty string the final
    // double zero leaves.
    for (const char* p = buffer.data(); p < buffer.data() + n && *p; p += std::strlen(p) + 1) strings->Add(p);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TIniFile::ReadSection(const AnsiString& section, TStrings* strings) { ReadList(section.c_str(), strings); }

void TIniFile::ReadSections(TStrings* strings) { ReadList(nullptr, strings); }

void TIniFile::ReadSectionValues(const AnsiString& section, TStrings* strings) {
  Owned<TStringList> keys(TStringList::Create());
  ReadSection(section, keys.get());
  strings->BeginUpdate();
  strings->Clear();
  // Each value takes its own ReadString call, so a section of k keys costs k + 1 file reads; a key
  // with an empty value gives "key=".
  for (int i = 0; i < keys->Count(); ++i)
    strings->Add(keys->Get(i) + "=" + ReadString(section, keys->Get(i), ""));
  strings->EndUpdate();
}

bool TIniFile::SectionExists(const AnsiString& section) {
  Owned<TStringList> sections(TStringList::Create());
  ReadSections(sections.get());
  return sections->IndexOf(section) >= 0;
}

bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
  Owned<TStringList> keys(TStringList::Create());
  ReadSection(section, keys.get());
  return keys->IndexOf(ident) >= 0;
}

void TIniFile::EraseSection(const AnsiString& section) {
  // A null key removes the whole section with all its keys.
  Written(win::WritePrivateProfileString(section.c_str(), nullptr, nullptr, fileName_.c_str()));
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  // A null value removes just this key from the section.
  win::WritePrivateProfileString(section.c_str(), ident.c_str(), nullptr, fileName_.c_str());
}

// With section, key and value all null, Windows flushes its cached copy of the file to disk.
void TIniFile::UpdateFile() { win::WritePrivateProfileString(nullptr, nullptr, nullptr, fileName_.c_str()); }

}  // namespace vcl
