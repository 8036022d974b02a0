/*
 * Implements a container that holds install files and nested containers, and drives the compress,
 * install and copy walks over them. Each walk sets state_, which is the only thing that lets child
 * events through DoInformationEventControl. That method turns each event into handler calls and
 * broadcasts, keeps a running byte total for the overall percentage, and passes the event on to
 * the parent container. File helpers are indexed by their upper-cased source path, which makes
 * case-insensitive lookup possible. During Compress each helper's archive settings are changed for
 * the walk and then restored.
 */
#include "engine/cmp_TFileContainer.h"

#include <iterator>

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/cmp_TpsFileContainer.h"
#include "engine/routines_InstallState.h"
#include "rtl/numbers.h"
#include "rtl/strings.h"
#include "support/routines_Strings.h"
#include "vcl/forms.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TFileContainer);

// Publishes the directory's properties by name. Each has a getter, and a setter where one is
// given. AddToArchive, Include and InstallTypes have defaults.
VCL_CLASS_IMPLEMENT(TInstallDirectory,
                    vcl::Property<&TFileRelated::AddToArchive>("AddToArchive").Default(archive::lzcOverwrite),
                    vcl::Property<&TFileRelated::ArchiveFile, &TFileRelated::SetArchiveFile>("ArchiveFile"),
                    vcl::Property<&TFileRelated::ArchiveFileType, &TFileRelated::SetArchiveFileType>(
                        "ArchiveFileType"),
                    vcl::Property<&TInstallObject::Container, &TInstallObject::SetContainer>("Container"),
                    vcl::Property<&TFileContainer::Description>("Description"),
                    vcl::Property<&TInstallContainer::DestDir, &TInstallContainer::SetDestDir>("DestDir"),
                    vcl::Property<&TInstallContainer::DestDirType, &TInstallContainer::SetDestDirType>(
                        "DestDirType"),
                    vcl::Property<&TInstallContainer::Include>("Include").Default(true),
                    vcl::Property<&TInstallContainer::InstallTypes, &TInstallContainer::SetInstallTypes>(
                        "InstallTypes")
                        .Default(kAllInstallTypes),
                    vcl::Property<&TFileRelated::NetLocation, &TFileRelated::SetNetLocation>("NetLocation"),
                    vcl::Property<&TFileContainer::OnAfterInstallObjects>("OnAfterInstallObjects"),
                    vcl::Property<&TInstallContainer::OnAfterProcess>("OnAfterProcess"),
                    vcl::Property<&TFileContainer::OnBeforeInstallObjects>("OnBeforeInstallObjects"),
                    vcl::Property<&TInstallContainer::OnBeforeProcess>("OnBeforeProcess"),
                    vcl::Property<&TFileRelated::OnDataReceived>("OnDataReceived"),
                    vcl::Property<&TFileContainer::OnNewDisk>("OnNewDisk"),
                    vcl::Property<&TFileContainer::OnReplacing>("OnReplacing"),
                    vcl::Property<&TFileContainer::OnStatus>("OnStatus"));

// The base is built first. A companion path specifier is then made with the same owner and
// registered with FreeNotification, so Notification learns when it is freed.
void TFileContainer::Construct(vcl::TComponent* owner) {
  TFileRelated::Construct(owner);
  FiresAfterInstallObjects = true;
  Companion = nullptr;
  // Without an owner there is nobody to name the companion among: none is made.
  if (!owner || !HasOwnPathSpecifier()) return;
  Companion = TpsFileContainer::Create(owner, this);
  Companion->FreeNotification(this);
  // NamingByContainer is true only while SetName below runs.
  Companion->NamingByContainer = true;
  AnsiString name = "psFileContainer";
  // Tries the plain name first, then appends numbers from 1. If the owner already has
  // psFileContainer and psFileContainer1, the companion becomes psFileContainer2.
  for (int i = 1; owner->FindComponent(name); ++i) name = "psFileContainer" + std::to_string(i);
  Companion->SetName(name);
  Companion->NamingByContainer = false;
}

void TFileContainer::Destroy() {
  FreeFiles();
  // A companion that is already being destroyed is left to its own teardown. Notification then
  // clears the pointer.
  if (Companion && !Companion->ComponentState().Contains(vcl::csDestroying)) vcl::FreeAndNil(Companion);
  TFileRelated::Destroy();
}

void TFileContainer::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TFileRelated::Notification(component, operation);
  // Clearing the pointer keeps Destroy from freeing a companion that is already gone.
  if (operation == vcl::opRemove && component == Companion) Companion = nullptr;
}

// Counts only TCustomInstallFile helpers. InstallFiles indexes among these helpers, not among all
// helpers.
int TFileContainer::InstallFileCount() const { return CompCount(TCustomInstallFile::StaticClass()); }

TCustomInstallFile* TFileContainer::InstallFiles(int index) const {
  return static_cast<TCustomInstallFile*>(Comp(index, TCustomInstallFile::StaticClass()));
}

// Keeps filesByPath_ in step with the helper list. The key is the upper-cased source path, and
// equal keys may repeat.
void TFileContainer::AddHelper(TInstallContainer* helper) {
  TFileRelated::AddHelper(helper);
  if (helper->Is<TCustomInstallFile>()) {
    auto* file = helper->As<TCustomInstallFile>();
    filesByPath_.emplace(rtl::AnsiUpperCase(file->GetSourcePath()), file);
  }
}

void TFileContainer::RemoveHelper(vcl::TObject* helper) {
  TFileRelated::RemoveHelper(helper);
  // The helper may be null here, which is why it is checked before the class test.
  if (helper && helper->Is<TCustomInstallFile>()) {
    auto* file = helper->As<TCustomInstallFile>();
    Unindex(file, file->GetSourcePath());
  }
}

// Erases only the entry that maps this path to this file. It returns false when the file is not
// indexed under that path, and other files with the same path stay indexed.
bool TFileContainer::Unindex(TCustomInstallFile* file, const AnsiString& path) {
  auto [first, last] = filesByPath_.equal_range(rtl::AnsiUpperCase(path));
  for (auto it = first; it != last; ++it)
    if (it->second == file) {
      filesByPath_.erase(it);
      return true;
    }
  return false;
}

void TFileContainer::SourcePathChanged(TCustomInstallFile* file, const AnsiString& oldPath) {
  // Re-indexes only a file that was found under its old path, so a file that was never in this
  // index is not added.
  if (Unindex(file, oldPath)) filesByPath_.emplace(rtl::AnsiUpperCase(file->GetSourcePath()), file);
}

// One match is returned directly. With several, the helpers are walked in order and compared with
// AnsiSameText, so the result is the first in helper order, whatever order the index keeps.
TCustomInstallFile* TFileContainer::FindFileByPath(const AnsiString& path) const {
  const AnsiString key = rtl::AnsiUpperCase(path);
  auto [first, last] = filesByPath_.equal_range(key);
  if (first == last) return nullptr;
  if (std::next(first) == last) return first->second;
  // Several alike (a definition is read without the check): the first in helper order.
  TCustomInstallFile* found = nullptr;
  ForEachHelperOf<TCustomInstallFile>([&](TCustomInstallFile* file) {
    if (!found && rtl::AnsiSameText(file->GetSourcePath(), path)) found = file;
  });
  return found;
}

bool TFileContainer::HasNetFiles() const {
  bool net = false;
  // Looks only at direct file helpers. Files inside nested containers are not counted.
  ForEachHelperOf<TCustomInstallFile>([&](TCustomInstallFile* file) { net = net || file->Net; });
  return net;
}

// The handler may rewrite the path. Path is written back whether or not a handler exists, and the
// file is tagged 1 only when a handler ran.
void TFileContainer::DoNewDisk(TCustomInstallFile* file, TDiskParameter* param) {
  AnsiString path = param->Path;
  if (OnNewDisk) {
    OnNewDisk(file, param->NewDisk, path);
    file->SetTag(1);
  }
  param->Path = path;
}

void TFileContainer::DoReplacing(TCustomInstallFile* file) {
  if (OnReplacing) OnReplacing(file);
  Broadcast(this, evReplacing, file);
}

void TFileContainer::DoStatus(TCustomInstallFile* file, TFileStatusParameter* param) {
  if (OnStatus) OnStatus(file, param->FilePercentDone, param->TotalPercentDone);
  Broadcast(this, evFileStatus, param);
}

void TFileContainer::StatusStep(TCustomInstallFile* file, TFileStatusParameter* param) {
  // Adds the bytes of the current file to those of files already finished. With BytesDone 300,
  // BytesOfFile 50 and TotalBytes 1000, TotalBytesDone is 350 and the percentage is 35. When
  // TotalBytes is 0 the percentage is 0 and no division happens.
  param->TotalBytesDone = BytesDone + param->BytesOfFile;
  param->TotalPercentDone =
      TotalBytes == 0 ? 0 : static_cast<int>(rtl::Round(static_cast<double>(param->TotalBytesDone) / TotalBytes * 100));
  DoStatus(file, param);
}

// po must be a TList with at least two items. The first is a file. The second is a TDiskParameter
// for icNewDisk, or a TFileStatusParameter for the progress codes.
void TFileContainer::ProgressCode(int code, vcl::TObject* po) {
  if (!po->Is<vcl::TList>()) throw IEFileContainer::Create("DoInformationEventControl--PO is not a TList object");
  vcl::TList* list = po->As<vcl::TList>();
  if (list->Count() < 2)
    throw IEFileContainer::Create("DoInformationEventControl--Not engouh parameters for status event");
  auto* first = static_cast<vcl::TObject*>(list->Get(0));
  auto* second = static_cast<vcl::TObject*>(list->Get(1));
  if (code == icNewDisk) {
    if (!first || !first->Is<TCustomInstallFile>())
      throw IEFileContainer::CreateFmt("DoInformationEventControl says bad %d parameter", {1});
    if (!second || !second->Is<TDiskParameter>())
      throw IEFileContainer::CreateFmt("DoInformationEventControl says bad %d parameter", {2});
    DoNewDisk(first->As<TCustomInstallFile>(), second->As<TDiskParameter>());
    // A new disk is broadcast with the whole list and adds nothing to BytesDone.
    Broadcast(this, evNewDisk, list);
    return;
  }
  if (!first || !first->Is<TCustomInstallFile>())
    throw IEFileContainer::Create("DoInformationEventControl says bad first parameter");
  if (!second || !second->Is<TFileStatusParameter>())
    throw IEFileContainer::Create("DoInformationEventControl says bad second parameter");
  auto* param = second->As<TFileStatusParameter>();
  StatusStep(first->As<TCustomInstallFile>(), param);
  // The file's size is added only after StatusStep, so the step that finishes a file reports from
  // the old BytesDone plus that file's own bytes.
  if (param->FileStats.FileFinished) BytesDone += param->FileStats.FileSize;
}

void TFileContainer::DoInformationEventControl(TInstallContainer*, int code, vcl::TObject* po) {
  // Events are dropped unless a Compress, Install or Copy walk has set state_.
  if (state_ == fcsNone) return;
  // The two ranges cover every code numerically between their ends, so they rely on how the ic
  // constants are ordered.
  bool needsPO = code == icReplacing || (code >= icInstallProgress && code <= icNewDisk) ||
                 (code >= icDownloadProgress && code <= icFileSkippedByRule);
  if (needsPO && !po) throw IEFileContainer::CreateFmt("%s got a nil PO parameter", {Name()});
  switch (code) {
    case icReplacing:
      if (!po->Is<TCustomInstallFile>())
        throw IEFileContainer::Create("DoInformationEventControl parameter is not TInstallFile");
      DoReplacing(po->As<TCustomInstallFile>());
      break;
    case icInstallProgress:
    case icCompressProgress:
    case icCopyProgress:
    case icNewDisk:
      ProgressCode(code, po);
      break;
    case icDownloadProgress: {
      if (!po->Is<TDownloadStatusParameter>())
        throw IEFileContainer::CreateFmt("The PO object passed to %s is not a TDownloadStatusParameter object",
                                         {Name()});
      auto* status = po->As<TDownloadStatusParameter>();
      if (OnDataReceived)
        OnDataReceived(this, status->FileName, status->Bytes, status->TotalBytes, status->FileSize, nullptr);
      Broadcast(this, evDownloadStatus, status);
      break;
    }
    case icFileSkippedByEvent:
    // A skipped file is reported as fully done with its whole size. This way the total percentage
    // still reaches the end of the run. Owned frees the temporary parameter when the case ends.
    case icFileSkippedByRule: {
      if (!po->Is<TCustomInstallFile>())
        throw IEFileContainer::Create("DoInformationEventControl says bad first parameter");
      auto* file = po->As<TCustomInstallFile>();
      vcl::Owned<TFileStatusParameter> param(TFileStatusParameter::Create());
      param->BytesOfFile = file->FileSize;
      param->FilePercentDone = 100;
      param->FileName = file->FileName();
      StatusStep(file, param.get());
      BytesDone += file->FileSize;
      break;
    }
    default:
      break;
  }
  // Every code, including unknown ones, is passed up with this container as the source and the
  // original po.
  if (Container()) Container()->DoInformationEventControl(this, code, po);
}

// Sums FileSize of the direct files that are selected, or of all of them when all is set. When
// recursive, it adds GetTreeSize for the selected subcontainers, so an unselected subcontainer
// drops its whole subtree.
int TFileContainer::GetSize(bool all, bool recursive) {
  int size = 0;
  ForEachHelperOf<TCustomInstallFile>([&](TCustomInstallFile* file) {
    if (all || file->IsSelected()) size += file->FileSize;
  });
  if (!recursive) return size;
  ForEachHelperOf<TFileContainer>([&](TFileContainer* container) {
    if (all || container->IsSelected()) size += container->GetTreeSize(all);
  });
  return size;
}

// Always recurses. Unlike GetSize, there is no flag to stop at the direct files.
int TFileContainer::GetCompressedSize(bool all) {
  int size = 0;
  ForEachHelperOf<TCustomInstallFile>([&](TCustomInstallFile* file) {
    if (all || file->IsSelected()) size += file->CompressedSize;
  });
  ForEachHelperOf<TFileContainer>([&](TFileContainer* container) {
    if (all || container->IsSelected()) size += container->GetCompressedSize(all);
  });
  return size;
}

void TFileContainer::SetState(uint8_t value) {
  // The guard resets state_ when the switch ends, including when the walk throws.
  vcl::ScopeGuard done([this] { state_ = fcsNone; });
  switch (value) {
    case fcsCompress: Compress(0); break;
    case fcsInstall: Process(); break;
    case fcsCopy: Copy(); break;
    default: break;
  }
}

void TFileContainer::FreeFiles() {
  // Only file helpers are freed. Nested containers stay.
  FreeHelpersOfClass(TCustomInstallFile::StaticClass());
}

void TFileContainer::NotifyContainer(int code) {
  if (Container()) Container()->DoInformationEventControl(this, code, this);
}

void TFileContainer::DeleteArchive(const AnsiString& path) {
  if (vcl::FileExists(path) && !vcl::DeleteFile(path))
    throw IEFileContainer::CreateFmt("%s cannot delete the archive file %s", {Name(), path});
}

// Decides where a helper's data goes during Compress. route clears the archive file type, so the
// plain path and command apply. When both force flags are set, forcing net files local takes
// precedence; Compress rejects that pair anyway. If no branch applies, the helper keeps its own
// settings.
void TFileContainer::ChooseArchive(TFileRelated* helper, TCompressOptions options, const AnsiString& archiveDir) {
  auto route = [helper](archive::TlzhCommand command, const AnsiString& path) {
    helper->SetArchiveFileType(nullptr);
    helper->SetArchiveFile(path);
    helper->AddToArchive = command;
  };
  TCustomInstallFile* file = helper->Is<TCustomInstallFile>() ? helper->As<TCustomInstallFile>() : nullptr;
  bool netFile = file && !(options & coForceNetFilesLocal) && (file->Net || (options & coForceFilesNet));
  if (netFile) {
    // With archiveDir C:\out, NetSubPath net and Name File1, the path is C:\out\net\File1.1. A
    // file with its own net location overwrites this archive. One that needs its own archive adds
    // to it. Any other net file adds to the container's LocalArchive.
    AnsiString own = archiveDir + "\\" + file->GetNetSubPath() + "\\" + file->Name() + ".1";
    if (file->NetLocation())
      route(archive::lzcOverwrite, own);
    else if (file->NeedsOwnArchive())
      route(archive::lzcOnlyAdd, own);
    else
      route(archive::lzcOnlyAdd, LocalArchive);
    return;
  }
  TCustomPathSpecifier* type = helper->ArchiveFileType();
  if (type && type->Is<TpsContainerArchiveFile>()) {
    helper->AddToArchive = archive::lzcOnlyAdd;
  } else if (type && type->Is<TpsInstallSource>()) {
    // Without an install, the compress directory is used in place of the install archive's folder.
    AnsiString dir = TheInstall ? support::RemoveTrailingBackslash(vcl::ExtractFilePath(TheInstall->GetFullArchiveFile()))
                                : archiveDir;
    route(archive::lzcOverwrite, dir + helper->ArchiveFile());
  } else if (options & coRelocateArchives) {
    AnsiString full = helper->GetFullArchiveFile();
    size_t colon = full.find(':');
    // Drops everything up to the first colon. A full path of D:\data\a.lzh becomes archiveDir
    // followed by \data\a.lzh, and a path without a colon is appended whole.
    route(archive::lzcOverwrite, archiveDir + (colon == AnsiString::npos ? full : full.substr(colon + 1)));
  }
}

void TFileContainer::Compress(TCompressOptions options) {
  // Rejected before state_ is set, so a bad call sends no events and no broadcast.
  if ((options & coForceNetFilesLocal) && (options & coForceFilesNet))
    throw IEFileContainer::Create("Cannot pass both coForceNetFilesLocal and coForceFilesNet to Compress");
  state_ = fcsCompress;
  // finish runs on both the normal and the exception path. It always ends the walk with a reset
  // state and an evOperationDone broadcast.
  auto finish = [this] {
    state_ = fcsNone;
    Broadcast(this, evOperationDone, nullptr);
  };
  try {
    if (OnBeforeProcess) OnBeforeProcess(this);
    // With Include false, only OnBeforeProcess fires.
    if (Include) {
      NotifyContainer(icContainerStart);
      ReadInfoFromFiles();
      // With coIncludeExcluded, the total also counts unselected items, matching the helpers
      // forced on below.
      TotalBytes = GetTreeSize((options & coIncludeExcluded) != 0);
      BytesDone = 0;
      AnsiString archiveDir = support::RemoveTrailingBackslash(vcl::ExtractFilePath(GetFullArchiveFile()));
      try {
        LocalArchive = archiveDir + "\\" + GetNetSubPath() + "\\" + Name() + ".1";
      } catch (const IEFileRel_NoNetLocation&) {
        // The missing net location is tolerated only when net files are forced local. LocalArchive
        // then keeps the value it had before.
        if (!(options & coForceNetFilesLocal)) throw;
      }
      if (AddToArchive == archive::lzcOverwrite) DeleteArchive(vcl::ChangeFileExt(GetFullArchiveFile(), ".1"));
      if (HasNetFiles() || ((options & coForceFilesNet) && InstallFileCount() > 0)) DeleteArchive(LocalArchive);
      // HelperCount is read again on each pass.
      for (int i = 0; i < HelperCount(); ++i) {
        if (!Helpers(i)->Is<TFileRelated>()) continue;
        TFileRelated* helper = Helpers(i)->As<TFileRelated>();
        archive::TlzhCommand addToArchive = helper->AddToArchive;
        AnsiString archiveFile = helper->ArchiveFile();
        TCustomPathSpecifier* archiveFileType = helper->ArchiveFileType();
        bool include = helper->Include;
        // The four saved settings are put back whether the helper succeeds or throws. Compress
        // therefore never leaves a helper's own archive choice or Include changed.
        auto restore = [&] {
          helper->AddToArchive = addToArchive;
          helper->SetArchiveFileType(archiveFileType);
          helper->SetArchiveFile(archiveFile);
          helper->Include = include;
        };
        try {
          if (!include && (options & coIncludeExcluded)) helper->Include = true;
          ChooseArchive(helper, options, archiveDir);
          if (helper->Is<TFileContainer>())
            helper->As<TFileContainer>()->Compress(options);
          else if (helper->Is<TCustomInstallFile>())
            helper->As<TCustomInstallFile>()->Compress();
        } catch (...) {
          restore();
          throw;
        }
        restore();
      }
      if (OnAfterProcess) OnAfterProcess(this);
      NotifyContainer(icContainerEnd);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TFileContainer::Install() {
  state_ = fcsInstall;
  vcl::ScreenCursorScope hourglass(vcl::crHourGlass);
  // finish restores the cursor and reports the end. state_ is reset even if the broadcast or the
  // handler throws. OnAfterInstallObjects runs only while FiresAfterInstallObjects is set, which
  // Construct sets true.
  auto finish = [this, &hourglass] {
    hourglass.Restore();
    try {
      // Abort is read before the broadcast and the handler run, so the flag passed on is the one
      // the walk ended with.
      bool wasAborted = SharedCompressor && SharedCompressor->Abort;
      Broadcast(this, evOperationDone, nullptr);
      if (FiresAfterInstallObjects && OnAfterInstallObjects) OnAfterInstallObjects(this, wasAborted);
    } catch (...) {
      state_ = fcsNone;
      throw;
    }
    state_ = fcsNone;
  };
  try {
    AnsiString path;
    // LocalArchive changes only when a local file was recorded.
    if (ReadLocalFile(path)) LocalArchive = path;
    ReadArchiveInfo();
    Broadcast(this, evContainerInstall, nullptr);
    NotifyContainer(icContainerStart);
    TotalBytes = GetTreeSize(false);
    BytesDone = 0;
    if (OnBeforeInstallObjects) OnBeforeInstallObjects(this);
    TFileRelated::Install();
    NotifyContainer(icContainerEnd);
  } catch (...) {
    // If finish throws here, its exception is swallowed so that the walk's own exception
    // propagates.
    try {
      finish();
    } catch (...) {
      // the walk's own exception is the one reported
    }
    throw;
  }
  finish();
}

void TFileContainer::Copy() {
  state_ = fcsCopy;
  auto finish = [this] {
    state_ = fcsNone;
    Broadcast(this, evOperationDone, nullptr);
  };
  try {
    if (OnBeforeProcess) OnBeforeProcess(this);
    if (Include) {
      NotifyContainer(icContainerStart);
      ReadInfoFromFiles();
      TotalBytes = GetTreeSize(false);
      BytesDone = 0;
      // All direct files are copied before any subcontainer. OnAfterProcess fires only after the
      // whole subtree is done.
      ForEachHelperOf<TCustomInstallFile>([](TCustomInstallFile* file) { file->Copy(); });
      ForEachHelperOf<TFileContainer>([](TFileContainer* container) { container->Copy(); });
      if (OnAfterProcess) OnAfterProcess(this);
      NotifyContainer(icContainerEnd);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

AnsiString TFileContainer::GetLocalArchivePath() {
  AnsiString path;
  // Fails until a local archive file has been recorded.
  if (!ReadLocalFile(path))
    throw IEFileContainer::CreateFmt(
        "%s has not yet downloaded the archive file and therefore cannot retrieve the path of the archive file",
        {Name()});
  return path;
}

void TFileContainer::ReadArchiveInfo() {
  vcl::ScreenCursorScope hourglass(vcl::crHourGlass);
  ForEachHelperOf<TCustomInstallFile>([](TCustomInstallFile* file) { file->ReadInfoFromArchive(); });
  ForEachHelperOf<TFileContainer>([](TFileContainer* container) { container->ReadArchiveInfo(); });
  // Set only after the whole subtree has been read. An exception from any file leaves it as it
  // was.
  ArchiveInfoRead = true;
}

void TFileContainer::ReadInfoFromFiles() {
  vcl::ScreenCursorScope hourglass(vcl::crHourGlass);
  ForEachHelperOf<TCustomInstallFile>([](TCustomInstallFile* file) { file->ReadInfoFromFile(); });
  ForEachHelperOf<TFileContainer>([](TFileContainer* container) { container->ReadInfoFromFiles(); });
}

bool TFileContainer::NeedsSharedArchive() {
  // Traditional distribution never needs the shared archive. Otherwise it is needed when any
  // included direct net file has no net location of its own, which is the case ChooseArchive
  // routes to LocalArchive.
  if (GetDistributeType() == dtTraditional) return false;
  bool shared = false;
  ForEachHelperOf<TCustomInstallFile>([&](TCustomInstallFile* file) {
    shared = shared || (file->Net && file->Include && !file->NetLocation());
  });
  return shared;
}

void TInstallDirectory::Construct(vcl::TComponent* owner) {
  TFileContainer::Construct(owner);
  ProcessedByContainer = true;
  Include = true;
  // Only at design time does the directory get a numbered description. The number is the count of
  // file containers in AllContainers at this point.
  if (!IsDesigning(this)) return;
  int containers = 0;
  for (int i = 0; i < AllContainers->Count(); ++i)
    if (AllContainers->Get(i)->Is<TFileContainer>()) ++containers;
  Description = "Install Directory " + std::to_string(containers);
}

void TInstallDirectory::RemoveMissingFiles() {
  // Walking backwards means freeing a helper does not shift the indices still to be visited.
  for (int i = HelperCount() - 1; i >= 0; --i) {
    if (i >= HelperCount()) continue;  // freeing one freed others
    TInstallContainer* helper = Helpers(i);
    // Frees file helpers whose source file no longer exists on disk. Other helpers are kept.
    if (helper->Is<TCustomInstallFile>() && !vcl::FileExists(helper->As<TCustomInstallFile>()->GetSourcePath()))
      helper->Free();
  }
}

}  // namespace engine
