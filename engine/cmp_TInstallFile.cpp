/*
 * Implements the install-file component: at design time it derives type, destination, overwrite
 * rule and ActiveX status from its source file; at build time it compresses or copies that file
 * through a shared archive component; at install time it extracts it, records it for uninstall and
 * registers it. Each file takes a unique id from a global table, and that id is its key in the
 * archive. Place and Unplace record which file holds each id, so that a loaded definition with two
 * files on one id is rejected. Outside loading, each property setter here routes through
 * ChangeProperties, so one change can recompute the others. Install decides whether to replace,
 * then PrepareDestination probes the old copy, then DoInstall lists the file in the uninstall
 * record before extracting and unlists it if extraction fails.
 */
#include "engine/cmp_TInstallFile.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "archive/routines_ArchiveFiles.h"
#include "engine/cmp_TFileContainer.h"
#include "engine/cmp_TInstall.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/routines_DigestList.h"
#include "engine/routines_InstallState.h"
#include "engine/routines_RemoteFileList.h"
#include "engine/routines_UninstallRecord.h"
#include "rtl/strings.h"
#include "support/cmp_TVersion.h"
#include "support/cmp_TVornRegistry.h"
#include "support/exceptions_Tamberly.h"
#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "translator/routines_Translator.h"
#include "vcl/dialogs.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/reader.h"
#include "vcl/sysutils_files.h"
#include "vcl/writer.h"
#include "win/files.h"
#include "win/last_error.h"
#include "win/libraries.h"
#include "win/machine_db.h"
#include "win/ole.h"
#include "win/processes.h"
#include "win/profile_api.h"
#include "win/version_info.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TCustomInstallFile);

// Publishes the streamed properties of TInstallFile. The defaults for Include, Net, FileType and
// OverwriteMode match what Construct assigns, so a fresh file and a streamed default agree.
VCL_CLASS_IMPLEMENT(TInstallFile,
                    vcl::Property<&TCustomInstallFile::GetActiveX, &TCustomInstallFile::SetActiveX>("ActiveX")
                        .Default(false),
                    vcl::Property<&TFileRelated::AddToArchive>("AddToArchive").Default(archive::lzcOverwrite),
                    vcl::Property<&TFileRelated::ArchiveFile, &TFileRelated::SetArchiveFile>("ArchiveFile"),
                    vcl::Property<&TFileRelated::ArchiveFileType, &TFileRelated::SetArchiveFileType>(
                        "ArchiveFileType"),
                    vcl::Property<&TInstallObject::Container, &TInstallObject::SetContainer>("Container"),
                    vcl::Property<&TInstallContainer::DestDir, &TInstallContainer::SetDestDir>("DestDir"),
                    vcl::Property<&TInstallContainer::DestDirType, &TInstallContainer::SetDestDirType>(
                        "DestDirType"),
                    vcl::Property<&TCustomInstallFile::DestName, &TCustomInstallFile::SetDestName>("DestName"),
                    vcl::Property<&TCustomInstallFile::FileName, &TCustomInstallFile::SetFileName>("FileName"),
                    vcl::Property<&TCustomInstallFile::FileType, &TCustomInstallFile::SetFileType>("FileType")
                        .Default(iftNormal),
                    vcl::Property<&TInstallContainer::Include>("Include").Default(true),
                    vcl::Property<&TCustomInstallFile::IncludeFromDir, &TCustomInstallFile::SetIncludeFromDir>(
                        "IncludeFromDir"),
                    vcl::Property<&TInstallContainer::InstallTypes, &TInstallContainer::SetInstallTypes>(
                        "InstallTypes")
                        .Default(kAllInstallTypes),
                    vcl::Property<&TFileRelated::GetNet, &TFileRelated::SetNet>("Net").Default(false),
                    vcl::Property<&TFileRelated::NetLocation, &TFileRelated::SetNetLocation>("NetLocation"),
                    vcl::Property<&TCustomInstallFile::OverwriteMode>("OverwriteMode").Default(support::owAlways),
                    vcl::Property<&TCustomInstallFile::RegisterAsHelp>("RegisterAsHelp").Default(false),
                    vcl::Property<&TCustomInstallFile::RunAfterInstall>("RunAfterInstall").Default(false),
                    vcl::Property<&TInstallContainer::Uninstall>("Uninstall").Default(true),
                    vcl::Property<&TCustomInstallFile::UpdateDLLCounter>("UpdateDLLCounter").Default(false),
                    vcl::Property<&TCustomInstallFile::OnAfterCompress>("OnAfterCompress"),
                    vcl::Property<&TCustomInstallFile::OnAfterCopy>("OnAfterCopy"),
                    vcl::Property<&TCustomInstallFile::OnAfterInstall>("OnAfterInstall"),
                    vcl::Property<&TCustomInstallFile::OnBeforeCompress>("OnBeforeCompress"),
                    vcl::Property<&TCustomInstallFile::OnBeforeCopy>("OnBeforeCopy"),
                    vcl::Property<&TCustomInstallFile::OnBeforeInstall>("OnBeforeInstall"),
                    vcl::Property<&TFileRelated::OnDataReceived>("OnDataReceived"),
                    vcl::Property<&TCustomInstallFile::OnNewDisk>("OnNewDisk"),
                    vcl::Property<&TCustomInstallFile::OnReplacing>("OnReplacing"),
                    vcl::Property<&TCustomInstallFile::OnStatus>("OnStatus"));

namespace {

// Ids run from 0 to kMaxID inclusive, so the table has kMaxID + 1 slots; that count is the file
// limit the error messages report.
constexpr int kMaxID = archive::TVornCompress::MaxID;

// Guards the indexing of Holders and Used by callers that may hold an id read from a stream.
bool ValidID(int id) { return id >= 0 && id <= kMaxID; }

// The lowest id whose flag is clear, its flag then set; -1 when every id is taken.
int TakeFreeID() {
  // FirstFree is advanced through the reference, so it moves past every used slot it sees. For
  // example, with slots 0 and 1 used and FirstFree at 0, the call takes slot 2, returns 2 and
  // leaves FirstFree at 3. When nothing is free, FirstFree ends at kMaxID + 1.
  for (int& id = UniqueIDTable.FirstFree; id <= kMaxID; ++id)
    if (!UniqueIDTable.Used[id]) {
      UniqueIDTable.Used[id] = true;
      return id++;
    }
  return -1;
}

void ReleaseID(int id) {
  UniqueIDTable.Used[id] = false;
  // Lowering FirstFree to the released id keeps every free slot at or above FirstFree, so
  // TakeFreeID never needs to scan from 0.
  UniqueIDTable.FirstFree = std::min(UniqueIDTable.FirstFree, id);
}

AnsiString UpperExt(const AnsiString& fileName) { return rtl::AnsiUpperCase(vcl::ExtractFileExt(fileName)); }

// An empty dir yields the bare name rather than a leading separator. A non-empty dir gets one
// trailing separator before the name.
AnsiString JoinPath(const AnsiString& dir, const AnsiString& name) {
  return (dir.empty() ? dir : support::AddTrailingBackslash(dir)) + name;
}

// Makes dir with its missing parents. The first folder that cannot be made ends the
// step, named, before any file is to go into it.
void ForceDestDir(const AnsiString& dir) {
  // Parents are made as needed; only on failure is the path broken down to find what is missing.
  if (vcl::ForceDirectories(dir)) return;
  const std::vector<AnsiString> missing = vcl::MissingDirectories(dir);
  // Falls back to the whole dir when no missing folder is reported, so the message always names
  // some path.
  throw IECustomInstallFile::CreateFmt("Unable to create directory %s", {missing.empty() ? dir : missing.front()});
}

// Both messages are format strings with one %s; callers pass the file or component name.
AnsiString BlankArchiveMessage() {
  return "Cannot either compress or decompress the following file because it's archive file property is blank. "
         "File is :%s";
}

AnsiString BlankDestinationMessage() {
  return "Cannot compress,copy, or install the following file because it's destination directory is blank. "
         "File is :%s";
}

// kHelpKey is written under hkLocalMachine by RegisterHelpFile; kSharedDLLsKey is opened by
// IncrementSharedDLLCount on its own registry object.
constexpr const char* kHelpKey = "\\SOFTWARE\\Microsoft\\Windows\\Help";
constexpr const char* kSharedDLLsKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Makes dir current for the life of the object and the former directory current
// again afterwards; failures to change are ignored.
class CurrentDirScope {
public:
  explicit CurrentDirScope(const AnsiString& dir) : saved_(vcl::GetCurrentDir()) { vcl::SetCurrentDir(dir); }
  ~CurrentDirScope() { vcl::SetCurrentDir(saved_); }
  CurrentDirScope(const CurrentDirScope&) = delete;
  CurrentDirScope& operator=(const CurrentDirScope&) = delete;

private:
  AnsiString saved_;
};

// Web distribution gives true for every file, traditional-net only for files whose Net flag is
// set, and any other type gives false.
bool IsNetDistribution(bool net) {
  TDistributeType distribution = GetDistributeType();
  return distribution == dtWeb || (distribution == dtTraditionalNet && net);
}

}  // namespace

void TCustomInstallFile::Construct(vcl::TComponent* owner) {
  TFileRelated::Construct(owner);
  // These defaults are assigned before the id is taken, so a throw below leaves a fully defaulted
  // component behind for the caller to free.
  ProcessedByContainer = true;
  Include = true;
  SetNet(false);
  fileType_ = iftNormal;
  state_ = ifsNone;
  OverwriteMode = support::owAlways;
  if (AllInstallFiles) AllInstallFiles->Add(this);
  // UniqueID stays 0 for classes whose TakesUniqueID is false; ownsID_ is set only when an id is
  // taken here, so Destroy frees only ids this file holds.
  UniqueID = 0;
  if (!TakesUniqueID()) return;
  const int id = TakeFreeID();
  if (id >= 0) {
    UniqueID = id;
    ownsID_ = true;
    // While loading, placing is left to Loaded via CheckLoadedID, after the streamed UniqueID has
    // replaced this provisional one.
    if (!Loading()) Place();
    return;
  }
  // A definition being read brings its own ids, checked when its loading ends; a
  // file made outside loading would share another file's archive entry.
  if (!Loading())
    throw IECustomInstallFile::CreateFmt("An installation holds at most %d files: no unique id is left for another one",
                                         {kMaxID + 1});
}

void TCustomInstallFile::Destroy() {
  if (FailedActiveX) FailedActiveX->Remove(this);
  if (AllInstallFiles) AllInstallFiles->Remove(this);
  // An id is released only when this file owns it. A duplicate rejected in Loaded never owned its
  // id, so its destruction cannot free the other holder's slot. Unplace follows, so Holders no
  // longer points here while the base class finishes.
  if (ownsID_ && ValidID(UniqueID)) ReleaseID(UniqueID);
  Unplace();
  TFileRelated::Destroy();
}

// UniqueID is streamed as a custom property, read before Loaded runs, so the archive key survives
// saving and reloading.
void TCustomInstallFile::DefineProperties(vcl::TFiler& filer) {
  TFileRelated::DefineProperties(filer);
  filer.DefineProperty(
      "UniqueID", [this](vcl::TReader& reader) { UniqueID = reader.ReadInteger(); },
      [this](vcl::TWriter& writer) { writer.WriteInteger(UniqueID); }, true);
}

void TCustomInstallFile::Loaded() {
  TFileRelated::Loaded();
  // The first file to finish loading clears the table. This drops the slots that Construct marked
  // for provisional ids while files were being read; later files keep the table as it is.
  if (!UniqueIDTable.Initialized) {
    for (bool& used : UniqueIDTable.Used) used = false;
    UniqueIDTable.FirstFree = 0;
    UniqueIDTable.Initialized = true;
  }
  // ownsID_ becomes true only after CheckLoadedID passes. A file rejected as a duplicate or as one
  // too many therefore releases nothing when destroyed.
  ownsID_ = false;
  CheckLoadedID();
  // An id outside 0..kMaxID is kept but not marked; OtherHolderOf finds duplicates of such ids by
  // scanning every placed file.
  if (ValidID(UniqueID)) {
    UniqueIDTable.Used[UniqueID] = true;
    ownsID_ = true;
  }
}

void TCustomInstallFile::CheckLoadedID() {
  if (!AllInstallFiles) return;
  // The other holder is looked up before placing, because Place would not put this file in Holders
  // for an id that is already held.
  TCustomInstallFile* holder = OtherHolderOf(UniqueID);
  // This file is placed even when a check below throws, so that Unplace in Destroy keeps the
  // Placed count balanced.
  Place();
  if (holder)
    throw IECustomInstallFile::CreateFmt("The install files %s and %s share the unique id %d",
                                         {holder->Name(), Name(), UniqueID});
  // Placed counts every placed file, including those with invalid ids. The file that takes the
  // count past kMaxID + 1 is the one named.
  if (UniqueIDTable.Placed > kMaxID + 1)
    throw IECustomInstallFile::CreateFmt("An installation holds at most %d files: %s is one too many",
                                         {kMaxID + 1, Name()});
}

void TCustomInstallFile::Place() {
  if (!AllInstallFiles || placed_) return;
  placed_ = true;
  ++UniqueIDTable.Placed;
  // Each file counts once in Placed. A file whose id is invalid or already held is counted but
  // left out of Holders, so the first holder keeps the slot.
  if (!ValidID(UniqueID) || OtherHolderOf(UniqueID)) return;
  UniqueIDTable.Holders[UniqueID] = this;
  heldID_ = UniqueID;
}

void TCustomInstallFile::Unplace() {
  if (!placed_) return;
  placed_ = false;
  --UniqueIDTable.Placed;
  // heldID_ is used rather than UniqueID, which may differ by now. The slot is cleared only while
  // it still points here, so a duplicate never evicts the real holder.
  if (ValidID(heldID_) && UniqueIDTable.Holders[heldID_] == this) UniqueIDTable.Holders[heldID_] = nullptr;
}

TCustomInstallFile* TCustomInstallFile::OtherHolderOf(int id) const {
  if (ValidID(id)) {
    TCustomInstallFile* holder = UniqueIDTable.Holders[id];
    // The holder's current UniqueID is re-checked, because a file left in a slot may have been
    // given another id since it was placed.
    return holder && holder != this && holder->UniqueID == id ? holder : nullptr;
  }
  // An id the table has no place for is looked for among every file.
  for (int i = 0; i < AllInstallFiles->Count(); ++i) {
    TCustomInstallFile* other = AllInstallFiles->Get(i);
    if (other != this && other->placed_ && other->UniqueID == id) return other;
  }
  return nullptr;
}

TCustomInstallFile* TCustomInstallFile::CreateFromFile(vcl::TClass cls, vcl::TComponent* owner,
                                                       const AnsiString& fullPath) {
  // Owned frees the new component if a setter throws; release hands ownership to the caller only
  // after the folder, without trailing backslash, and the name are both set.
  vcl::Owned<TCustomInstallFile> file(vcl::CreateInstance<TCustomInstallFile>(cls, owner));
  file->SetIncludeFromDir(support::RemoveTrailingBackslash(vcl::ExtractFilePath(fullPath)));
  file->SetFileName(vcl::ExtractFileName(fullPath));
  return file.release();
}

TCustomInstallFile* TCustomInstallFile::CreateInContainer(vcl::TClass cls, vcl::TComponent* owner,
                                                          const AnsiString& fullPath, TInstallContainer* container) {
  // The container is set after the path, so ChangeProperties checks the complete source path
  // against the container's files.
  vcl::Owned<TCustomInstallFile> file(CreateFromFile(cls, owner, fullPath));
  file->SetContainer(container);
  return file.release();
}

// Installed as OnAborted, so a cancel inside the archive component unwinds out of the current
// operation as a user abort.
void TCustomInstallFile::DoAborted(vcl::TObject*) { throw support::EAIUserAbort(); }

// --- the design-time derivation ---

void TCustomInstallFile::SetActiveX(bool value) {
  // Each setter in this group follows one pattern. While streaming, it stores the raw value, so
  // saved derived values come back unchanged. Otherwise it passes the current values, with one
  // replaced, to ChangeProperties, which may recompute others.
  if (Loading()) {
    activeX_ = value;
    return;
  }
  ChangeProperties(Container(), includeFromDir_, fileName_, destDir_, destName_, DestDirType(), fileType_, value);
}

void TCustomInstallFile::SetDestName(const AnsiString& value) {
  if (Loading()) {
    destName_ = value;
    return;
  }
  ChangeProperties(Container(), includeFromDir_, fileName_, destDir_, value, DestDirType(), fileType_, activeX_);
}

void TCustomInstallFile::SetFileName(const AnsiString& value) {
  if (Loading()) {
    SetSourceParts(includeFromDir_, value);
    return;
  }
  ChangeProperties(Container(), includeFromDir_, value, destDir_, destName_, DestDirType(), fileType_, activeX_);
}

void TCustomInstallFile::SetFileType(TInstallFileType value) {
  if (Loading()) {
    fileType_ = value;
    return;
  }
  ChangeProperties(Container(), includeFromDir_, fileName_, destDir_, destName_, DestDirType(), value, activeX_);
}

void TCustomInstallFile::SetIncludeFromDir(const AnsiString& value) {
  if (Loading()) {
    SetSourceParts(value, fileName_);
    return;
  }
  ChangeProperties(Container(), value, fileName_, destDir_, destName_, DestDirType(), fileType_, activeX_);
}

void TCustomInstallFile::SetDestDir(const AnsiString& value) {
  if (Loading()) {
    destDir_ = value;
    return;
  }
  ChangeProperties(Container(), includeFromDir_, fileName_, value, destName_, DestDirType(), fileType_, activeX_);
}

void TCustomInstallFile::SetDestDirType(TCustomPathSpecifier* value) {
  // DestDirTypeAssigned is set during loading too, so it records that a value arrived by any
  // route.
  DestDirTypeAssigned = true;
  if (Loading()) {
    StoreDestDirType(value);
    return;
  }
  ChangeProperties(Container(), includeFromDir_, fileName_, destDir_, destName_, value, fileType_, activeX_);
}

void TCustomInstallFile::SetContainer(TInstallContainer* value) {
  // ContainerAssigned is set during loading too, so it records that a value arrived by any route.
  ContainerAssigned = true;
  if (Loading()) {
    TFileRelated::SetContainer(value);
    return;
  }
  ChangeProperties(value, includeFromDir_, fileName_, destDir_, destName_, DestDirType(), fileType_, activeX_);
}

void TCustomInstallFile::ChangeProperties(TInstallContainer* container, const AnsiString& includeFromDir,
                                          const AnsiString& fileName, const AnsiString& destDir,
                                          const AnsiString& destName, TCustomPathSpecifier* destDirType,
                                          TInstallFileType fileType, bool activeX) {
  // Names are compared without case, so renaming a.DLL to A.dll counts as no change and keeps the
  // derived values.
  bool containerChanged = container != Container();
  bool fileNameChanged = !rtl::AnsiSameText(fileName, fileName_);
  bool includeFromDirChanged = !rtl::AnsiSameText(includeFromDir, includeFromDir_);
  bool destDirTypeChanged = destDirType != DestDirType();
  // The type check comes before any field changes, so a rejected container leaves the file as it
  // was.
  if (container && !container->Is<TFileContainer>())
    throw IECustomInstallFile::CreateFmt(
        "The following TInstallFile component %s requires the Container property to be a component descended "
        "from the TFileContainer component",
        {Name()});
  // The duplicate check runs only when the container or source path changes; finding this very
  // file is not a clash.
  if (container && (containerChanged || fileNameChanged || includeFromDirChanged)) {
    AnsiString path = support::AddTrailingBackslash(includeFromDir) + fileName;
    TCustomInstallFile* other = container->As<TFileContainer>()->FindFileByPath(path);
    if (other && other != this)
      throw IEfcDuplicateFile::CreateFmt("There is already a file with the name :%s", {path});
  }
  AnsiString newDestName = destName;
  AnsiString newDestDir = destDir;
  bool newActiveX = activeX;
  // A new non-blank file name also becomes the destination name. A blank one keeps the old
  // destination name.
  if (fileNameChanged && !rtl::Trim(fileName).empty()) newDestName = fileName;
  if (fileNameChanged || includeFromDirChanged) {
    // Help registration and ActiveX status are recomputed from the new source. An .HLP or .CNT
    // file sets RegisterAsHelp. An .OCX file, or one whose version resource has an OLESelfRegister
    // entry, sets ActiveX. Any other file clears both.
    AnsiString ext = UpperExt(fileName);
    RegisterAsHelp = ext == ".HLP" || ext == ".CNT";
    bool selfRegisters = false;
    try {
      selfRegisters = HasOLESelfRegister(support::AddTrailingBackslash(includeFromDir) + fileName);
    } catch (const std::exception&) {
      // a file that cannot be examined does not register itself
    }
    newActiveX = ext == ".OCX" || selfRegisters;
  }
  // Only a change from not-ActiveX to ActiveX forces the system-wide DLL type; a file that was
  // already ActiveX keeps whatever type was chosen since.
  if (newActiveX && !activeX_) fileType = iftSystemWideDLL;
  if (destDirTypeChanged) {
    AnsiString ext = UpperExt(fileName);
    // ext must be exactly four characters, so a fragment like ".DL" cannot match inside the
    // comma-separated list. For example, setup.exe gives ".EXE"; with a TpsSystem specifier, the
    // type becomes system-wide DLL.
    if (ext.size() == 4 && AnsiString(".DLL,.OCX,.BLL,.EXE").find(ext) != AnsiString::npos && destDirType) {
      if (destDirType->Is<TpsWindow>() || destDirType->Is<TpsBDEDLL>()) OverwriteMode = support::owVersionDate;
      if (destDirType->Is<TpsSystem>()) fileType = iftSystemWideDLL;
    }
  }
  // Overwrite and counter defaults apply only when the type actually changes, so an OverwriteMode
  // chosen later survives edits to other properties.
  if (fileType != fileType_) {
    switch (fileType) {
      case iftJustADLL:
      case iftApplicationSpecificDLL: OverwriteMode = support::owVersionDate; break;
      case iftVendorSharedDLL:
      case iftSystemWideDLL:
        UpdateDLLCounter = true;
        OverwriteMode = support::owVersionDate;
        break;
      default: break;
    }
  }
  // The caller's specifier and container are written first, so the DLL types below override the
  // specifier. SetSourceParts then notifies the new container, not the old one.
  TFileRelated::SetDestDirType(destDirType);
  TFileRelated::SetContainer(container);
  // The three DLL types fix the destination. Application-specific goes to \System under
  // TpsMainInstall, vendor-shared to \System under TpsCommonFiles, and system-wide to TpsSystem
  // with no subfolder.
  switch (fileType) {
    case iftApplicationSpecificDLL:
      newDestDir = "\\System";
      TFileRelated::SetDestDirType(StandardSpecifier<TpsMainInstall>());
      break;
    case iftVendorSharedDLL:
      newDestDir = "\\System";
      TFileRelated::SetDestDirType(StandardSpecifier<TpsCommonFiles>());
      break;
    case iftSystemWideDLL:
      newDestDir.clear();
      TFileRelated::SetDestDirType(StandardSpecifier<TpsSystem>());
      break;
    default: break;
  }
  // The fields are committed last, after every check that throws, so a rejected change leaves them
  // untouched.
  SetSourceParts(includeFromDir, fileName);
  destDir_ = newDestDir;
  destName_ = newDestName;
  fileType_ = fileType;
  activeX_ = newActiveX;
}

bool TCustomInstallFile::HasOLESelfRegister(const AnsiString& path) {
  win::DWORD handle = 0;
  win::DWORD size = win::GetFileVersionInfoSize(path.c_str(), &handle);
  // Any failed step gives false. Only the presence of the OLESelfRegister entry matters, not its
  // value.
  if (size == 0) return false;
  std::vector<uint8_t> block(size);
  if (!win::GetFileVersionInfo(path.c_str(), handle, size, block.data())) return false;
  void* value = nullptr;
  win::UINT length = 0;
  // length < 4 ensures that two 16-bit words, the first language and code page pair, can be read.
  if (!win::VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return false;
  const auto* words = static_cast<const uint16_t*>(value);
  // The pair forms the block name in hex. For example, the words 0x0001 and 0x0002 give
  // \StringFileInfo\00010002\OLESelfRegister.
  AnsiString entry = "\\StringFileInfo\\" + rtl::IntToHex(words[0], 4) + rtl::IntToHex(words[1], 4) +
                     "\\OLESelfRegister";
  return win::VerQueryValue(block.data(), entry.c_str(), &value, &length) != 0;
}

// --- identity and paths ---

bool TCustomInstallFile::NeedsOwnArchive() const {
  // This result decides, in ReadInfoFromArchive, InstallNewCopy and GetFullArchiveFile, whether
  // the file's own LocalArchive is used instead of the container's.
  return NetLocation() || OverwriteMode == support::owVersion || OverwriteMode == support::owDate ||
         OverwriteMode == support::owVersionDate;
}

void TCustomInstallFile::SetSourceParts(const AnsiString& includeFromDir, const AnsiString& fileName) {
  includeFromDir_ = includeFromDir;
  fileName_ = fileName;
  // std::exchange stores the joined path and keeps the previous one, so the container is told both
  // the old and the new source path.
  AnsiString oldPath = std::exchange(sourcePath_, JoinPath(includeFromDir_, fileName_));
  if (Container() && Container()->Is<TFileContainer>())
    Container()->As<TFileContainer>()->SourcePathChanged(this, oldPath);
}

// With dest dir C:\App and DestName a.dll, the result is C:\App\a.dll; a blank dest dir gives the
// bare name.
AnsiString TCustomInstallFile::GetFullDestPath() { return JoinPath(GetFullDestDir(), destName_); }

// --- the build side ---

void TCustomInstallFile::WriteFileListRecord(vcl::TStream& stream) const {
  // One record holds name, version, size and date; its bytes are written as they are, with no
  // length prefix from this method.
  const AnsiString record = EncodeFileListRecord({Name(), Version, FileSize, FileDate});
  stream.WriteBuffer(record.data(), static_cast<int64_t>(record.size()));
}

void TCustomInstallFile::SetState(TInstallFileState value) {
  // A stored State is a value like any other: loading starts no operation.
  if (Loading()) {
    state_ = value;
    return;
  }
  // Any operation started here ends with the state back at ifsNone, even when it throws, so a
  // state set through the property never sticks.
  vcl::ScopeGuard done([this] { state_ = ifsNone; });
  switch (value) {
    case ifsCompress: Compress(); break;
    // ifsInstall runs Process, which does the base processing and then drops a listing made ahead
    // but never confirmed.
    case ifsInstall: Process(); break;
    case ifsCopying: Copy(); break;
    default: break;
  }
}

void TCustomInstallFile::NotifyContainer(int code) {
  if (Container()) Container()->DoInformationEventControl(this, code, this);
}

void TCustomInstallFile::FileStatusHandler(archive::TVornCompress*, const archive::TlzhFileStats& stats) {
  vcl::Owned<TFileStatusParameter> param(TFileStatusParameter::Create());
  param->BytesOfFile = stats.FileBytesDone;
  param->FilePercentDone = stats.FilePercentDone;
  param->FileName = fileName_;
  param->FileStats = stats;
  // TotalBytesDone is narrowed to int for the parameter.
  param->TotalBytesDone = static_cast<int>(stats.TotalBytesDone);
  param->TotalPercentDone = stats.TotalPercentDone;
  // The list holds this file, then the parameter. Both are owned here and freed on return, so
  // handlers must not keep them.
  vcl::Owned<vcl::TList> list(vcl::TList::Create());
  list->Add(this);
  list->Add(param.get());
  if (OnStatus) OnStatus(this, stats.FilePercentDone, stats.TotalPercentDone);
  Broadcast(this, evFileStatus, param.get());
  // The progress code follows the running operation. With state ifsNone, the container is not
  // told, though OnStatus and the broadcast still fire.
  int code = state_ == ifsCompress ? icCompressProgress
             : state_ == ifsInstall ? icInstallProgress
             : state_ == ifsCopying ? icCopyProgress
                                    : 0;
  if (code && Container()) Container()->DoInformationEventControl(this, code, list.get());
}

// The shared archive component outlives this file: it keeps no handler of it.
void TCustomInstallFile::DetachCompressor() {
  // Both handlers capture this; left set, they would call into this file on a later event of the
  // shared component.
  SharedCompressor->OnAborted = nullptr;
  SharedCompressor->OnStatus = nullptr;
}

void TCustomInstallFile::Compress() {
  state_ = ifsCompress;
  // finish runs on both exits, detaching handlers and resetting the state before the done
  // broadcast, so listeners see the file idle.
  auto finish = [this] {
    DetachCompressor();
    state_ = ifsNone;
    Broadcast(this, evOperationDone, nullptr);
  };
  try {
    try {
      if (OnBeforeCompress) OnBeforeCompress(this);
      NotifyContainer(icBeforeCompress);
      AnsiString archivePath = GetFullArchiveFile();
      // The blank-archive check comes before the Include check, so an excluded file with no
      // archive path still raises.
      if (rtl::Trim(archivePath).empty()) throw IECustomInstallFile::CreateFmt(BlankArchiveMessage(), {fileName_});
      // Abort raises EAbort, caught below, so an excluded file ends quietly and the after-compress
      // events do not fire.
      if (!Include) rtl::Abort();
      vcl::ForceDirectories(vcl::ExtractFilePath(archivePath));
      SharedCompressor->SetCompressedFile(archivePath);
      SharedCompressor->OnAborted = [this](vcl::TObject* sender) { DoAborted(sender); };
      SharedCompressor->OnStatus = [this](archive::TVornCompress* sender, const archive::TlzhFileStats& stats) {
        FileStatusHandler(sender, stats);
      };
      // The shared component is given only this file's source and stores it under UniqueID. The
      // first argument is true only for lzcOnlyAdd.
      SharedCompressor->FilesToProcess()->Clear();
      SharedCompressor->FilesToProcess()->Add(GetSourcePath());
      SharedCompressor->CompressFiles(AddToArchive == archive::lzcOnlyAdd, UniqueID);
      ArchivedState = 2;
      if (OnAfterCompress) OnAfterCompress(this);
      NotifyContainer(icAfterCompress);
    } catch (const rtl::EAbort&) {
      // an excluded file, or a handler that skipped it
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TCustomInstallFile::Copy() {
  state_ = ifsCopying;
  auto finish = [this] {
    DetachCompressor();
    state_ = ifsNone;
    Broadcast(this, evOperationDone, nullptr);
  };
  try {
    try {
      if (OnBeforeCopy) OnBeforeCopy(this);
      NotifyContainer(icBeforeCopy);
      // Unlike Compress, Include is checked before the destination, so an excluded file with a
      // blank destination is skipped quietly.
      if (!Include) rtl::Abort();
      AnsiString destDir = GetFullDestDir();
      if (rtl::Trim(destDir).empty()) throw IECustomInstallFile::CreateFmt(BlankDestinationMessage(), {Name()});
      ForceDestDir(destDir);
      // Only OnStatus is set here; finish still clears OnAborted too.
      SharedCompressor->OnStatus = [this](archive::TVornCompress* sender, const archive::TlzhFileStats& stats) {
        FileStatusHandler(sender, stats);
      };
      SharedCompressor->CopyPlainFile(GetSourcePath(), GetFullDestPath());
      if (OnAfterCopy) OnAfterCopy(this);
      NotifyContainer(icAfterCopy);
    } catch (const rtl::EAbort&) {
      // an excluded file, or a handler that skipped it
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TCustomInstallFile::ReadInfoFromFile() {
  AnsiString path = GetSourcePath();
  win::HANDLE handle = vcl::FileOpen(path, vcl::fmOpenRead | vcl::fmShareDenyNone);
  if (handle == win::INVALID_HANDLE_VALUE) {
    IECustomInstallFile e = IECustomInstallFile::CreateFmt(
        "Could not open or find the following file when trying to read the Size, Date, and Version :%s", {path});
    e.SetMessage(e.Message() + " (" + Name() + ")");  // the component that names the file
    throw e;
  }
  {
    // The handle is closed when this block ends, before the version resource opens the same file.
    vcl::ScopeGuard close([handle] { vcl::FileClose(handle); });
    // A date that cannot be read is stored as 0.
    if (!support::GetFileDate(handle, FileDate)) FileDate = 0;
    // Seeking to the end returns the file length, narrowed to int.
    FileSize = static_cast<int>(vcl::FileSeek(handle, 0, 2));
  }
  support::TVersionResource* versions = support::GlobalVersionResource();
  versions->SetFileName(path);
  // Version is cut to kVersionLength characters, the same cut ReadInfoFromArchive applies, so both
  // sources compare alike.
  Version = versions->VersionInfo()->FileVersion().substr(0, kVersionLength);
}

void TCustomInstallFile::ReadInfoFromArchive() {
  // During install, archive information is read only once per file.
  if (IsInstalling() && ArchiveInfoRead) return;
  AnsiString archivePath;
  TDistributeType distribution = GetDistributeType();
  // Plain traditional distribution, or traditional-net for a non-net file, reads the build's
  // archive path. Otherwise the file's own downloaded archive is read, or else the container's. A
  // container whose archive is not local leaves the fields unchanged.
  if (distribution == dtTraditional || (distribution == dtTraditionalNet && !Net)) {
    archivePath = GetFullArchiveFile();
  } else if (NeedsOwnArchive() && IsArchiveLocal()) {
    archivePath = LocalArchive;
  } else if (Container() && Container()->Is<TFileContainer>()) {
    TFileContainer* container = Container()->As<TFileContainer>();
    if (!container->IsArchiveLocal()) return;  // not downloaded yet
    archivePath = container->LocalArchive;
  } else {
    throw IECustomInstallFile::CreateFmt(
        "%s cannot perform ReadInfoFromArchive because either no container is assigned or the container is not "
        "TFileContainer",
        {Name()});
  }
  if (rtl::Trim(archivePath).empty()) throw IECustomInstallFile::CreateFmt(BlankArchiveMessage(), {fileName_});
  // When the path is the install's main archive, the shared component is reused; otherwise a
  // private one is created and freed on return.
  bool shared = TheInstall && SharedCompressor && rtl::AnsiSameText(TheInstall->GetFullArchiveFile(), archivePath);
  vcl::Owned<archive::TVornCompress> own(shared ? nullptr : archive::TVornCompress::Create(nullptr));
  archive::TVornCompress* compressor = shared ? SharedCompressor : own.get();
  compressor->SetCompressedFile(archivePath);
  // An id missing from the archive leaves the fields as they were and ArchiveInfoRead unset, so a
  // later call looks again.
  int index = compressor->IndexOfID(UniqueID);
  if (index >= 0) {
    archive::TlzhFileStats stats;
    compressor->GetFileStats(index, stats);
    CompressedSize = stats.CompressedSize;
    FileDate = stats.Header.FileDate;
    FileSize = stats.FileSize;
    Version = stats.Header.FileVersion.substr(0, kVersionLength);
    ArchiveInfoRead = true;
  }
}

// --- the install side ---

namespace {

// Files the record lists in one transaction, ahead of their extraction: the most a
// killed run leaves named without having written them.
constexpr size_t kListedAhead = 100;

// Marked noreturn so callers can use it in place of a throw.
[[noreturn]] void RaiseNotRecorded(const AnsiString& path, const AnsiString& name) {
  throw IECustomInstallFile::CreateFmt("Could not record the file %s in the uninstall record. File component %s",
                                       {path, name});
}

}  // namespace

void TCustomInstallFile::Process() {
  TFileRelated::Process();
  // An entry that another file listed ahead for this one, and that this file's own install never
  // confirmed, is removed. The uninstall record then names no file this run did not write.
  if (listing_ && !listingConfirmed_) {
    RemoveUninstallFile(*listing_);
    listing_.reset();
  }
}

void TCustomInstallFile::Install() {
  // A cancel taken between two files stops the run before the next one.
  if (archive::NetDownloadAborted) throw support::EAIUserAbort();
  // The per-run fields are reset first, so nothing from an earlier call feeds into this decision.
  InUse = false;
  readOnlyAttributes_ = 0;
  replacementName_.clear();
  checkedDest_.clear();
  unrecorded_ = false;
  countRaised_ = false;
  activeXListedUnder_.clear();
  if (listing_ && listingConfirmed_) listing_.reset();  // an earlier step's
  try {
    NotifyContainer(icBeforeFileInstall);
    if (OnBeforeInstall) OnBeforeInstall(this);
  } catch (const rtl::EAbort&) {
    unrecorded_ = true;  // nothing written: nothing to record for removal
    NotifyContainer(icFileSkippedByEvent);
    return;
  }
  if (rtl::Trim(GetFullDestDir()).empty()) throw IECustomInstallFile::CreateFmt(BlankDestinationMessage(), {Name()});
  // Only results 0 and 2 from IsFileNewer lead to installing; any other value keeps the existing
  // file.
  int decision = support::TVersionResource::IsFileNewer(Version, GetFullDestPath(), OverwriteMode, FileDate);
  WillInstall = decision == 0 || decision == 2;
  if (WillInstall) {
    try {
      // This may mark the old copy in use and choose a numbered name for the new one.
      PrepareDestination();
    } catch (const rtl::EAbort&) {
      WillInstall = false;  // a replacing handler keeps the old file
    }
  }
  if (!WillInstall) {
    // The file that stays is the user's: recorded only when this run raised its
    // shared count or registered it, so that the uninstaller undoes just that.
    unrecorded_ = !UpdateDLLCounter && !activeX_;
    NotifyContainer(icFileSkippedByRule);
    AfterInstall();
    if (OnAfterInstall) OnAfterInstall(this);
    NotifyContainer(icFileInstalled);
    // The base Install runs for a kept file just as for a written one.
    TFileRelated::Install();
    return;
  }
  // If writing fails, the read-only flag that PrepareDestination removed goes back onto the old
  // copy.
  try {
    InstallNewCopy();
  } catch (...) {
    RestoreReadOnly();
    throw;
  }
}

void TCustomInstallFile::InstallNewCopy() {
  AnsiString memorised;
  // When ReadLocalFile yields a path, it becomes LocalArchive before the download checks, so an
  // archive already fetched is reused.
  if (ReadLocalFile(memorised)) LocalArchive = memorised;
  bool own = true;
  // A net-distributed file always gets a private component, after its own archive, or the
  // container's if not yet local, is downloaded. Otherwise the shared component is reused only
  // when this file's archive is the install's main archive.
  if (IsNetDistribution(Net)) {
    if (NeedsOwnArchive()) {
      DownloadArchive();
    } else if (Container() && Container()->Is<TFileContainer>()) {
      TFileContainer* container = Container()->As<TFileContainer>();
      if (!container->IsArchiveLocal()) container->DownloadArchive();
    }
  } else {
    own = !(TheInstall && SharedCompressor &&
            rtl::AnsiSameText(GetFullArchiveFile(), TheInstall->GetFullArchiveFile()));
  }
  vcl::Owned<archive::TVornCompress> ownCompressor(own ? archive::TVornCompress::Create(nullptr) : nullptr);
  DoInstall(own ? ownCompressor.get() : SharedCompressor);
}

void TCustomInstallFile::AfterReboot() {
  // AfterInstall skips registration for an in-use file; this registers it once the restart has
  // passed.
  if (activeX_) RegisterActiveX();
}

AnsiString TCustomInstallFile::GetFullArchiveFile() {
  // Only while installing a net-distributed file. In any other state, or when no downloaded
  // archive is local, the base path is returned.
  if (state_ == ifsInstall && IsNetDistribution(Net)) {
    // The download is checked before the extraction reads it, also one an earlier run kept.
    if (NeedsOwnArchive() && IsArchiveLocal()) {
      VerifyBeforeReading(Name() + ".1", LocalArchive);
      return LocalArchive;
    }
    if (Container() && Container()->Is<TFileContainer>()) {
      TFileContainer* container = Container()->As<TFileContainer>();
      if (container->IsArchiveLocal()) {
        // A blank LocalArchive falls back to the container's computed local path.
        AnsiString path = rtl::Trim(container->LocalArchive).empty() ? container->GetLocalArchivePath()
                                                                      : container->LocalArchive;
        VerifyBeforeReading(container->Name() + ".1", path);
        return path;
      }
    }
  }
  return TFileRelated::GetFullArchiveFile();
}

void TCustomInstallFile::DoInstall(archive::TVornCompress* compressor) {
  state_ = ifsInstall;
  auto finish = [this, compressor] {
    // The component may outlive this file: it keeps no handler of it.
    compressor->OnNewDisk = nullptr;
    compressor->OnStatus = nullptr;
    compressor->OnAborted = nullptr;
    // finish passes an abort on a private component to the shared one, so later files stop too. If
    // the done broadcast throws, the component is marked aborted and the state is still reset.
    if (compressor->Abort && SharedCompressor) SharedCompressor->Abort = true;
    try {
      Broadcast(this, evOperationDone, nullptr);
    } catch (...) {
      compressor->Abort = true;
      state_ = ifsNone;
      throw;
    }
    state_ = ifsNone;
  };
  try {
    AnsiString destDir = GetFullDestDir();
    // The destination's check, when it was made in this very folder, told of the folder.
    const bool checked = !checkedDest_.empty() && !InUse && !IsNetDistribution(Net) &&
                         vcl::ExtractFileDir(checkedDest_) == support::RemoveTrailingBackslash(destDir);
    // The check from PrepareDestination is reused only when it looked at a path in this same
    // folder, no numbered replacement is in play, and the file is not net-distributed. A folder
    // known to exist is not forced again.
    if (!(checked && checkedFolderExists_)) ForceDestDir(destDir);  // raises when it cannot
    AnsiString archivePath = GetFullArchiveFile();
    if (rtl::Trim(archivePath).empty()) throw IECustomInstallFile::CreateFmt(BlankArchiveMessage(), {fileName_});
    compressor->SetCompressedFile(archivePath);
    compressor->ExtractDirectory = destDir;
    // An in-use file is extracted under its numbered name, beside the old copy.
    compressor->DestFileName = InUse ? replacementName_ : destName_;
    // Hands the component the lookup already made, with its result.
    if (checked) compressor->TargetChecked(checkedDest_, checkedDestExists_);
    // The decision is taken: the component replaces what stands there without asking again.
    compressor->Overwrite = support::owAlways;
    compressor->OnAborted = [this](vcl::TObject* sender) { DoAborted(sender); };
    compressor->OnNewDisk = [this](archive::TVornCompress* sender, int disk, AnsiString& path) {
      NewDiskHandler(sender, disk, path);
    };
    compressor->OnStatus = [this](archive::TVornCompress* sender, const archive::TlzhFileStats& stats) {
      FileStatusHandler(sender, stats);
    };
    compressor->FilesToProcess()->Clear();
    compressor->FilesToProcess()->Add(GetSourcePath());
    // Listing comes before extraction, so a run killed mid-write still leaves the path in the
    // uninstall record.
    ListBeforeWriting();
    try {
      compressor->ExtractFiles();
      readOnlyAttributes_ = 0;  // the old copy is gone, or stays until the restart
      if (InUse) ScheduleReplacement();
    } catch (...) {
      Unlist();  // nothing new was left: what stands there is not the product's
      throw;
    }
    AfterInstall();
    if (OnAfterInstall) OnAfterInstall(this);
    NotifyContainer(icFileInstalled);
    TFileRelated::Install();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TCustomInstallFile::AfterInstall() {
  if (RegisterAsHelp) RegisterHelpFile();
  // countRaised_ prevents a second raise when ListBeforeWriting already raised the count in this
  // run.
  if (UpdateDLLCounter && !countRaised_) RaiseCountAndList();
  // An in-use file is reported unfinished instead of registered; AfterReboot registers it.
  if (InUse && TheInstall) {
    TheInstall->AddUnfinished(Name(), 0);
  } else if (activeX_) {
    try {
      RegisterActiveX();
    } catch (const std::exception&) {
      // A failed registration is collected in FailedActiveX only when that list exists and errors
      // are not to be raised; otherwise it propagates.
      if (RaiseActiveXErrors || !FailedActiveX) throw;
      FailedActiveX->Add(this);
    }
  }
}

void TCustomInstallFile::ListBeforeWriting() {
  // Files that do not pass these checks are not listed ahead; WriteUninstallInfo records them
  // later.
  if (!TheInstall || !Uninstall || !ListedByPath()) return;
  // A counted file raises its count together with its entry. An ActiveX file without a counter is
  // left for WriteUninstallInfo.
  if (UpdateDLLCounter)
    RaiseCountAndList();
  else if (!activeX_)
    ListWithFilesAhead(UninstallRecordKey());  // a server is listed once registered
}

void TCustomInstallFile::RaiseCountAndList() {
  // Count and entry go together: a kill leaves both or neither, so that the
  // uninstaller lowers the count once for each raise.
  const bool listed = TheInstall && Uninstall && !unrecorded_ && ListedByPath();
  const AnsiString recordKey = listed ? UninstallRecordKey() : AnsiString();
  std::vector<UninstallFilesEntry> entry;
  // Commit is reached only after both the count and the entry were written. Any throw before it
  // skips the commit.
  win::DbTransaction together;
  if (!IncrementSharedDLLCount())
    throw IECustomInstallFile::CreateFmt("Cannot update the DLL count for the following file :%s:", {fileName_});
  if (listed && activeX_) {
    WriteActiveXEntry(recordKey);
  } else if (listed) {
    entry.push_back({recordKey, GetFullDestPath()});
    if (!AddToUninstallFiles(entry)) RaiseNotRecorded(GetFullDestPath(), Name());
  }
  together.Commit();
  // The flags are set only after Commit, so a failed attempt can be retried by AfterInstall.
  countRaised_ = true;
  // The key is kept, so WriteUninstallInfo does not write the same ActiveX entry a second time.
  if (listed && activeX_) activeXListedUnder_ = recordKey;
  // A counted plain file's entry is confirmed at once, so Process keeps it.
  if (!entry.empty()) {
    listing_ = entry.front();
    listingConfirmed_ = true;
  }
}

void TCustomInstallFile::ListWithFilesAhead(const AnsiString& recordKey) {
  const AnsiString path = GetFullDestPath();
  // A file already listed ahead by an earlier file only confirms its listing, rewriting the path
  // if its destination changed.
  if (listing_ && listing_->recordKey == recordKey) {
    if (listing_->path != path) {  // renamed since it was listed
      listing_->path = path;
      RewriteUninstallFile(*listing_);
    }
    listingConfirmed_ = true;
    return;
  }
  // Otherwise it lists itself plus later container helpers, up to kListedAhead entries in one
  // call. For example, if this file is helper 3 of 10 and helpers 4 to 9 qualify, seven entries
  // are written.
  std::vector<TCustomInstallFile*> group{this};
  std::vector<UninstallFilesEntry> entries{{recordKey, path}};
  if (TInstallContainer* container = Container()) {
    const int count = container->HelperCount();
    int i = 0;
    while (i < count && container->Helpers(i) != this) ++i;
    // If this file is not among the helpers, i starts at count and only this file is listed.
    for (++i; i < count && group.size() < kListedAhead; ++i) {
      TInstallContainer* helper = container->Helpers(i);
      // Only TInstallFile helpers that pass ListableAhead join the group.
      if (!helper->Is<TInstallFile>() || !static_cast<TCustomInstallFile*>(helper)->ListableAhead()) continue;
      group.push_back(static_cast<TCustomInstallFile*>(helper));
      entries.push_back({recordKey, group.back()->GetFullDestPath()});
    }
  }
  if (!AddToUninstallFiles(entries)) RaiseNotRecorded(path, Name());
  // Only this file's listing is confirmed. The others are confirmed when their own install reaches
  // here, or are dropped by Process.
  for (size_t k = 0; k < group.size(); ++k) {
    group[k]->listing_ = entries[k];
    group[k]->listingConfirmed_ = k == 0;
  }
}

void TCustomInstallFile::Unlist() {
  // A count raised with its entry stays with it: the uninstaller lowers it again.
  if (!listing_ || !listingConfirmed_ || countRaised_) return;
  // A listing made ahead but never confirmed is left for Process to remove.
  RemoveUninstallFile(*listing_);
  listing_.reset();
}

bool TCustomInstallFile::ListableAhead() {
  // A helper joins only if it is still to be processed, selected, neither ActiveX nor counted, not
  // yet listed, and has a destination where no file stands now. A file already present may be the
  // user's and is not claimed ahead.
  return ProcessedByContainer && !Processed && IsSelected() && Uninstall && !activeX_ && !UpdateDLLCounter &&
         !listing_ && !rtl::Trim(GetFullDestDir()).empty() && !vcl::FileExists(GetFullDestPath());
}

void TCustomInstallFile::RegisterHelpFile() {
  // The value name is the destination name in upper case; its data is the destination folder.
  support::RegWriteString(support::hkLocalMachine, kHelpKey, rtl::AnsiUpperCase(destName_), GetFullDestDir());
}

bool TCustomInstallFile::IncrementSharedDLLCount() {
  vcl::Owned<support::TvornRegistry> registry = support::NewRegistry();
  if (!registry->OpenKey(kSharedDLLsKey, true))
    throw IECustomInstallFile::CreateFmt(
        "Could not open the key SharedDLLs key in the registry. File component %s. GetLastError return: %d",
        {Name(), static_cast<int>(win::GetLastError())});
  AnsiString path = GetFullDestPath();
  try {
    AnsiString shortPath = support::ShortPathOf(path);
    // If reading or writing under the short path throws, the count is read under the full path,
    // with a missing value counting as 0. For example, no value at all sets the full-path count to
    // 1.
    registry->WriteInteger(shortPath, registry->ReadInteger(shortPath) + 1);
  } catch (const rtl::Exception&) {
    // no count under the short path: the count lives under the full path
    int count = 0;
    try {
      count = registry->ReadInteger(path);
    } catch (const rtl::Exception&) {
    }
    registry->WriteInteger(path, count + 1);
  }
  registry->CloseKey();
  // Every failure throws, so the result is always true.
  return true;
}

void TCustomInstallFile::RegisterActiveX() {
  // An EXE server registers by running with /REGSERVER; any other file is loaded for its
  // DllRegisterServer export.
  if (UpperExt(fileName_) == ".EXE")
    RegisterEXEServer();
  else
    RegisterDLLServer();
}

namespace {

// The checks before a registration: a destination, and the file standing there.
void CheckServerFile(TCustomInstallFile* file, const AnsiString& path) {
  // The destination counts as blank only when both folder and name are blank.
  if (rtl::Trim(file->GetFullDestDir()).empty() && rtl::Trim(file->DestName()).empty())
    throw IECustomInstallFile::CreateFmt(BlankDestinationMessage(), {file->Name()});
  if (!vcl::FileExists(path))
    throw IECustomInstallFile::CreateFmt(
        "Could not register the ActiveX component of the file component %s because the file is missing at its "
        "destination",
        {file->Name()});
}

}  // namespace

void TCustomInstallFile::RegisterDLLServer() {
  AnsiString path = GetFullDestPath();
  CheckServerFile(this, path);
  // OLE stays initialised for the server's registration code. The guards unwind in reverse order:
  // unload the library, restore the folder, then uninitialise.
  win::OleInitialize(nullptr);
  vcl::ScopeGuard uninitialize([] { win::OleUninitialize(); });
  // The destination folder is current while the library loads and registers.
  CurrentDirScope current(GetFullDestDir());
  win::HMODULE library = win::LoadLibrary(path.c_str());
  if (!library)
    throw IECustomInstallFile::CreateFmt(
        "Could not register the ActiveX component, %s, because the LoadLibrary(%s) procedure returned a value of "
        "0. The file component is %s. The following value is the value of the GetLastError function: %d",
        {path, path, Name(), static_cast<int>(win::GetLastError())});
  vcl::ScopeGuard unload([library] { win::FreeLibrary(library); });
  using DllRegisterServerProc = win::HRESULT (*)();
  auto registerServer = reinterpret_cast<DllRegisterServerProc>(win::GetProcAddress(library, "DllRegisterServer"));
  if (!registerServer)
    throw IECustomInstallFile::CreateFmt(
        "Could not register the ActiveX component, %s, because the DllRegisterServer function could not be "
        "found. The file component is %s. The following value is the value of the GetLastError function: %d",
        {path, Name(), static_cast<int>(win::GetLastError())});
  win::HRESULT result = registerServer();
  // Any HRESULT other than 0 counts as failure, including positive success codes.
  if (result != 0)
    throw IECustomInstallFile::CreateFmt(
        "Could not register the ActiveX component, %s, because the DllRegisterServer function returned a value "
        "of %d. The file component is %s",
        {path, static_cast<int>(result), Name()});
}

void TCustomInstallFile::RegisterEXEServer() {
  AnsiString path = GetFullDestPath();
  CheckServerFile(this, path);
  // The destination folder is current while the server starts. A result of 32 or more only says
  // the program started; the server's own registration result is not seen here.
  CurrentDirScope current(GetFullDestDir());
  // Quoted, so that a path with blanks names the server and not a program before them.
  if (win::WinExec(("\"" + path + "\" /REGSERVER").c_str(), win::SW_HIDE) < 32)
    throw IECustomInstallFile::CreateFmt(
        "Could not register the ActiveX component, %s, because the WinExec(%s,SW_HIDE) function returned a value "
        "< 32. The file component is %s. The following value is the value of the GetLastError function: %d",
        {path, path, Name(), static_cast<int>(win::GetLastError())});
}

void TCustomInstallFile::WriteActiveXEntry(const AnsiString& recordKey) {
  AnsiString sub = support::AddTrailingBackslash(recordKey) + "ActiveX";
  // Appends under the record's ActiveX subkey: Entries is the count, and FileN holds the path and
  // the kind. For example, with Entries at "2", the call writes File3 and then sets Entries to
  // "3".
  int n = rtl::StrToInt(support::RegReadString(support::hkLocalMachine, sub, "Entries", "0")) + 1;
  // Kind "1" marks an EXE server, "0" any other file.
  AnsiString kind = UpperExt(fileName_) == ".EXE" ? "1" : "0";
  support::RegWriteString(support::hkLocalMachine, sub, "File" + rtl::IntToStr(n), GetFullDestPath() + ";" + kind);
  // The count is written after the entry, so an interruption between the two leaves an extra FileN
  // that the next call overwrites.
  support::RegWriteString(support::hkLocalMachine, sub, "Entries", rtl::IntToStr(n));
}

void TCustomInstallFile::WriteUninstallInfo(const AnsiString& recordKey) {
  // unrecorded_ marks a file its handler skipped, or a kept file this run neither counted nor
  // registered.
  if (unrecorded_) return;
  // An entry this step wrote before the file: only a new name is written again.
  if (activeXListedUnder_ == recordKey) {
    activeXListedUnder_.clear();
    return;
  }
  // A listing made before writing is finished here: its path is rewritten if it changed, then
  // forgotten.
  if (listing_ && listingConfirmed_ && listing_->recordKey == recordKey) {
    if (listing_->path != GetFullDestPath()) {
      listing_->path = GetFullDestPath();
      RewriteUninstallFile(*listing_);
    }
    listing_.reset();
    return;
  }
  // Otherwise the entry is written now, after the file exists.
  if (activeX_)
    WriteActiveXEntry(recordKey);
  else if (!AddToUninstallFiles(recordKey, GetFullDestPath()))
    RaiseNotRecorded(GetFullDestPath(), Name());
}

void TCustomInstallFile::AnnounceReplacing() {
  // A handler that calls Abort ends the announcement before WillInstall is set; Install then
  // leaves the old file.
  if (OnReplacing) OnReplacing(this);
  Broadcast(this, evReplacing, this);
  NotifyContainer(icReplacing);
  WillInstall = true;
}

AnsiString TCustomInstallFile::FirstFreeName(const std::function<AnsiString(int)>& numbered) {
  AnsiString dir = support::AddTrailingBackslash(GetFullDestDir());
  // Tries n = 1, 2, and so on with no upper bound, until no file or folder in the destination has
  // that name.
  for (int n = 1;; ++n) {
    AnsiString name = numbered(n);
    if (!vcl::FileExists(dir + name) && !vcl::DirectoryExists(dir + name)) return name;
  }
}

namespace {

// Whether nobody holds the file and it may be written: the new copy's rename over it
// would succeed now.
bool Replaceable(const AnsiString& path) {
  // Opens for writing with no sharing. Any failure, whether in use, read-only, missing or denied,
  // counts as not replaceable.
  win::HANDLE probe = win::CreateFile(path.c_str(), win::GENERIC_WRITE, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
  if (probe == win::INVALID_HANDLE_VALUE) return false;
  win::CloseHandle(probe);
  return true;
}

}  // namespace

void TCustomInstallFile::PrepareDestination() {
  AnnounceReplacing();
  AnsiString oldPath = GetFullDestPath();
  // As FileExists asks, with what the lookup tells of the folder beside.
  bool folderExists = false;
  // When the path's last separator is its final character, the path names no file and counts as
  // absent.
  const bool exists = vcl::LastDelimiter("\\/", oldPath) != static_cast<int>(oldPath.size()) &&
                      archive::Exists(oldPath, folderExists);
  // The lookup is stored for DoInstall, which reuses it instead of asking again.
  checkedDest_ = oldPath;
  checkedDestExists_ = exists;
  checkedFolderExists_ = folderExists;
  if (!exists) return;
  // The old copy stays until the new one is whole: the extraction renames the new
  // copy over it. A read-only copy that nobody uses (copied from a CD, say) loses the
  // flag now, so that the rename can replace it; the flag comes back if the step fails.
  if (Replaceable(oldPath)) return;
  // If clearing read-only makes the copy replaceable, the old attributes are kept for
  // RestoreReadOnly. Otherwise they are put back and the copy is treated as in use.
  win::DWORD attributes = win::GetFileAttributes(oldPath.c_str());
  if (attributes != win::INVALID_FILE_ATTRIBUTES && (attributes & win::FILE_ATTRIBUTE_READONLY) &&
      win::SetFileAttributes(oldPath.c_str(), attributes & ~win::FILE_ATTRIBUTE_READONLY)) {
    if (Replaceable(oldPath)) {
      readOnlyAttributes_ = attributes;
      return;
    }
    win::SetFileAttributes(oldPath.c_str(), attributes);
  }
  // The old copy is in use: the new one goes beside it under a numbered name and
  // takes its place at the next restart, scheduled once it exists.
  InUse = true;
  // For example, for app.exe with app.1 taken, the new copy is written as app.2.
  replacementName_ = FirstFreeName([this](int n) { return vcl::ChangeFileExt(destName_, "." + rtl::IntToStr(n)); });
}

void TCustomInstallFile::RestoreReadOnly() {
  // A value of 0 means no flag was removed, so there is nothing to restore.
  if (!readOnlyAttributes_) return;
  AnsiString oldPath = GetFullDestPath();
  // Only an old copy that is still there: a new one keeps normal attributes.
  if (win::GetFileAttributes(oldPath.c_str()) != win::INVALID_FILE_ATTRIBUTES)
    win::SetFileAttributes(oldPath.c_str(), readOnlyAttributes_);
  readOnlyAttributes_ = 0;
}

void TCustomInstallFile::ScheduleReplacement() {
  // The new copy lies under replacementName_ beside the old one.
  AnsiString oldPath = GetFullDestPath();
  AnsiString newPath = JoinPath(GetFullDestDir(), replacementName_);
  try {
    // Short names of both files: the 95 family reads WININIT.INI in 8.3 names, and a
    // batch line is read by a command interpreter of the same age.
    AnsiString shortOld = support::ShortPathOf(oldPath);
    AnsiString shortNew = support::ShortPathOf(newPath);
    // Kind 1 writes the rename into WININIT.INI's Rename section, with the old short name as key
    // and the new one as value. Any other kind asks MoveFileEx to move at the restart, falling
    // back to a batch file.
    if (support::GetWindowsKind() == 1) {
      AnsiString wininit = support::AddTrailingBackslash(support::GetWindowsDir()) + "WININIT.INI";
      if (!win::WritePrivateProfileString("Rename", shortOld.c_str(), shortNew.c_str(), wininit.c_str()))
        throw IECustomInstallFile::CreateFmt(
            "%s cannot write the replacement of %s by %s at the next restart into %s. The following value is the "
            "value of the GetLastError function: %d",
            {Name(), shortOld, shortNew, wininit, static_cast<int>(win::GetLastError())});
    } else if (!win::MoveFileEx(newPath.c_str(), oldPath.c_str(),
                                win::MOVEFILE_DELAY_UNTIL_REBOOT | win::MOVEFILE_REPLACE_EXISTING)) {
      if (!TheInstall) return;  // nobody to run a batch after the restart
      WriteMoveBatch(shortNew, shortOld);
    }
  } catch (...) {
    vcl::DeleteFile(newPath);  // the old copy stays where it is, alone
    throw;
  }
  // A restart is requested only after the replacement is scheduled.
  if (TheInstall) TheInstall->Reboot = true;
}

void TCustomInstallFile::WriteMoveBatch(const AnsiString& shortNew, const AnsiString& shortOld) {
  // The batch's own file keeps its name reserved until it has run. One move, which
  // replaces the old file only once the new one takes its place: a failed line
  // leaves both. Its last line erases the batch itself, so nothing else needs to
  // know when it ran.
  AnsiString batch = support::NewTempFileWithExt(".bat");
  try {
    vcl::WriteWholeFile(batch, "move \"" + shortNew + "\" \"" + shortOld + "\"\r\nerase \"" +
                                   support::ShortPathOf(batch) + "\"\r\n");
    // Any failure deletes the batch. Success hands it to the install as unfinished.
    if (!support::AddRunOnce("TamberlyBatFile", batch, true))
      throw IECustomInstallFile::CreateFmt(
          "%s cannot register a routine in the register to move the files after the computer is reboot", {Name()});
  } catch (...) {
    vcl::DeleteFile(batch);
    throw;
  }
  // TheInstall is present here: ScheduleReplacement returns before calling when it is missing.
  TheInstall->AddUnfinished(batch, 1);
}

void TCustomInstallFile::NewDiskHandler(archive::TVornCompress* sender, int diskNumber, AnsiString& path) {
  // Tag is the handlers' signal: a handler that sets it to nonzero has dealt with the disk, and no
  // prompt follows. The guard resets it on every exit.
  SetTag(0);
  vcl::Owned<TDiskParameter> param(TDiskParameter::Create());
  vcl::Owned<vcl::TList> list(vcl::TList::Create());
  vcl::ScopeGuard resetTag([this] { SetTag(0); });
  param->NewDisk = diskNumber;
  param->Path = support::RemoveTrailingBackslash(vcl::ExtractFilePath(GetFullArchiveFile()));
  list->Add(this);
  list->Add(param.get());
  // Listeners reached through the parameter may change its Path; the result, without trailing
  // backslash, goes back to the component.
  if (OnNewDisk) OnNewDisk(this, diskNumber, param->Path);
  Broadcast(this, evNewDisk, list.get());
  if (Container()) Container()->DoInformationEventControl(this, icNewDisk, list.get());
  if (!OnNewDisk && Tag() == 0) {
    AnsiString prompt = translator::TranslateFormat("Please insert disk #%d", {diskNumber});
    // The prompt names the drive of the archive path; declining sets Abort on the component.
    if (!vcl::AskForDisk(prompt, vcl::ExtractFileDrive(param->Path), vcl::mtInformation)) sender->Abort = true;
  }
  path = support::RemoveTrailingBackslash(param->Path);
  try {
    // The new folder becomes the main archive specifier's DiskDir, so later archive paths resolve
    // on the new disk.
    StandardSpecifier<TpsMainArchiveFile>()->DiskDir = path;
  } catch (const IEPathSpecifier&) {
    // no main archive specifier: later paths keep their directory
  }
}

}  // namespace engine
