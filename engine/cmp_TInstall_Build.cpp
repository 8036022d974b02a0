// Build mode: the definition checked, the distribution written into a folder of its
// own and moved into the build directory once complete.
#include "engine/cmp_TInstall.h"

#include <algorithm>
#include <map>

#include "engine/cmp_TInstallFile.h"
#include "engine/routines_BuildChecks.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/routines_DigestList.h"
#include "engine/routines_InstallState.h"
#include "engine/routines_RemoteFileList.h"
#include "engine/types_Distribution.h"
#include "rtl/strings.h"
#include "support/exceptions_Tamberly.h"
#include "support/routines_API.h"
#include "support/routines_Strings.h"
#include "vcl/application.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"
#include "win/last_error.h"

namespace engine {

namespace {

// The build directory as the start of its files' paths.
AnsiString BuildPrefix(const AnsiString& buildDir) {
  // An empty build directory stays empty, so the setup names below it resolve against the current
  // directory; "C:\Out" gives "C:\Out\" and then "C:\Out\" plus a file name.
  return buildDir.empty() ? buildDir : support::AddTrailingBackslash(buildDir);
}

// The build directory as a full path without its trailing backslash: an empty one is
// the current directory.
AnsiString BuildTarget(const AnsiString& buildDir) {
  // ExpandFileName resolves a relative directory against the current one, so "out\" under C:\work
  // becomes C:\work\out; dropping the backslash gives the plain form that FileExists,
  // DirectoryExists and ForceDirectories are given.
  return buildDir.empty() ? vcl::GetCurrentDir() : support::RemoveTrailingBackslash(vcl::ExpandFileName(buildDir));
}

// The folder of a build in progress, inside the build directory.
const char* const kStagingPrefix = "~BLD";

// Moves every file below from to the same place below to, replacing what is there.
void MoveFolderContents(const AnsiString& from, const AnsiString& to) {
  // The destination is created level by level and checked again, so nothing is moved into a
  // directory that is not there.
  if (!vcl::ForceDirectories(to) || !vcl::DirectoryExists(to))
    throw IEInstall::CreateFmt("Cannot create the build directory %s", {to});
  // Entries are gathered, and the find handle is closed, before anything is moved, so the listing
  // never runs over a folder that is being emptied.
  std::vector<std::pair<AnsiString, bool>> entries;  // name, is a folder
  win::WIN32_FIND_DATA found{};
  const win::HANDLE find = win::FindFirstFile((from + "\\*").c_str(), &found);
  // When the source cannot be listed, nothing is moved and no error is raised.
  if (find == win::INVALID_HANDLE_VALUE) return;
  do {
    const AnsiString name = found.cFileName;
    if (name != "." && name != "..")
      entries.emplace_back(name, (found.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (win::FindNextFile(find, &found));
  win::FindClose(find);
  for (const auto& [name, folder] : entries) {
    const AnsiString source = from + "\\" + name;
    const AnsiString dest = support::AddTrailingBackslash(to) + name;
    // Subfolders recurse, and the recursive call creates the matching folder, but the emptied
    // source folders stay behind. Files replace any file of the same name. A failed move throws
    // with the system's message and leaves the files already moved where they are.
    if (folder)
      MoveFolderContents(source, dest);
    else if (!win::MoveFileEx(source.c_str(), dest.c_str(), win::MOVEFILE_REPLACE_EXISTING))
      throw IEInstall::CreateFmt("Cannot move the built file %s to %s: %s",
                                 {source, dest, win::SysErrorMessage(win::GetLastError())});
  }
}

// A temporary install file of no owner that packs one entry of setup.1. It is no file
// of the product: it takes none of the product's unique ids, its key being its place
// in setup.1.
class TSetupArchiveEntry : public TInstallFile {
  VCL_CLASS(TSetupArchiveEntry, TInstallFile)
protected:
  bool TakesUniqueID() const override { return false; }
};

VCL_CLASS_IMPLEMENT(TSetupArchiveEntry);

// Compresses one file into setup.1 as the entry of that key.
void CompressSetupEntry(const AnsiString& path, const AnsiString& setup1, archive::TlzhCommand command, bool net,
                        int key) {
  // Made with no owner and destroyed by Owned on return, also when Compress throws.
  vcl::Owned<TSetupArchiveEntry> file(TSetupArchiveEntry::Create(nullptr));
  // The key is the entry's place in setup.1: 0 for the program, 1 to n for the presetup files, n+1
  // for the digest list.
  file->UniqueID = key;
  file->SetNet(net);
  file->SetFileName(vcl::ExtractFileName(path));
  file->SetIncludeFromDir(support::RemoveTrailingBackslash(vcl::ExtractFilePath(path)));
  file->AddToArchive = command;
  file->SetArchiveFileType(nullptr);
  file->SetArchiveFile(setup1);
  file->Compress();
}

}  // namespace

// Reads the build directory from the first line of BUILD.INF in the program directory and builds a
// self-extractor from the running executable. It reports the setup path or, with ExitCode 1, the
// failure, then terminates the application. Only rtl::Exception is caught and reported here.
void TCustomInstall::BuildFromBuildInf() {
  try {
    const AnsiString path = support::AddTrailingBackslash(ProgramDirectory()) + "BUILD.INF";
    if (!vcl::FileExists(path)) {
      IEInstall e = IEInstall::Create(
          "Need to have a BUILD.INF file in this directory with the first line specifying the build directory");
      e.SetMessage(e.Message() + ": " + ProgramDirectory());  // which directory
      throw e;
    }
    AnsiString buildDir;
    {
      vcl::Owned<vcl::TStringList> lines(vcl::TStringList::Create());
      lines->LoadFromFile(path);
      if (lines->Count() == 0)
        throw IEInstall::Create("Must be 1 line in BUILD.INF. This line should specify the build directory");
      // Later lines are ignored. An empty first line means the current directory (see
      // BuildTarget).
      buildDir = lines->Get(0);
    }
    Build(vcl::ParamStr(0), buildDir, true);
    ReportDistributionWritten(support::AddTrailingBackslash(BuildTarget(buildDir)) + kSetupExeName);
  } catch (const rtl::Exception& e) {
    vcl::ExitCode = 1;
    ReportDistributionFailure(e.Message());
  }
  TerminateApplication();
}

// Every check runs before the build directory is touched.
void TCustomInstall::Build(const AnsiString& exeName, const AnsiString& buildDir, bool makeSelfExtractor) {
  if (makeSelfExtractor && !useLoadingProgram_)
    throw IEInstall::Create(
        "Cannot build a stand alone executable if the UseLoadingProgram property of the TInstall is set to False");
  CheckBuildDefinition();
  CheckInstallObjects(Owner());
  const AnsiString target = BuildTarget(buildDir);
  // A file standing at the target path is refused before ForceDirectories could fail on it.
  if (vcl::FileExists(target)) throw IEInstall::CreateFmt("The build directory %s is a file", {target});
  // Recorded so that a failure removes only a directory this build created. RemoveDir removes only
  // an empty one, so a target that already received moved files is kept.
  const bool existed = vcl::DirectoryExists(target);
  if (!vcl::ForceDirectories(target) || !vcl::DirectoryExists(target))
    throw IEInstall::CreateFmt("Cannot create the build directory %s", {target});
  // The distribution is written into a folder of its own and moved into place once
  // it is whole, so that a failed build leaves the build directory as it was.
  AnsiString staging;
  try {
    // staging is set only once the folder exists, so the handler deletes nothing when creation
    // itself fails.
    staging = support::CreateUniqueFolder(target, kStagingPrefix);
    WriteDistribution(exeName, staging, makeSelfExtractor);
    MoveFolderContents(staging, target);
  } catch (...) {
    if (!staging.empty()) support::DeleteFolderTree(staging);
    if (!existed) vcl::RemoveDir(target);
    throw;
  }
  // After the move the staging folder holds only emptied subfolders.
  support::DeleteFolderTree(staging);
}

// Enforces two rules over all install files. Unique ids must differ. Outside dtTraditional, names
// must also differ once cut to kFileListNameLength characters and uppercased, because the remote
// file list keeps only that much: were the length 6, "Report1" and "REPORT2" would both key as
// "REPORT".
void TCustomInstall::CheckBuildDefinition() {
  std::map<int, TCustomInstallFile*> ids;
  std::map<AnsiString, TCustomInstallFile*> listedNames;
  const bool listed = DistributeType != dtTraditional;
  for (int i = 0; i < AllInstallFiles->Count(); ++i) {
    TCustomInstallFile* file = AllInstallFiles->Get(i);
    // When the id is taken, emplace returns the earlier holder, which the message names first.
    auto [id, fresh] = ids.emplace(file->UniqueID, file);
    if (!fresh)
      throw IEInstall::CreateFmt("The install files %s and %s share the unique id %d",
                                 {id->second->Name(), file->Name(), file->UniqueID});
    if (!listed) continue;
    auto [name, unlisted] =
        listedNames.emplace(rtl::AnsiUpperCase(file->Name().substr(0, kFileListNameLength)), file);
    if (!unlisted)
      throw IEInstall::CreateFmt(
          "The install files %s and %s have names that agree in their first %d characters, all of a name that the "
          "remote file list holds",
          {name->second->Name(), file->Name(), static_cast<int>(kFileListNameLength)});
  }
}

// Writes the setup program (or setup.1 and the loader), then compresses with the main archive
// pointed at files1. Outside dtTraditional it writes the file list and gathers the downloads. It
// then adds their digest list to setup.1 and, on request, builds the self-extractor.
void TCustomInstall::WriteDistribution(const AnsiString& exeName, const AnsiString& buildDir, bool makeSelfExtractor) {
  const AnsiString prefix = BuildPrefix(buildDir);
  const AnsiString setupExe = prefix + kSetupExeName;
  const AnsiString setup1 = prefix + kSetupArchiveName;
  const AnsiString files1 = prefix + kMainArchiveName;
  CopySetupProgram(buildDir, exeName);
  if (OnBeforeBuild) OnBeforeBuild(this);
  TCustomPathSpecifier* savedType = ArchiveFileType();
  const AnsiString savedFile = ArchiveFile();
  auto setArchive = [this](TCustomPathSpecifier* type, const AnsiString& file) {
    StoreArchiveFileType(nullptr);
    SetArchiveFile(file);
    StoreArchiveFileType(type);
  };
  // Expanded because buildDir is the staging folder, which may be given relatively.
  setArchive(nullptr, vcl::ExpandFileName(files1));
  // Filled by DoInformationEventControl during the Compress below, so it lists only this build's
  // archives.
  builtArchives_.clear();
  std::vector<AnsiString> downloads;  // what the installation will fetch
  {
    // The archive settings are restored in the same type-cleared-first order, even when
    // compression throws.
    vcl::ScopeGuard restore([&] { setArchive(savedType, savedFile); });
    switch (DistributeType) {
      // The three option sets differ only in the net flag: force net files local, force all files
      // net, or leave each file's own setting.
      case dtTraditional: Compress(coRelocateArchives | coForceNetFilesLocal | coIncludeExcluded); break;
      case dtWeb: Compress(coRelocateArchives | coForceFilesNet | coIncludeExcluded); break;
      case dtTraditionalNet: Compress(coRelocateArchives | coIncludeExcluded); break;
    }
    // The downloads are every existing archive other than the main one, plus the file list.
    // dtTraditional has none, so no digest list is written.
    if (DistributeType != dtTraditional) {
      WriteFileList();
      for (const AnsiString& path : builtArchives_)
        if (!rtl::AnsiSameText(path, GetFullArchiveFile()) && vcl::FileExists(path)) downloads.push_back(path);
      downloads.push_back(FileListPath());
    }
  }
  if (OnAfterBuild) OnAfterBuild(this);
  // The digest list follows the presetup files in setup.1: with 2 presetup files the program is
  // key 0, the presetup files are keys 1 and 2, and the digest list is key 3.
  if (useLoadingProgram_ && !downloads.empty()) {
    const AnsiString list = prefix + kDigestListName;
    WriteDigestList(list, downloads);
    CompressSetupEntry(list, setup1, archive::lzcOnlyAdd, false, presetupFiles_->Count() + 1);
  }
  if (makeSelfExtractor) BuildSelfExtractor(setupExe, setup1, files1);
}

// With the loading program, the executable goes into setup.1 and the loader is copied in as the
// setup program. Otherwise the executable is copied under its own name, between its two events.
// CopyFile with FALSE replaces an existing file.
void TCustomInstall::CopySetupProgram(const AnsiString& buildDir, const AnsiString& exeName) {
  const AnsiString prefix = BuildPrefix(buildDir);
  if (useLoadingProgram_) {
    try {
      BuildSetupArchive(buildDir, exeName);
    } catch (const support::EvcDiskFull&) {
      throw IEInstall::Create(
          "The disk that you have specified has been determined to be either too full or is corrupt while trying "
          "to copy the SETUP.1 archive file. You should probably clear all files off of the drive. Minimally, you "
          "should leave enough space on the drive for the SETUP.1 archive file.");
    }
    AnsiString toolkit;
    try {
      toolkit = FindToolkitDirectory(true);
    } catch (const rtl::Exception&) {
      throw IEInstall::CreateFmt(
          "The HKEY_LOCAL_MACHINE | %s key in the registry is either missing or points to an invalid Tamberly "
          "directory",
          {AnsiString("\\Software\\DANV\\Q32W70")});
    }
    const AnsiString loader = support::AddTrailingBackslash(toolkit) + kLoaderProgramName;
    if (!vcl::FileExists(loader)) throw IEInstall::CreateFmt("The loader program %s was not found", {loader});
    const AnsiString target = prefix + kSetupExeName;
    if (!win::CopyFile(loader.c_str(), target.c_str(), win::FALSE))
      throw IEInstall::CreateFmt("Cannot copy the loading program from %s to %s", {loader, target});
    return;
  }
  if (OnBeforeCopyInstallProgram) OnBeforeCopyInstallProgram(this);
  // The result is unchecked, so a directory that cannot be made shows up as the CopyFile error
  // below.
  vcl::ForceDirectories(support::RemoveTrailingBackslash(buildDir));
  const AnsiString target = prefix + vcl::ExtractFileName(exeName);
  if (!win::CopyFile(exeName.c_str(), target.c_str(), win::FALSE))
    throw IEInstall::CreateFmt("Cannot copy the installation application from %s to %s", {exeName, target});
  if (OnAfterCopyInstallProgram) OnAfterCopyInstallProgram(this);
}

void TCustomInstall::BuildSetupArchive(const AnsiString& buildDir, const AnsiString& exeName) {
  // A blank name is refused before OnBeforeBuildSetupArchive fires; a missing file only after it.
  if (rtl::Trim(exeName).empty()) throw IEInstall::Create("Cannot create setup file. Executable is blank");
  if (OnBeforeBuildSetupArchive) OnBeforeBuildSetupArchive(this);
  if (!vcl::FileExists(exeName)) throw IEInstall::CreateFmt("TInstall: Cannot find the executable file %s", {exeName});
  const AnsiString setup1 = BuildPrefix(buildDir) + kSetupArchiveName;
  // The program is entry 0, the presetup files follow it, then the digest list.
  CompressSetupEntry(exeName, setup1, archive::lzcOverwrite, true, 0);
  for (int i = 0; i < presetupFiles_->Count(); ++i)
    CompressSetupEntry(presetupFiles_->Get(i), setup1, archive::lzcOnlyAdd, false, i + 1);
  if (OnAfterBuildSetupArchive) OnAfterBuildSetupArchive(this);
}

void TCustomInstall::Compress(TCompressOptions options) {
  for (int i = 0; i < AllInstallFiles->Count(); ++i) AllInstallFiles->Get(i)->ArchivedState = 0;
  TFileContainer::Compress(options);
}

void TCustomInstall::DoInformationEventControl(TInstallContainer* sender, int code, vcl::TObject* po) {
  // While compressing, each install file's archive is recorded once after it is compressed,
  // compared without case, so "DATA.1" and "data.1" give one entry. The event is always passed on
  // to the container.
  if (code == icAfterCompress && State() == fcsCompress && po && po->Is<TCustomInstallFile>()) {
    const AnsiString path = po->As<TCustomInstallFile>()->GetFullArchiveFile();
    if (std::none_of(builtArchives_.begin(), builtArchives_.end(),
                     [&](const AnsiString& known) { return rtl::AnsiSameText(known, path); }))
      builtArchives_.push_back(path);
  }
  TFileContainer::DoInformationEventControl(sender, code, po);
}

}  // namespace engine
