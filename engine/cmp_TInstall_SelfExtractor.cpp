// The self-extracting setup file: its trailer, the main archive read at its offset,
// and the transfer of the distribution to floppies.
#include "engine/cmp_TInstall.h"

#include <algorithm>

#include "engine/cmp_TInstallFile.h"
#include "engine/routines_BuildChecks.h"
#include "engine/routines_InstallState.h"
#include "engine/types_Distribution.h"
#include "rtl/strings.h"
#include "support/routines_Strings.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"

namespace engine {

namespace {

// The number of bytes per read in CopyBlocks, held in a stack buffer.
constexpr int kTransferBlock = 8192;

// Copies count bytes of source from its position to target; false when fewer
// bytes reach target. Pending messages are processed after each block.
bool CopyBlocks(vcl::TStream& source, vcl::TStream& target, int64_t count) {
  uint8_t buffer[kTransferBlock];
  while (count > 0) {
    const int64_t block = std::min<int64_t>(kTransferBlock, count);
    // A short read is accepted and the loop asks for the rest. A read of zero or less means the
    // source ended early.
    const int64_t got = source.Read(buffer, block);
    if (got <= 0 || target.Write(buffer, got) != got) return false;
    count -= got;
    // Pumping messages keeps the window responsive through a long copy.
    if (vcl::Application) vcl::Application->ProcessMessages();
  }
  return true;
}

}  // namespace

// Appends setup1, and files1 when that file exists, to the end of setupExe. It records each part's
// first and last byte offsets, then writes the encoded trailer. For example, a 100000-byte exe
// plus a 5000-byte setup1 gives Setup1Start 100000 and Setup1End 104999.
void TCustomInstall::BuildSelfExtractor(const AnsiString& setupExe, const AnsiString& setup1,
                                        const AnsiString& files1) {
  if (OnBeforeBuildSelfExtractor) OnBeforeBuildSelfExtractor(this);
  TExtractionInfo info;
  {
    // The exclusive share keeps every other open off the exe while parts are appended.
    vcl::Owned<vcl::TFileStream> exe(vcl::TFileStream::Create(setupExe, vcl::fmOpenReadWrite | vcl::fmShareExclusive));
    auto append = [&](const AnsiString& part, int32_t& start, int32_t& end) {
      vcl::Owned<vcl::TFileStream> source(vcl::TFileStream::Create(part, vcl::fmOpenRead | vcl::fmShareDenyWrite));
      bool whole = false;
      try {
        const int64_t from = exe->Seek(0, vcl::soFromEnd);
        // Offsets are stored as int32, so a part ending beyond INT32_MAX counts as a failed
        // append.
        whole = CopyBlocks(*source, *exe, source->Size()) && exe->Position() - 1 <= INT32_MAX;
        start = static_cast<int32_t>(from);
        end = static_cast<int32_t>(exe->Position() - 1);
      } catch (const rtl::EStreamError&) {
        whole = false;
      }
      if (!whole)
        throw IEInstall::CreateFmt("Cannot create the self-extracting exe because %s could not be loaded onto %s",
                                   {part, setupExe});
    };
    append(setup1, info.Setup1Start, info.Setup1End);
    // Without files1, the Files1 offsets stay as TExtractionInfo set them. UseExtractionOffset
    // reads a Files1Start of 0 as no main archive.
    if (vcl::FileExists(files1)) append(files1, info.Files1Start, info.Files1End);
    const AnsiString trailer = EncodeExtractionInfo(info);
    exe->WriteBuffer(trailer.data(), static_cast<int64_t>(trailer.size()));
  }
  if (OnAfterBuildSelfExtractor) OnAfterBuildSelfExtractor(this);
}

TExtractionInfo TCustomInstall::ReadExtractionInfo(const AnsiString& path) {
  TExtractionInfo info;
  if (!TryReadExtractionInfo(path, info))
    throw IEInstall::CreateFmt(
        "Could not read the extraction info from the archive file %s when trying to find the correct offset into "
        "the self extracting file",
        {path});
  return info;
}

void TCustomInstall::UseExtractionOffset() {
  const AnsiString setupFile = GetFullArchiveFile();
  const TExtractionInfo info = ReadExtractionInfo(setupFile);
  SharedCompressor->Offset = info.Files1Start;
  // The compressor's offset is set first, even when Files1Start is 0 and the check below may
  // throw.
  if (info.Files1Start != 0) return;
  // No main archive was appended: only files fetched from the net can be installed.
  for (int i = 0; i < AllInstallFiles->Count(); ++i) {
    TCustomInstallFile* file = AllInstallFiles->Get(i);
    const bool net = DistributeType == dtWeb || (DistributeType == dtTraditionalNet && file->Net);
    // A file fails only when it is included, is not fetched from the net, and is archived in the
    // setup file itself.
    if (file->Include && !net && rtl::AnsiSameText(file->GetFullArchiveFile(), setupFile))
      throw IEInstall::CreateFmt("The self-extracting file %s holds no main archive, so %s cannot be installed",
                                 {setupFile, file->Name()});
  }
}

// Writes the bytes before Setup1Start as the setup exe and the setup1 part as a separate file,
// then spans any main archive across disks. Failures are reported with exit code 1, and the
// application is terminated on every path.
void TCustomInstall::TransferToFloppies(const AnsiString& drive) {
  vcl::Screen->SetCursor(vcl::crHourGlass);
  if (vcl::Application) vcl::Application->ProcessMessages();
  try {
    if (!Switches.Contains(swSelfExtractor))
      throw IEInstall::Create(
          "Sorry... You can only transfer this installation to floppies through the self-extracting file. Usage "
          "example: setup.exe *TODISK");
    const AnsiString setupFile = GetFullArchiveFile();
    const TExtractionInfo info = ReadExtractionInfo(setupFile);
    const AnsiString target = support::AddTrailingBackslash(drive);
    ShowStatusMessage(translator::TranslateString("Transferring this installation to floppies. Please wait..."));
    try {
      vcl::Owned<vcl::TFileStream> source(vcl::TFileStream::Create(setupFile, vcl::fmOpenRead | vcl::fmShareDenyNone));
      auto copyPart = [&](const AnsiString& name, int64_t from, int64_t count, const char* failure) {
        vcl::Owned<vcl::TFileStream> out(vcl::TFileStream::Create(target + name, vcl::fmCreate));
        source->SetPosition(from);
        if (!CopyBlocks(*source, *out, count)) throw IEInstall::Create(failure);
      };
      copyPart(kSetupExeName, 0, info.Setup1Start, "Cannot create setup.exe on the A drive. Probably not enough room");
      // The end is inclusive: Setup1Start 100000 and Setup1End 104999 copy 5000 bytes. The end is
      // widened to 64 bits before the subtraction.
      copyPart(kSetupArchiveName, info.Setup1Start, int64_t{info.Setup1End} - info.Setup1Start + 1,
               "Cannot create setup.1 on the A drive. Probably not enough room");
    } catch (...) {
      HideStatusMessage();
      throw;
    }
    HideStatusMessage();
    // Without a main archive inside the setup file there is nothing to span.
    if (info.Files1Start != 0) {
      SharedCompressor->OnNewDisk = [this](archive::TVornCompress* sender, int disk, AnsiString& path) {
        FloppyNewDisk(sender, disk, path);
      };
      SharedCompressor->OnStatus = [this](archive::TVornCompress* sender, const archive::TlzhFileStats& stats) {
        FloppyStatusRelay(sender, stats);
      };
      // The handlers are cleared on every exit, so the compressor no longer calls this object's
      // relays after the transfer.
      vcl::ScopeGuard clear([] {
        SharedCompressor->OnNewDisk = nullptr;
        SharedCompressor->OnStatus = nullptr;
      });
      SharedCompressor->Offset = info.Files1Start;
      SharedCompressor->SetCompressedFile(setupFile);
      SharedCompressor->SpanToDisks(target, kMainArchiveName);
    }
  } catch (const rtl::Exception& e) {
    // Any rtl::Exception, including a refused disk, is reported here, and Cleanup still follows.
    vcl::ExitCode = 1;
    ReportDistributionFailure(e.Message());
  }
  // The temporary copy goes as after an install run.
  try {
    Cleanup();
  } catch (const rtl::Exception& e) {
    vcl::ShowMessage(e.Message());
  }
  vcl::Screen->SetCursor(vcl::crDefault);
  if (vcl::Application) vcl::Application->ProcessMessages();
  TerminateApplication();
}

// The cursor is set to the default while the user is asked for the disk. A refusal throws out of
// SpanToDisks into TransferToFloppies' handler.
void TCustomInstall::FloppyNewDisk(archive::TVornCompress*, int newDisk, AnsiString& path) {
  vcl::ScreenCursorScope arrow(vcl::crDefault);
  if (!vcl::AskForDisk(rtl::Format("Please insert disk %d", {newDisk}), vcl::ExtractFileDrive(path),
                       vcl::mtConfirmation))
    throw IEInstall::Create("Aborted by user");
}

void TCustomInstall::FloppyStatusRelay(archive::TVornCompress* sender, const archive::TlzhFileStats& fileStats) {
  if (OnTransferStatus) OnTransferStatus(sender, fileStats);
  // Pumping messages after each status keeps the progress display updating during the span.
  if (vcl::Application) vcl::Application->ProcessMessages();
}

}  // namespace engine
