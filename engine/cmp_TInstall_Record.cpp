// The install record and the run after a reboot: the record's key, the unfinished
// business, RunOnce and the saved language.
#include "engine/cmp_TInstall.h"

#include <cmath>

#include "engine/routines_InstallState.h"
#include "engine/routines_TemporaryCopies.h"
#include "rtl/datetime.h"
#include "rtl/strings.h"
#include "support/cmp_TVornRegistry.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "translator/cmp_TTranslator.h"
#include "vcl/application.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"

namespace engine {

namespace {

// The message UnfinishedKey throws when the run has no install record key. AddUnfinished,
// ReadUnfinished, ClearUnfinished and RemoveUnfinished therefore all fail with it before they open
// any registry key.
const char* const kUnfinishedMessage = "The TInstall could not either write or read unfinished business from the registry";

// The body with a registry class on HKEY_LOCAL_MACHINE.
template <class F> void WithRegistry(F&& body) { body(*support::NewRegistry()); }

// The program file's size and last-write date.
bool ReadProgramFile(const AnsiString& path, int& size, rtl::TDateTime& date) {
  // The file is opened with no sharing denied, so other open handles on it do not make this open
  // fail.
  win::HANDLE h = vcl::FileOpen(path, vcl::fmOpenRead | vcl::fmShareDenyNone);
  if (h == win::INVALID_HANDLE_VALUE) return false;
  // Seeking 0 bytes from origin 2, the end, returns the file's length. The handle is closed before
  // either result is checked, so no failing path leaves it open.
  int64_t end = vcl::FileSeek(h, 0, 2);
  int age = vcl::FileGetDate(h);
  vcl::FileClose(h);
  // A negative position or a date of -1 means a read failed. The size is narrowed to int only
  // after this check.
  if (end < 0 || age == -1) return false;
  size = static_cast<int>(end);
  // The packed file date is converted here. A date that cannot be converted fails the whole read,
  // so FindInstallRecord returns an empty key.
  return rtl::TryFileDateToDateTime(static_cast<uint32_t>(age), date);
}

// The names of the RunOnce values whose text is command.
std::vector<AnsiString> RunOnceValuesHolding(const AnsiString& command) {
  std::vector<AnsiString> holding;
  WithRegistry([&](support::TvornRegistry& registry) {
    // Without a RunOnce key no value holds the command, and the list stays empty.
    if (!registry.OpenKey(kRunOnceKey, false)) return;
    vcl::Owned<vcl::TStringList> names(vcl::TStringList::Create());
    registry.GetValueNames(names.get());
    for (int i = 0; i < names->Count(); ++i)
      if (registry.GetDataType(names->Get(i)) == vcl::rdString && registry.ReadString(names->Get(i)) == command)
        holding.push_back(names->Get(i));
  });
  return holding;
}

}  // namespace

// Matches a record by the program's size and last-write date, not by its path. A copy of the same
// program run from another directory therefore takes over the same record. With create set, a new
// key is made when nothing matches. Returns an empty key when the program file cannot be read or
// the registry raises.
AnsiString TCustomInstall::FindInstallRecord(bool create) {
  AnsiString key;
  AnsiString path = ModuleFileName();
  int size = 0;
  rtl::TDateTime date = 0;
  if (!ReadProgramFile(path, size, date)) return "";
  AnsiString formerPath;  // the program of the run whose record this one takes over
  try {
    WithRegistry([&](support::TvornRegistry& registry) {
      // Opening with create set makes the records key on the first run. If even that fails, the
      // lambda returns and the key stays empty.
      if (!registry.OpenKey(kInstallRecordsKey, true)) return;
      vcl::Owned<vcl::TStringList> names(vcl::TStringList::Create());
      registry.GetKeyNames(names.get());
      // The names are taken before the walk, so a key made below does not join it. The key is
      // closed because each record is then opened by its full path.
      registry.CloseKey();
      // The walk stops at the first match, because key is no longer empty.
      for (int i = 0; i < names->Count() && key.empty(); ++i) {
        AnsiString recordKey = AnsiString(kInstallRecordsKey) + "\\" + names->Get(i);
        if (!registry.OpenKey(recordKey, false)) continue;
        bool match = false;
        AnsiString recordPath;
        try {
          if (!registry.ValueExists("Path") || !registry.ValueExists("CreationDate") ||
              !registry.ValueExists("Size"))
            throw rtl::Exception("incomplete record");
          recordPath = registry.ReadString("Path");
          double created = registry.ReadFloat("CreationDate");
          int recordSize = registry.ReadInteger("Size");
          // Dates are TDateTime days, so 1e-7 is about 8.6 ms. A rebuilt program of the same size
          // but a newer date does not match, and gets a new record.
          match = std::fabs(date - created) < 1e-7 && recordSize == size;
        } catch (const rtl::Exception&) {
          match = false;
        }
        if (match) {
          // The old path is kept to find the former run's directory. The record then points at
          // this program and this run's start time.
          formerPath = recordPath;
          registry.WriteFloat("LastRunDate", InstallStartTime);
          registry.WriteString("Path", path);
          key = recordKey;
        }
        registry.CloseKey();
      }
      if (key.empty() && create) {
        AnsiString name;
        // Takes the lowest unused number. With Install0 and Install2 present, the new key is
        // Install1.
        for (int n = 0;; ++n) {
          name = "Install" + rtl::IntToStr(n);
          if (names->IndexOf(name) < 0) break;
        }
        AnsiString recordKey = AnsiString(kInstallRecordsKey) + "\\" + name;
        if (registry.OpenKey(recordKey, true)) {
          registry.WriteString("Path", path);
          registry.WriteFloat("LastRunDate", InstallStartTime);
          registry.WriteFloat("CreationDate", date);
          registry.WriteInteger("Size", size);
          // A self-extracting run also stores the source directory joined with the setup file's
          // name.
          if (Switches.Contains(swSelfExtractor))
            registry.WriteString("SelfExtract", support::AddTrailingBackslash(SwitchValues[swSourceDir]) +
                                                     SwitchValues[swSelfExtractor]);
          key = recordKey;
          registry.CloseKey();
        }
      }
    });
  } catch (const rtl::Exception&) {
    // Any registry exception yields an empty key, the same as finding no record.
    return "";
  }
  // A killed run's temporary copy goes once this run has taken over its record.
  const AnsiString formerDir = vcl::ExtractFileDir(formerPath);
  // Only a former run from another directory has its copy removed. A rerun from the same directory
  // would otherwise name its own folder.
  if (!key.empty() && !formerDir.empty() && !rtl::SameText(formerDir, vcl::ExtractFileDir(path)))
    RemoveLeftCopy(formerDir);
  return key;
}

// Deletes each subkey after deleting the file named by its LocalFile value. It then deletes the
// record itself, and finally each of the two parent keys that is left empty.
void TCustomInstall::RemoveInstallRecord() {
  if (InstallRecordKey.empty()) return;
  WithRegistry([&](support::TvornRegistry& registry) {
    if (!registry.OpenKey(InstallRecordKey, false)) return;
    vcl::TStringList* names = vcl::TStringList::Create();
    registry.GetKeyNames(names);
    registry.CloseKey();
    for (int i = 0; i < names->Count(); ++i) {
      AnsiString sub = InstallRecordKey + "\\" + names->Get(i);
      try {
        if (registry.OpenKey(sub, false)) {
          AnsiString local = registry.ReadString("LocalFile");
          registry.CloseKey();
          // A blank LocalFile names no file, so nothing is deleted for it.
          if (!rtl::Trim(local).empty()) vcl::DeleteFile(local);
        }
      } catch (const rtl::Exception&) {
        // A failed read closes the key, and the subkey is still deleted below.
        registry.CloseKey();
      }
      registry.DeleteKeyTree(sub);
    }
    names->Free();
    registry.DeleteKeyTree(InstallRecordKey);
    // Walks upward and stops at the first parent that cannot be opened or still has subkeys.
    // Another record therefore keeps both parents.
    for (const char* parent : {kInstallRecordsKey, "\\Software\\Tamberly"}) {
      if (!registry.OpenKey(parent, false)) return;
      bool empty = !registry.HasSubKeys();
      registry.CloseKey();
      if (!empty) return;
      registry.DeleteKey(parent);
    }
  });
}

AnsiString TCustomInstall::UnfinishedKey() const {
  if (InstallRecordKey.empty()) throw IEInstall::Create(kUnfinishedMessage);
  // Unfinished entries live under the record's own key, so RemoveInstallRecord deletes them with
  // it.
  return support::AddTrailingBackslash(InstallRecordKey) + "Unfinished";
}

// The value name is the entry's name and its data is the code as decimal text. Writing a name
// again replaces its value but still adds to UnfinishedCount, which makes Process register
// RunOnce.
void TCustomInstall::AddUnfinished(const AnsiString& name, int code) {
  AnsiString key = UnfinishedKey();
  ++UnfinishedCount;
  support::RegWriteString(support::hkLocalMachine, key, name, rtl::IntToStr(code));
}

void TCustomInstall::ReadUnfinished(vcl::TStrings* list) {
  list->Clear();
  AnsiString key = UnfinishedKey();
  WithRegistry([&](support::TvornRegistry& registry) {
    if (!registry.OpenKey(key, false)) return;
    registry.GetValueNames(list);
    // Each line becomes "name;code". AfterReboot splits at the last ';', so a name that holds ';'
    // still parses.
    for (int i = 0; i < list->Count(); ++i) list->Put(i, list->Get(i) + ";" + registry.ReadString(list->Get(i)));
  });
}

// Removes the entries of an earlier run before Process records new ones.
void TCustomInstall::ClearUnfinished() { support::RegDeleteKeyTree(support::hkLocalMachine, UnfinishedKey()); }

// Builds the quoted program path followed by -r. The quoted -e with the source file's name is
// added only for a self-extracting run, then the quoted -s with the source directory, and -c only
// with the cleanup switch. KeepRunOnce and RemoveRunOnce find the RunOnce value by rebuilding this
// exact text.
AnsiString TCustomInstall::AfterRebootCommandLine() {
  AnsiString source = InstallSourcePath();
  AnsiString dir = support::RemoveTrailingBackslash(vcl::ExtractFilePath(source));
  AnsiString line = support::Quoted(vcl::ParamStr(0)) + " -r ";
  if (Switches.Contains(swSelfExtractor)) line += support::Quoted("-e" + vcl::ExtractFileName(source)) + " ";
  line += support::Quoted("-s" + dir);
  if (Switches.Contains(swCleanup)) line += " -c";
  return line;
}

void TCustomInstall::RegisterRunOnce() {
  if (!support::AddRunOnce("TamberlyUnfinished", AfterRebootCommandLine(), true))
    throw IEInstall::Create("Cannot register the install to be run on reboot in the RunOnce key in the registry");
}

translator::TVornLanguage TCustomInstall::ReadSavedLanguage() {
  auto* global = dynamic_cast<translator::TTranslator*>(translator::GlobalTranslator);
  translator::TVornLanguage fallback = global ? global->TranslateIntoLanguage() : translator::vlUser;
  // The fallback is also the registry default, so a missing value gives the current translation
  // language.
  int value = support::RegReadInteger(support::hkLocalMachine, InstallRecordKey, "Language", fallback);
  // A value outside the languages is as unreadable as a missing one.
  if (value < 0 || value >= translator::VornLanguageCount) return fallback;
  return static_cast<translator::TVornLanguage>(value);
}

void TCustomInstall::SaveLanguage() {
  auto* global = dynamic_cast<translator::TTranslator*>(translator::GlobalTranslator);
  if (global)
    support::RegWriteInteger(support::hkLocalMachine, InstallRecordKey, "Language", global->TranslateIntoLanguage());
}

// Registers only when no RunOnce value already holds this command, so repeated calls add no
// duplicate. keepsRunOnce_ makes GoodEnding remove the value.
void TCustomInstall::KeepRunOnce() {
  if (RunOnceValuesHolding(AfterRebootCommandLine()).empty()) RegisterRunOnce();
  keepsRunOnce_ = true;
}

void TCustomInstall::RemoveRunOnce() {
  // The flag is cleared first. rtl::Exceptions are swallowed, so AfterReboot's handler still
  // rethrows its own failure.
  keepsRunOnce_ = false;
  try {
    const std::vector<AnsiString> names = RunOnceValuesHolding(AfterRebootCommandLine());
    WithRegistry([&](support::TvornRegistry& registry) {
      if (!registry.OpenKey(kRunOnceKey, false)) return;
      for (const AnsiString& name : names) registry.DeleteValue(name);
    });
  } catch (const rtl::Exception&) {
  }
}

// A missing Unfinished key is ignored, but the call still throws when there is no record key.
void TCustomInstall::RemoveUnfinished(const AnsiString& name) {
  const AnsiString key = UnfinishedKey();
  WithRegistry([&](support::TvornRegistry& registry) {
    if (registry.OpenKey(key, false)) registry.DeleteValue(name);
  });
}

// Without a matching record, the record key is empty and ReadUnfinished throws before any entry is
// touched.
void TCustomInstall::AfterReboot() {
  Installing = true;
  InstallRecordKey = FindInstallRecord(false);
  if (auto* global = dynamic_cast<translator::TTranslator*>(translator::GlobalTranslator))
    global->SetTranslateIntoLanguage(ReadSavedLanguage());
  vcl::Owned<vcl::TStringList> list(vcl::TStringList::Create());
  ReadUnfinished(list.get());
  // Unlike a list read and then cleared before its work, each entry goes once its
  // work is done, and the RunOnce value that the boot deleted before starting this
  // run is written again first: a kill loses none of the unfinished business, and
  // the next boot finishes it.
  KeepRunOnce();
  try {
    for (int i = 0; i < list->Count(); ++i) {
      // A file path may hold ";": the code follows the last one.
      AnsiString line = list->Get(i);
      size_t split = line.rfind(';');
      int code = 0;
      if (split == AnsiString::npos || !rtl::TryStrToInt(line.substr(split + 1), code))
        throw IEInstall::CreateFmt("There is an invalid entry for the unfinished install list %s", {line});
      AnsiString name = line.substr(0, split);
      // Code 1 names a move batch, which erases itself as its last line: deleting
      // it here could come before Windows has run it.
      if (code == 0)
        for (int c = 0; c < AllContainers->Count(); ++c) {
          TInstallContainer* container = AllContainers->Get(c);
          if (rtl::SameText(container->Name(), name)) container->AfterReboot();
        }
      // The entry is removed only after its work, so a kill before this line repeats it on the
      // next boot.
      RemoveUnfinished(name);
    }
  } catch (...) {
    // A failure ends the run as before, the record kept; the boot does not start
    // it again.
    RemoveRunOnce();
    throw;
  }
  GoodEnding();
}

}  // namespace engine
