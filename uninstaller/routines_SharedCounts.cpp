#include "uninstaller/routines_SharedCounts.h"

#include "rtl/strings.h"
#include "support/routines_API.h"
#include "uninstaller/routines_Registry.h"
#include "vcl/sysutils_files.h"

namespace uninstaller {

namespace {
constexpr const char* kSharedDLLs = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
}

SharedCounts::SharedCounts() : key_(support::NewRegistry()) {}

void SharedCounts::Load() {
  if (loaded_) return;
  loaded_ = true;
  open_ = key_->OpenKey(kSharedDLLs, false);
  if (!open_) return;
  vcl::Owned<vcl::TStringList> names(vcl::TStringList::Create());
  key_->GetValueNames(names.get());
  for (int i = 0; i < names->Count(); ++i) {
    const AnsiString name = rtl::AnsiUpperCase(names->Strings(i));
    names_.insert(name);
    folders_.insert(vcl::ExtractFileDir(name));
  }
}

bool SharedCounts::Named(const AnsiString& name) const { return names_.count(rtl::AnsiUpperCase(name)) > 0; }

bool SharedCounts::NamesInShortForm(const AnsiString& dir) {
  const AnsiString folded = rtl::AnsiUpperCase(dir);
  auto known = shortFormHolds_.find(folded);
  if (known == shortFormHolds_.end())
    known = shortFormHolds_.emplace(folded, folders_.count(rtl::AnsiUpperCase(support::ShortPathOf(dir))) > 0).first;
  return known->second;
}

bool SharedCounts::Find(const AnsiString& path, AnsiString& worked, int& count) {
  worked = path;
  Load();
  if (names_.empty()) return false;
  // The short form of a file's path is its folder's short form, a backslash and the
  // file's short name: no name in that folder, no short form to look for. A path that
  // is not a folder and a file name (one ending in a backslash or holding a colon
  // after the drive's) is converted as it is.
  const bool folderAndName = !vcl::ExtractFileName(path).empty() && path.find(':', 2) == AnsiString::npos;
  if (!folderAndName || NamesInShortForm(vcl::ExtractFileDir(path))) {
    worked = support::ShortPathOf(path);
    if (Named(worked) && Read(worked, count)) return true;
    worked = path;
  }
  return Named(path) && Read(path, count);
}

bool SharedCounts::Read(const AnsiString& name, int& count) {
  Load();
  return open_ && ReadDWord(key_.get(), name, count);
}

void SharedCounts::Write(const AnsiString& name, int count) {
  Load();
  try {
    key_->WriteInteger(name, count);
  } catch (const vcl::ERegistryException&) {
    throw support::EIRCannotWriteValue(kSharedDLLs);
  }
}

void SharedCounts::Delete(const AnsiString& name) {
  Load();
  if (!open_) return;
  try {
    key_->DeleteValue(name);
  } catch (const rtl::Exception&) {
  }
}

}  // namespace uninstaller
