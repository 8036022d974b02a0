/*
 * Sets up and tears down the install engine's process-wide objects and values, keeps the two
 * by-reference lists that refuse nil, and finds the toolkit directory from the environment's
 * registry settings. StartInstallState must run before anything uses AllContainers,
 * AllInstallFiles, FailedActiveX or SharedCompressor. StopInstallState frees those four and leaves
 * each nil. FindToolkitDirectory reads the library search path, expands the root macros in each
 * entry, and takes the first entry that holds the marker file.
 */
#include "engine/routines_InstallState.h"

#include <algorithm>

#include "rtl/strings.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "vcl/owned.h"
#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TInstallContainerList);
VCL_CLASS_IMPLEMENT(TCustomInstallFileList);

TInstallContainerList* AllContainers = nullptr;
TCustomInstallFileList* AllInstallFiles = nullptr;
TCustomInstallFileList* FailedActiveX = nullptr;
bool RaiseActiveXErrors = true;
archive::TVornCompress* SharedCompressor = nullptr;
TUniqueIDTable UniqueIDTable{};
AnsiString InstallRecordKey;
int NameClashCounter = 0;
AnsiString NetRootDirectories[2];

// Walks from Count-1 down to 0 and deletes only the last match. For example, with the same pointer
// at indexes 0 and 3, it returns 3 and the one at 0 stays.
int RemoveFromEnd(vcl::TList& list, void* item) {
  for (int i = list.Count() - 1; i >= 0; --i)
    if (list.Get(i) == item) {
      list.Delete(i);
      return i;
    }
  return -1;
}

int TInstallContainerList::Add(void* item) {
  // Raises instead of storing nil, so Get never hands back a nil cast to a container.
  if (!item) throw IEContainerList::Create("Cannot add a blank entry to the TInstallContainerList object");
  return TList::Add(item);
}

int TCustomInstallFileList::Add(void* item) {
  if (!item)
    throw IECustomInstallFileList::Create("Cannot add a blank entry to the TCustomInstallFileList object");
  return TList::Add(item);
}

void StartInstallState() {
  NameClashCounter = 0;
  // Value-initialisation zeroes every Used flag, holder, Placed, FirstFree and Initialized, so a
  // new start sees no id in use.
  UniqueIDTable = TUniqueIDTable{};
  RaiseActiveXErrors = true;
  FailedActiveX = TCustomInstallFileList::Create();
  InstallRecordKey.clear();
  AllInstallFiles = TCustomInstallFileList::Create();
  SharedCompressor = archive::TVornCompress::Create(nullptr);
  AllContainers = TInstallContainerList::Create();
  // The two protocol constants index the two slots of the array.
  NetRootDirectories[archive::ipFTP] = "FTP Root directory";
  NetRootDirectories[archive::ipHTTP] = "HTTP Root directory";
}

void StopInstallState() {
  // FreeAndNil leaves each pointer nil, so later code finds no list rather than a freed one.
  vcl::FreeAndNil(FailedActiveX);
  vcl::FreeAndNil(AllInstallFiles);
  vcl::FreeAndNil(SharedCompressor);
  vcl::FreeAndNil(AllContainers);
  InstallRecordKey.clear();
  // UniqueIDTable, NameClashCounter and RaiseActiveXErrors are left as they are; StartInstallState
  // resets them.
  for (AnsiString& text : NetRootDirectories) text.clear();
}

namespace {

// Replaces only the first occurrence, so an entry naming the same macro twice keeps the second
// one.
void ReplaceFirst(AnsiString& text, const AnsiString& what, const AnsiString& with) {
  size_t at = text.find(what);
  if (at != AnsiString::npos) text.replace(at, what.size(), with);
}

[[noreturn]] void RaiseNoToolkitPath() {
  throw IENoTamberlyPath::Create("Cannot find the the Tamberly directory on the VCL library search path");
}

}  // namespace

AnsiString FindToolkitDirectory(bool strict) {
  AnsiString searchPath = support::RegReadString(support::hkCurrentUser, kEnvironmentLibraryKey, "Search Path", "");
  // In strict mode a blank search path raises before any entry is tried.
  if (strict && rtl::Trim(searchPath).empty()) RaiseNoToolkitPath();
  vcl::Owned<vcl::TStringList> entries(vcl::TStringList::Create());
  AnsiString result;
  support::SplitToList(searchPath, ';', entries.get());
  AnsiString rootDir = support::RegReadString(support::hkLocalMachine, kEnvironmentKey, "RootDir", "");
  // The empty-result test stops the loop at the first entry holding the marker file, so earlier
  // entries win.
  for (int i = 0; i < entries->Count() && result.empty(); ++i) {
    AnsiString entry = entries->Get(i);
    // For example, with RootDir C:\D the entry $(DESIGNERROOT)\Lib becomes C:\D\Lib; $(DESIGNER)
    // does not match inside $(DESIGNERROOT) because its closing bracket differs. An empty RootDir
    // simply removes the macro.
    for (const char* macro : kEnvironmentRootMacros) ReplaceFirst(entry, macro, rootDir);
    if (vcl::FileExists(support::AddTrailingBackslash(entry) + kToolkitMarkerFile))
      result = support::RemoveTrailingBackslash(entry);
  }
  if (result.empty() && strict) RaiseNoToolkitPath();
  return result;
}

}  // namespace engine
