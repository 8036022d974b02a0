#include "uninstaller/Unit1.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <vector>

#include "rtl/codepage.h"
#include "rtl/format.h"
#include "rtl/settings.h"
#include "rtl/strings.h"
#include "support/routines_API.h"
#include "support/routines_ExpandPaths.h"
#include "support/routines_Strings.h"
#include "support/routines_Registry.h"
#include "uninstaller/routines_FileRegistrations.h"
#include "uninstaller/routines_INIFiles.h"
#include "uninstaller/routines_PendingOperations.h"
#include "uninstaller/routines_Registry.h"
#include "vcl/application.h"
#include "vcl/bde.h"
#include "vcl/dialogs.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/libraries.h"
#include "win/machine_db.h"
#include "win/processes.h"
#include "win/system_info.h"

namespace uninstaller {

using namespace vcl;

VCL_METHODS_IMPLEMENT(TForm1, Method<&TForm1::FormCreate>("FormCreate"), Method<&TForm1::FormDestroy>("FormDestroy"),
                      Method<&TForm1::StartBtnClick>("StartBtnClick"), Method<&TForm1::CloseBtnClick>("CloseBtnClick"));
VCL_CLASS_IMPLEMENT(TForm1);
VCL_CLASS_IMPLEMENT(TSortableStringList);
VCL_CLASS_IMPLEMENT(TKeyInfoObject);

TForm1* Form1 = nullptr;

namespace {

constexpr const char* kUninstallRoot = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* kBDEKey = "\\Software\\Borland\\Database Engine";
constexpr const char* kBLW32Key = "\\Software\\Borland\\BLW32";
constexpr const char* kBorlandKey = "\\Software\\Borland";
// Ends the closing message of a run that left recorded paths alone, naming them.
constexpr const char* kSkippedPathsText =
    "Tych wpis\xF3w nie usuni\xEAto, bo ich \x9C" "cie\xBFki nie wskazuj\xB9 jednoznacznie pliku na tym komputerze:";

using support::NewRegistry;

// A Yes/No question; true for Yes. Nobody else's change to the machine waits for it.
bool AskedYes(const AnsiString& question) {
  const win::DbBatchPause pause;
  return MessageDlg(question, mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Whether Trim would leave nothing of s.
bool IsBlank(const AnsiString& s) { return std::all_of(s.begin(), s.end(), IsBlankOrControl); }

AnsiString TrimControls(const AnsiString& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && IsBlankOrControl(s[begin])) ++begin;
  while (end > begin && IsBlankOrControl(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// The raw command line after the program's path, so that runs of blanks and quotes
// in the name stay as the installation program wrote them.
AnsiString TextAfterProgram(const AnsiString& commandLine) {
  size_t i = 0;
  while (i < commandLine.size() && IsBlankOrControl(commandLine[i])) ++i;
  for (bool quoted = false; i < commandLine.size() && (quoted || !IsBlankOrControl(commandLine[i])); ++i)
    if (commandLine[i] == '"') quoted = !quoted;
  return TrimControls(commandLine.substr(i));
}

AnsiString UninstallKeyOf(const AnsiString& name) { return kUninstallRoot + name; }

// The product name: the text after the program's path, or what one surrounding pair of
// double quotes holds (a name given as one quoted parameter), unless a product of the
// quoted name itself is recorded.
AnsiString ProductNameOf(const AnsiString& commandLine) {
  AnsiString text = TextAfterProgram(commandLine);
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return text;
  AnsiString inner = text.substr(1, text.size() - 2);
  if (inner.find('"') != AnsiString::npos || NewRegistry()->KeyExistsReadOnly(UninstallKeyOf(text)))
    return text;
  return inner;
}

constexpr uint32_t kLocalServerTimeout = 30000;

AnsiString TempDir() {
  char buffer[win::MAX_PATH];
  win::DWORD length = win::GetTempPath(sizeof buffer, buffer);
  return support::RemoveTrailingBackslash(AnsiString(buffer, length < sizeof buffer ? length : 0));
}

// The machine's own folders, upper-cased: a directory walk never removes them. The
// shell's folders come from one reading of their key, whose other text values count too.
TStringList* NewMachineFolders() {
  std::vector<TKeyValue> shellValues;
  auto shell = NewRegistry(support::hkCurrentUser);
  if (shell->OpenKeyReadOnly(support::kShellFoldersKey)) shellValues = KeyValues(shell.get());
  const auto shellValue = [&shellValues](const char* name) {
    const AnsiString folded = rtl::AnsiUpperCase(name);  // as the registry matches names
    for (const TKeyValue& value : shellValues)
      if (rtl::AnsiUpperCase(value.Name) == folded) return value.IsText ? value.Text : AnsiString();
    return AnsiString();
  };
  TStringList* folders = TStringList::Create();
  for (const AnsiString& dir : support::GetShellFolderDirs(shellValue)) folders->Add(rtl::AnsiUpperCase(dir));
  for (const AnsiString& dir : {support::GetProgramFilesDir(), support::GetCommonFilesDir(), support::GetWindowsDir(),
                                support::GetSystemDir(), TempDir()})
    folders->Add(rtl::AnsiUpperCase(dir));
  for (const TKeyValue& value : shellValues)
    if (value.Type == win::REG_SZ) folders->Add(rtl::AnsiUpperCase(support::RemoveTrailingBackslash(value.Text)));
  return folders;
}

int Depth(const AnsiString& dir) { return static_cast<int>(std::count(dir.begin(), dir.end(), '\\')); }

// The directories, deepest first, keeping the order of the others.
std::vector<AnsiString> DeepestFirst(const TStringList* dirs) {
  std::vector<AnsiString> sorted;
  for (int i = 0; i < dirs->Count(); ++i) sorted.push_back(dirs->Strings(i));
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const AnsiString& a, const AnsiString& b) { return Depth(a) > Depth(b); });
  return sorted;
}

// False at a drive's root and at one of the machine's folders.
bool MayRemove(const AnsiString& dir, const TStringList* machineFolders) {
  return !dir.empty() && ExtractFileDir(dir) != dir && machineFolders->IndexOf(rtl::AnsiUpperCase(dir)) < 0;
}

// A record value whose use count is being lowered, so that a rerun lowers it only
// once: "*", the count before, "*", and what is lowered (a shared file's name under
// SharedDLLs, the BDE's uses taken). No path and no number holds a "*".
AnsiString CountNote(int count, const AnsiString& what) { return "*" + std::to_string(count) + "*" + what; }

bool ReadCountNote(const AnsiString& data, int& count, AnsiString& what) {
  size_t second = data.find('*', 1);
  if (data.empty() || data[0] != '*' || second == AnsiString::npos ||
      !rtl::TryStrToInt(data.substr(1, second - 1), count))
    return false;
  what = data.substr(second + 1);
  return true;
}

// Unscheduled, the file or folder would stay for good: the run stops with the record
// kept, so that a rerun schedules it.
[[noreturn]] void RestartScheduleFailed(const AnsiString& path) {
  throw rtl::Exception(rtl::Format("The removal of %s at the next start of Windows could not be arranged: run the "
                                   "uninstallation again to finish it",
                                   {path}));
}

AnsiString FilesKey(const AnsiString& record, int n) { return record + "\\Files" + (n ? std::to_string(n) : ""); }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The recorded path with slashes as backslashes and runs of them as one; false for a
// path that is not absolute, or that holds a component of dots only (".", "..", and
// the 95 family's "..." climb): it could name anything.
bool NormalRecordedPath(const AnsiString& recorded, AnsiString& path) {
  path.clear();
  path.reserve(recorded.size());
  bool afterSeparator = false, inComponent = false, dotsOnly = true;
  for (size_t i = 0; i < recorded.size(); ++i) {
    const char c = recorded[i] == '/' ? '\\' : recorded[i];
    const bool lead = rtl::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < recorded.size();
    if (!lead && c == '\\') {
      if (inComponent && dotsOnly) return false;
      if (!afterSeparator) path += c;
      afterSeparator = true;
      inComponent = false;
      dotsOnly = true;
      continue;
    }
    afterSeparator = false;
    inComponent = true;
    dotsOnly = dotsOnly && !lead && (c == '.' || c == ' ');
    path += c;
    if (lead) path += recorded[++i];
  }
  if (inComponent && dotsOnly) return false;
  return path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' && path[2] == '\\';
}

// Whether ExtractFileDir(path) is dir (as it gave it), which holds no delimiter after it.
bool DirectlyIn(const AnsiString& path, const AnsiString& dir) {
  const size_t n = dir.size();
  return n && path.size() > n && path[n] == '\\' && path.compare(0, n, dir) == 0 &&
         path.find_first_of("\\:", n + 1) == AnsiString::npos;
}

}  // namespace

void TForm1::FormCreate(TObject*) {
  // The run fails unless Start removes the product: closed before Start, or a step
  // that failed, the program exits with 1.
  vcl::ExitCode = 1;
  // Sorted, so that adding a directory or asking for a scheduled path is a binary search.
  FDirectories = TStringList::Create();
  FDirectories->SetSorted(true);
  FDirectories->SetDuplicates(dupIgnore);
  FScheduled = TStringList::Create();
  FScheduled->SetSorted(true);
  FScheduled->SetDuplicates(dupIgnore);
  FSkipped = TStringList::Create();
  LocalServerTimeout = kLocalServerTimeout;
  if (ParamCount() == 0) {
    FindComponent("StartBtn")->As<TButton>()->SetEnabled(false);
    throw rtl::Exception("Please remove this software from the Add/Remove Programs from the Control Panel");
  }
  FUninstallName = ProductNameOf(win::GetCommandLine());
  SetCaption("Usuwanie " + FUninstallName);
  FUninstallKey = UninstallKeyOf(FUninstallName);
  // A blank name would open the list of every product, a backslash another key.
  if (FUninstallName.empty() || FUninstallName.find('\\') != AnsiString::npos) {
    FindComponent("StartBtn")->As<TButton>()->SetEnabled(false);
    throw rtl::Exception(rtl::Format("\"%s\" is not a product name that can be uninstalled", {FUninstallName}));
  }
}

void TForm1::FormDestroy(TObject*) {
  FreeAndNil(FDirectories);
  FreeAndNil(FScheduled);
  FreeAndNil(FSkipped);
  FreeAndNil(FMachineFolders);
}

void TForm1::CloseBtnClick(TObject*) { Close(); }

TCheckBox* TForm1::StepBox(const AnsiString& name) const { return FindComponent(name)->As<TCheckBox>(); }
TProgressBar* TForm1::ProgressBar() const { return FindComponent("ProgressBar1")->As<TProgressBar>(); }

void TForm1::RunStep(const char* box, const std::function<void()>& step) {
  TCheckBox* checkBox = StepBox(box);
  checkBox->Show();
  Repaint();
  RunBatched(step);
  checkBox->SetChecked(true);
}

void TForm1::RunBatched(const std::function<void()>& step) {
  win::DbBatch batch;
  step();
  batch.Commit();
}

void TForm1::RunStepWithProgress(const char* box, const std::function<void()>& step) {
  TProgressBar* progress = ProgressBar();
  progress->SetPosition(0);
  progress->Show();
  RunStep(box, [&]() {
    vcl::ScopeGuard hide([progress] { progress->Hide(); });
    step();
  });
}

void TForm1::StartBtnClick(TObject*) {
  FindComponent("StartBtn")->As<TButton>()->SetEnabled(false);
  // Without a record there is nothing of the product to remove, and the program keeps
  // its own file: a wrong product name must not delete the uninstaller the real
  // product's entry in Add/Remove Programs still needs.
  if (!NewRegistry()->KeyExistsReadOnly(FUninstallKey))
    throw rtl::Exception(rtl::Format("There is no uninstall information for %s: nothing was removed", {FUninstallName}));
  // Removed now, a file that the restart moves would come back, and the installation
  // that the restart finishes would run for a product that is gone.
  if (RenamedAtRestart())
    throw rtl::Exception(rtl::Format("Windows must be restarted before %s can be removed: an installation of it "
                                     "is finished when Windows starts. Nothing was removed",
                                     {FUninstallName}));
  RunStep("AliasesCB", [this]() { RemoveAliases(); });
  // The ActiveX and Files steps keep their parts of the record (deleted below, once
  // the directories are gone), and note a shared count in its listing before they
  // lower it: a rerun after a killed run still knows the directories and lowers
  // each count once.
  RunStepWithProgress("ActiveXCB", [this]() { RemoveActiveX(); });
  RunStepWithProgress("FilesCB", [this]() { RemoveFiles(); });
  RunStep("INIFilesCB", [this]() { RemoveINIEntries(); });
  RunStep("BDECB", [this]() { RemoveBDE(); });
  RunBatched([this]() { RemoveDirectories(); });
  // The ActiveX and Files parts of the record go now, the directories being gone.
  RunBatched([this]() { DeleteFileRecords(); });
  bool keysRemoved = true;
  RunStep("RegistryCB", [this, &keysRemoved]() {
    keysRemoved = RemoveRegistryKeys();
    if (!keysRemoved) {
      const win::DbBatchPause pause;  // nobody else's change waits for the box
      ShowMessage("Some or all of the registry keys could not could not be removed");
    }
  });
  Repaint();
  bool deleted = false;
  RunBatched([this, &deleted]() {
    // The program's own file goes before the record (the record goes last, below),
    // and with it its directory when that is left empty.
    AnsiString self = ParamStr(0);
    deleted = vcl::DeleteFile(self);
    if (deleted) {
      RemoveEmptyDirectory(ExtractFileDir(self));
    }
    if (!deleted) ScheduleDeletion(self);
    // Directories after files: those left holding only files scheduled for deletion
    // are scheduled for removal at the restart after them.
    ScheduleDirectoriesAtReboot(ExtractFileDir(self));
    // The record goes last: while it is there, a rerun from Add/Remove Programs
    // finishes what a killed run left.
    support::RegDeleteKeyTree(support::hkLocalMachine, FUninstallKey);
  });
  // The closing message names the recorded paths that were left alone.
  if (deleted)
    ShowMessage(ClosingMessage(FUninstallName + " zako\xF1" "czy\xB3 samousuwanie"));
  else
    ShowMessage(ClosingMessage("Program dezinstalacyjny zostanie usuni\xEAty po ponownym uruchomieniu komputera."));
  if (keysRemoved) vcl::ExitCode = 0;
  Application->Terminate();
}

bool TForm1::RenamedAtRestart() const {
  const std::vector<AnsiString> pending = PendingRenamePaths();
  if (pending.empty()) return false;
  std::set<AnsiString> listed;  // upper-cased, in their long and short forms
  const auto list = [&listed](const AnsiString& path) {
    listed.insert(rtl::AnsiUpperCase(path));
    listed.insert(rtl::AnsiUpperCase(support::ShortPathOf(path)));
  };
  list(ParamStr(0));
  const auto listKey = [&](const AnsiString& key, bool withKind) {
    auto record = NewRegistry();
    if (!record->OpenKeyReadOnly(key)) return;
    for (const TKeyValue& value : KeyValues(record.get())) {
      AnsiString path;
      if (value.IsText && NormalRecordedPath(withKind ? value.Text.substr(0, value.Text.find(';')) : value.Text, path))
        list(path);
    }
  };
  listKey(FUninstallKey + "\\ActiveX", true);
  for (int n = 0; NewRegistry()->KeyExistsReadOnly(FilesKey(FUninstallKey, n)); ++n)
    listKey(FilesKey(FUninstallKey, n), false);
  for (const AnsiString& path : pending)
    if (listed.count(rtl::AnsiUpperCase(path)) || listed.count(rtl::AnsiUpperCase(support::ShortPathOf(path))))
      return true;
  return false;
}

bool TForm1::ConfirmSharedFileDelete(const AnsiString& path) {
  return AskedYes("Uninstall has determined that the file " + path +
                  " is no longer used by an application. Is it o.k. to delete it?");
}

bool TForm1::AcceptRecordedPath(const AnsiString& recorded, AnsiString& path) {
  if (IsBlank(recorded)) {
    path = recorded;
    return true;
  }
  if (NormalRecordedPath(recorded, path) && OnPresentDrive(path)) return true;
  FSkipped->Add(recorded);
  return false;
}

bool TForm1::OnPresentDrive(const AnsiString& path) {
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  if (FPresentDrives.find(drive) != AnsiString::npos) return true;
  if (!DirectoryExists(path.substr(0, 3))) return false;
  FPresentDrives += drive;
  return true;
}

AnsiString TForm1::ClosingMessage(const AnsiString& text) const {
  if (FSkipped->Count() == 0) return text;
  AnsiString message = text + "\n\n" + kSkippedPathsText;
  for (int i = 0; i < FSkipped->Count(); ++i) message += "\n" + FSkipped->Strings(i);
  return message;
}

AnsiString TForm1::AddDirectory(const AnsiString& path) {
  AnsiString dir = ExtractFileDir(path);
  FDirectories->Add(rtl::AnsiUpperCase(dir));
  return dir;
}

void TForm1::RemoveSharedFile(SharedCounts& counts, const AnsiString& path, const TListedFile& listed,
                              bool askWithoutCount, const std::function<bool(const AnsiString&)>& remove) {
  AnsiString worked;
  int count = 0;
  const bool counted = counts.Find(path, worked, count);
  if (!counted && !askWithoutCount) {
    remove(worked);
    return;
  }
  if (counted && count >= 2) {
    // Noted first, the listing gone after: a rerun after a kill between the writes
    // lowers the count only once.
    auto record = NewRegistry();
    if (!record->OpenKey(listed.Key, false)) return;
    record->WriteString(listed.Name, CountNote(count, worked));
    counts.Write(worked, count - 1);
    record->DeleteValue(listed.Name);
    return;
  }
  if (ConfirmSharedFileDelete(worked) && remove(worked)) counts.Delete(worked);
}

bool TForm1::ScheduleDeletion(const AnsiString& file) {
  if (!DeleteFileAtReboot(file)) RestartScheduleFailed(file);
  FScheduled->Add(rtl::AnsiUpperCase(file));
  return true;
}

bool TForm1::DeleteOrSchedule(const AnsiString& file) {
  if (vcl::DeleteFile(file)) return true;
  if (win::GetLastError() == win::ERROR_SHARING_VIOLATION) return ScheduleDeletion(file);
  // Asked only now, so that a file deleted costs no lookup: gone already, or no file.
  return !FileExists(file);
}

bool TForm1::WalkRecordKey(const AnsiString& key, SharedCounts& counts,
                           const std::function<void(const AnsiString&, const TListedFile&)>& each) {
  auto record = NewRegistry();
  if (!record->OpenKey(key, false)) return false;
  record->DeleteValue("Entries");
  const std::vector<TKeyValue> values = KeyValues(record.get());
  const int n = static_cast<int>(values.size());
  TProgressBar* progress = ProgressBar();
  for (int i = 0; i < n; ++i) {
    progress->SetPosition(n > 1 ? static_cast<int>(std::nearbyint(i * 100.0 / (n - 1))) : 0);
    const AnsiString& name = values[i].Name;
    // A value that is not text stops the run here, with the read error.
    AnsiString data = values[i].IsText ? values[i].Text : record->ReadString(name), worked;
    int before = 0;
    if (!ReadCountNote(data, before, worked)) {
      each(data, {key, name});
      continue;
    }
    // The count is lowered unless the killed run got to it.
    int count = 0;
    if (counts.Read(worked, count) && count == before) counts.Write(worked, count - 1);
    record->DeleteValue(name);
  }
  return true;
}

void TForm1::DeleteFileRecords() {
  support::RegDeleteKeyTree(support::hkLocalMachine, FUninstallKey + "\\ActiveX");
  for (int n = 0; NewRegistry()->KeyExistsReadOnly(FilesKey(FUninstallKey, n)); ++n)
    support::RegDeleteKeyTree(support::hkLocalMachine, FilesKey(FUninstallKey, n));
}

void TForm1::RemoveActiveX() {
  SharedCounts counts;
  WalkRecordKey(FUninstallKey + "\\ActiveX", counts, [&](const AnsiString& data, const TListedFile& listed) {
    size_t first = data.find(';');
    AnsiString path;
    if (!AcceptRecordedPath(data.substr(0, first), path)) return;
    AnsiString kind;
    if (first != AnsiString::npos) {
      size_t second = data.find(';', first + 1);
      kind = data.substr(first + 1, second == AnsiString::npos ? AnsiString::npos : second - first - 1);
    }
    RemoveSharedFile(counts, path, listed, true, [&](const AnsiString& file) {
      if (IsBlank(file)) return true;
      bool ended = true;
      if (kind == "0")
        UnregisterInProcServer(file);
      else if (kind == "1")
        ended = UnregisterLocalServer(file, LocalServerTimeout);
      AddDirectory(file);
      if (ended) return DeleteOrSchedule(file);
      // A server still running holds its file until the restart.
      return !FileExists(file) || ScheduleDeletion(file);
    });
  });
}

void TForm1::RemoveFiles() {
  SharedCounts counts;
  FileRegistrations registrations;
  AnsiString lastDir;  // a product's files come folder by folder: each folder is added once
  auto removePlain = [&](const AnsiString& file) {
    if (IsBlank(file)) return true;
    // Also when a killed run deleted the file: its directory and registrations are still to go.
    if (!DirectlyIn(file, lastDir)) lastDir = AddDirectory(file);
    const bool removed = DeleteOrSchedule(file);
    if (removed) registrations.Forget(file);
    return removed;
  };
  for (int n = 0;; ++n) {
    bool found = WalkRecordKey(FilesKey(FUninstallKey, n), counts, [&](const AnsiString& recorded, const TListedFile& listed) {
      AnsiString path;
      if (AcceptRecordedPath(recorded, path)) RemoveSharedFile(counts, path, listed, false, removePlain);
    });
    if (!found || !NewRegistry()->KeyExistsReadOnly(FilesKey(FUninstallKey, n + 1))) return;
  }
}

void TForm1::RemoveDirectories() {
  for (const AnsiString& dir : DeepestFirst(FDirectories)) RemoveEmptyDirectory(dir);
}

const TStringList* TForm1::MachineFolders() {
  if (!FMachineFolders) FMachineFolders = NewMachineFolders();
  return FMachineFolders;
}

void TForm1::RemoveEmptyDirectory(const AnsiString& dir) {
  if (!MayRemove(dir, MachineFolders()) || !DirectoryExists(dir)) return;
  support::RemoveLeftTemporaries(support::AddTrailingBackslash(dir));
  RemoveDir(dir);
}

bool TForm1::HoldsOnlyScheduled(const AnsiString& dir) const {
  TSearchRec found;
  bool only = true;
  if (FindFirst(support::AddTrailingBackslash(dir) + "*.*", faAnyFile, found) == 0) {
    // The first entry not scheduled decides.
    do {
      if (found.Name != "." && found.Name != "..")
        only = FScheduled->IndexOf(rtl::AnsiUpperCase(support::AddTrailingBackslash(dir) + found.Name)) >= 0;
    } while (only && FindNext(found) == 0);
    FindClose(found);
  }
  return only;
}

void TForm1::ScheduleDirectoriesAtReboot(const AnsiString& dir) {
  TStringList* candidates = TStringList::Create();
  candidates->Assign(FDirectories);
  candidates->Add(rtl::AnsiUpperCase(dir));
  AnsiString failed;
  for (const AnsiString& next : DeepestFirst(candidates)) {
    if (!MayRemove(next, MachineFolders()) || !DirectoryExists(next) || !HoldsOnlyScheduled(next) ||
        FScheduled->IndexOf(rtl::AnsiUpperCase(next)) >= 0)
      continue;
    if (!RemoveDirectoryAtReboot(next)) {
      failed = next;
      break;
    }
    FScheduled->Add(rtl::AnsiUpperCase(next));
  }
  candidates->Free();
  if (!failed.empty()) RestartScheduleFailed(failed);
}

int CountDirectoryEntries(const AnsiString& path) {
  TSearchRec found;
  int count = 0;
  if (FindFirst(ExtractFilePath(path) + "*.*", faAnyFile, found) == 0) {
    do {
      if (found.Name != "." && found.Name != ".." && !IsBlank(found.Name)) ++count;
    } while (FindNext(found) == 0);
    FindClose(found);
  }
  return count;
}

void UnregisterInProcServer(const AnsiString& path) {
  if (IsBlank(path) || !FileExists(path)) return;
  win::HMODULE library = win::LoadLibrary(path.c_str());
  if (!library) return;
  using DllUnregisterServerProc = long (*)();
  if (auto unregister = reinterpret_cast<DllUnregisterServerProc>(win::GetProcAddress(library, "DllUnregisterServer")))
    unregister();
  win::FreeLibrary(library);
}

bool UnregisterLocalServer(const AnsiString& path, uint32_t timeout) {
  if (IsBlank(path) || !FileExists(path)) return true;
  // Quoted, so that a path with blanks names the server and not a program before them.
  AnsiString commandLine = "\"" + path + "\" /UNREGSERVER";
  const win::DbBatchPause pause;  // the server writes the registry
  win::STARTUPINFO startup{sizeof(win::STARTUPINFO), win::STARTF_USESHOWWINDOW, win::SW_HIDE};
  win::PROCESS_INFORMATION process{};
  if (!win::CreateProcess(nullptr, commandLine.c_str(), nullptr, nullptr, win::FALSE, 0, nullptr, nullptr, &startup,
                          &process))
    return true;
  bool ended = win::WaitForSingleObject(process.hProcess, timeout) == win::WAIT_OBJECT_0;
  win::CloseHandle(process.hThread);
  win::CloseHandle(process.hProcess);
  return ended;
}

AnsiString AnsiToOemString(const AnsiString& s) {
  return rtl::FromUtf8(rtl::ToUtf8(s, rtl::GetACP()), rtl::GetOEMCP());
}

void TForm1::RemoveAliases() {
  if (DbiInit(nullptr) != DBIERR_NONE) return;
  vcl::ScopeGuard closeEngine([] { DbiExit(); });
  vcl::Owned<TStringList> names(TStringList::Create());
  AnsiString key = FUninstallKey + "\\Aliases";
  GetRegistryKeyNames(support::hkLocalMachine, key, names.get());
  for (int i = 0; i < names->Count(); ++i) DbiDeleteAlias(nullptr, AnsiToOemString(names->Strings(i)).c_str());
  support::RegDeleteKeyTree(support::hkLocalMachine, key);
  if (names->Count() > 0) DbiCfgSave(nullptr, nullptr, true);
}

void TForm1::RemoveINIEntries() {
  AnsiString filesKey = FUninstallKey + "\\INIFiles";
  auto record = NewRegistry();
  if (!record->OpenKeyReadOnly(filesKey)) return;
  vcl::Owned<TStringList> files(TStringList::Create());
  record->GetKeyNames(files.get());
  for (int f = 0; f < files->Count(); ++f) {
    AnsiString fileKey = filesKey + "\\" + files->Strings(f);
    auto file = NewRegistry();
    if (!file->OpenKeyReadOnly(fileKey)) continue;
    AnsiString recorded, path;
    try {
      recorded = file->ReadString("FilePath");
    } catch (const rtl::Exception&) {
      continue;
    }
    if (!AcceptRecordedPath(recorded, path)) continue;
    auto sections = NewRegistry();
    AnsiString entriesKey = fileKey + "\\Entries";
    if (!sections->OpenKeyReadOnly(entriesKey) || !FileExists(path)) continue;
    std::vector<TIniSectionEntries> remove;
    vcl::Owned<TStringList> names(TStringList::Create());
    sections->GetKeyNames(names.get());
    for (int s = 0; s < names->Count(); ++s) {
      auto entries = NewRegistry();
      if (entries->OpenKeyReadOnly(entriesKey + "\\" + names->Strings(s)))
        remove.push_back({names->Strings(s), TextValueNames(entries.get())});
    }
    RemoveIniFileEntries(path, remove);
    TFileStream* stream = TFileStream::Create(path, fmOpenRead | fmShareDenyNone);
    int64_t size = stream->Size();
    stream->Free();
    if (size == 0) {
      AddDirectory(path);
      vcl::DeleteFile(path);
      if (CountDirectoryEntries(path) == 0) RemoveDir(ExtractFileDir(path));
    }
  }
  record->CloseKey();
  record->DeleteKeyTree(filesKey);
}

void TForm1::RemoveBDE() {
  auto record = NewRegistry();
  if (!record->OpenKey(FUninstallKey + "\\BDE", false)) return;
  AnsiString entries, noted;
  try {
    entries = record->ReadString("Entries");
  } catch (const rtl::Exception&) {  // missing or not text
  }
  // A run that lowered the use count notes the count before and the uses it took.
  int before = 0, added = 0;
  const bool lowered = ReadCountNote(entries, before, noted);
  if (!rtl::TryStrToInt(lowered ? noted : entries, added)) added = 0;
  auto bde = NewRegistry();
  bde->SetLazyWrite(false);
  if (!bde->OpenKey(kBDEKey, false)) return;
  int uses = 0;
  bool counted = false;
  try {
    counted = rtl::TryStrToInt(bde->ReadString("UseCount"), uses);
  } catch (const rtl::Exception&) {
  }
  if (!counted) counted = ReadDWord(bde.get(), "UseCount", uses);
  // Without a use count nobody can tell whether others still use the BDE.
  if (!counted) return;
  AnsiString config;
  try {
    config = bde->ReadString("CONFIGFILE01");
  } catch (const rtl::Exception&) {
  }
  if (uses - added > 0 || lowered) {
    // Noted first, the BDE part gone after: a rerun lowers the count only once.
    if (!lowered) record->WriteString("Entries", CountNote(uses, std::to_string(added)));
    if (!lowered || uses == before) bde->WriteString("UseCount", std::to_string(uses - added));
    record->CloseKey();
    support::RegDeleteKeyTree(support::hkLocalMachine, FUninstallKey + "\\BDE");
    return;
  }
  if (!AskedYes("Uninstall has determined that the Borland Database Engine is no longer used by an application. "
                "Is it o.k. to delete it?"))
    return;
  if (!config.empty() && FileExists(config)) vcl::DeleteFile(config);
  AddDirectory(config);
  bde->CloseKey();
  support::RegDeleteKeyTree(support::hkLocalMachine, kBDEKey);
  support::RegDeleteKeyTree(support::hkLocalMachine, kBLW32Key);
  auto borland = NewRegistry();
  if (borland->OpenKeyReadOnly(kBorlandKey) && !borland->HasSubKeys()) {
    borland->CloseKey();
    support::RegDeleteKeyTree(support::hkLocalMachine, kBorlandKey);
  }
}

bool TForm1::RemoveRegistryKeys() {
  AnsiString key = FUninstallKey + "\\RegistryKeys";
  auto record = NewRegistry();
  if (!record->OpenKey(key, false)) return true;
  bool result = true;
  vcl::Owned<TStringList> names(TStringList::Create());
  record->GetKeyNames(names.get());
  vcl::Owned<TSortableStringList> records(TSortableStringList::Create());
  // The list's objects go with it.
  vcl::ScopeGuard freeObjects([&records] {
    for (int i = 0; i < records->Count(); ++i) records->Objects(i)->Free();
  });
  for (int i = 0; i < names->Count(); ++i) {
    AnsiString recordPath = key + "\\" + names->Strings(i);
    try {
      auto item = NewRegistry();
      int root = -1;
      AnsiString path;
      bool usable = item->OpenKeyReadOnly(recordPath) && item->GetDataType("Key") == rdString &&
                    !(path = item->ReadString("Key")).empty() && ReadDWord(item.get(), "Root", root) &&
                    root >= 0 && root <= 5;
      if (!usable) {
        result = false;
        continue;
      }
      TKeyInfoObject* info = TKeyInfoObject::Create();
      info->RecordPath = recordPath;
      info->RootIndex = root;
      records->AddObject(path, info);
    } catch (const rtl::Exception&) {
      result = false;
    }
  }
  result = RemoveRegistryEntries(records.get()) && result;
  record->CloseKey();
  support::RegDeleteKeyTree(support::hkLocalMachine, key);
  return result;
}

bool RemoveRegistryEntries(TSortableStringList* records) {
  records->Sort();
  for (int i = records->Count() - 1; i >= 0; --i) {
    auto* info = static_cast<TKeyInfoObject*>(records->Objects(i));
    auto target = NewRegistry(info->RootIndex);
    if (!target->OpenKey(records->Strings(i), false)) continue;
    auto entries = NewRegistry();
    if (entries->OpenKeyReadOnly(info->RecordPath + "\\Entries")) {
      vcl::Owned<TStringList> names(TStringList::Create());
      entries->GetValueNames(names.get());
      for (int n = 0; n < names->Count(); ++n) target->DeleteValue(names->Strings(n));
    }
    TRegKeyInfo keyInfo;
    if (target->GetKeyInfo(keyInfo) && keyInfo.NumValues == 0 && keyInfo.NumSubKeys == 0) {
      target->CloseKey();
      target->DeleteKeyTree(records->Strings(i));
    }
  }
  return true;
}

}  // namespace uninstaller
