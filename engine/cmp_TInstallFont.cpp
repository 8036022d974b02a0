/*
 * Installs a font as a product file. PrepareDestination always extracts it under a free numbered
 * name next to any existing copy. Install then checks whether that new copy matches, byte for
 * byte, a copy this product installed in an earlier run; if so, it drops the new copy and reuses
 * the earlier name. Either way the font is then loaded with AddFontResource and registered under
 * FontName in the Fonts key.
 */
#include "engine/cmp_TInstallFont.h"

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/routines_InstallState.h"
#include "engine/routines_UninstallRecord.h"
#include "rtl/strings.h"
#include "support/routines_ExpandPaths.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "vcl/file_stream.h"
#include "vcl/sysutils_files.h"
#include "win/fonts.h"

namespace engine {

// FontName is published beside the inherited file properties, with the same defaults.
VCL_CLASS_IMPLEMENT(TInstallFont,
                    vcl::Property<&TInstallFont::FontName>("FontName"),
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
                    vcl::Property<&TInstallContainer::Order>("Order"),
                    vcl::Property<&TCustomInstallFile::OverwriteMode>("OverwriteMode").Default(support::owAlways),
                    vcl::Property<&TCustomInstallFile::RegisterAsHelp>("RegisterAsHelp").Default(false),
                    vcl::Property<&TCustomInstallFile::State, &TCustomInstallFile::SetState>("State")
                        .Default(ifsNone),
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
// Opened under hkLocalMachine; each value name is a FontName and its data is the font file.
constexpr const char* kFontsKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
}

void TInstallFont::Construct(vcl::TComponent* owner) {
  TCustomInstallFile::Construct(owner);
  // Stays in place until the designer or the stored definition sets FontName.
  FontName = "A New Font";
}

// The value passed in is ignored: a font is never a DLL kind, so FileType always stays iftNormal.
void TInstallFont::SetFileType(TInstallFileType) { fileType_ = iftNormal; }

// A font only takes a free name: whatever stands at the destination, in use or not,
// is left as it is.
void TInstallFont::PrepareDestination() {
  // The file is always to be written, so OnReplacing and the container's notice fire even when the
  // destination is free.
  AnnounceReplacing();
  AnsiString ext = vcl::ExtractFileExt(destName_);
  AnsiString stem = destName_.substr(0, destName_.size() - ext.size());
  // Example: destName_ "Arial.ttf" gives stem "Arial" and ext ".ttf", so the names tried are
  // "Arial1.ttf", "Arial2.ttf", and so on, up to the first one not present in the destination
  // directory.
  destName_ = FirstFreeName([&](int n) { return stem + rtl::IntToStr(n) + ext; });
  // This is the name this step chose, which lets Install tell that PrepareDestination ran.
  freshName_ = destName_;
}

// Paths are compared without regard to case; with no AllInstallFiles list the answer is false.
bool TInstallFont::AnotherFileGoesTo(const AnsiString& path) {
  for (int i = 0; AllInstallFiles && i < AllInstallFiles->Count(); ++i) {
    TCustomInstallFile* file = AllInstallFiles->Get(i);
    if (file != this && rtl::AnsiSameText(file->GetFullDestPath(), path)) return true;
  }
  return false;
}

void TInstallFont::KeepEarlierCopy() {
  const AnsiString dir = support::AddTrailingBackslash(GetFullDestDir()), fresh = dir + destName_;
  // Nothing happens unless the extraction actually wrote the new copy.
  if (!TheInstall || !vcl::FileExists(fresh)) return;
  const AnsiString written = vcl::ReadWholeFile(fresh);
  // Only a copy this product's earlier runs installed as this font: a copy this run
  // listed, or the file of another install file, is no reinstall of it.
  for (const AnsiString& earlier : UninstallFilesOfEarlierRuns(UninstallRecordKey())) {
    if (!rtl::AnsiSameText(vcl::ExtractFilePath(earlier), dir) || rtl::AnsiSameText(earlier, fresh) ||
        !vcl::FileExists(earlier) || AnotherFileGoesTo(earlier) || vcl::ReadWholeFile(earlier) != written)
      continue;
    // Only the first matching earlier copy is used. If deleting the new copy fails, destName_
    // keeps the new name, and the loop ends either way.
    if (vcl::DeleteFile(fresh)) destName_ = vcl::ExtractFileName(earlier);
    return;
  }
}

void TInstallFont::Install() {
  // Cleared so that a file the overwrite rule leaves alone (PrepareDestination not run) skips the
  // reinstall check.
  freshName_.clear();
  TCustomInstallFile::Install();
  // A reinstall of the same font adds no numbered copy.
  if (!freshName_.empty() && freshName_ == destName_) KeepEarlierCopy();
  AnsiString dir = GetFullDestDir();
  AnsiString path = support::AddTrailingBackslash(dir) + destName_;
  // A zero result means Windows loaded no font from the file; that aborts the install with the
  // font's and component's names.
  if (win::AddFontResource(path.c_str()) == 0)
    throw IEInstallFont::CreateFmt("Could not install the font %s. Component: %s", {FontName, Name()});
  // Both sides lose any trailing backslash and are compared without regard to case, so
  // "C:\Windows\Fonts\" matches "c:\windows\fonts".
  bool inFontsDir = rtl::AnsiSameText(support::RemoveTrailingBackslash(dir),
                                      support::RemoveTrailingBackslash(support::GetFontsDir()));
  // A font in the system fonts directory is registered by its bare file name, and one elsewhere by
  // its full path.
  support::RegWriteString(support::hkLocalMachine, kFontsKey, FontName, inFontsDir ? destName_ : path);
}

}  // namespace engine
