#include "uninstaller/routines_INIFiles.h"

#include "rtl/strings.h"
#include "support/routines_API.h"
#include "support/routines_Strings.h"
#include "vcl/file_stream.h"
#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"

namespace uninstaller {

namespace {

AnsiString ReadWholeFile(const AnsiString& fileName) {
  vcl::TFileStream* stream = vcl::TFileStream::Create(fileName, vcl::fmOpenRead | vcl::fmShareDenyWrite);
  AnsiString text;
  try {
    text.resize(static_cast<size_t>(stream->Size()));
    stream->ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  } catch (...) {
    stream->Free();
    throw;
  }
  stream->Free();
  return text;
}

void WriteWholeFile(const AnsiString& fileName, const AnsiString& text) {
  vcl::TFileStream* stream = vcl::TFileStream::Create(fileName, vcl::fmCreate);
  try {
    stream->WriteString(text);
  } catch (...) {
    stream->Free();
    throw;
  }
  stream->Free();
}

}  // namespace

void DeleteFileAtReboot(const AnsiString& path) {
  if (support::GetWindowsKind() != 1) {
    win::MoveFileEx(path.c_str(), nullptr, win::MOVEFILE_DELAY_UNTIL_REBOOT | win::MOVEFILE_REPLACE_EXISTING);
    return;
  }
  AnsiString fileName = support::AddTrailingBackslash(support::GetWindowsDir()) + "WININIT.INI";
  vcl::TStringList* lines = vcl::TStringList::Create();
  try {
    if (vcl::FileExists(fileName))
      lines->SetText(ReadWholeFile(fileName));
    else
      lines->Add("[RENAME]");
    int header = -1;
    for (int i = 0; i < lines->Count() && header < 0; ++i)
      if (rtl::AnsiCompareText(lines->Strings(i), "[RENAME]") == 0) header = i;
    if (header < 0) header = lines->Add("[RENAME]");
    lines->Insert(header + 1, "Nul=" + support::ShortPathOf(path));
    try {
      WriteWholeFile(fileName, lines->Text());
    } catch (const rtl::Exception&) {
      // a file that cannot be saved leaves the file in place
    }
  } catch (...) {
    lines->Free();
    throw;
  }
  lines->Free();
}

}  // namespace uninstaller
