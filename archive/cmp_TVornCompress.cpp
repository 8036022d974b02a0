/*
 * Builds, reads, extracts from and splits archives whose entries are files compressed with zlib
 * and described by a list of headers. CompressFiles adds headers from FilesToProcess and has
 * CompressEntries write each header, its compressed data through AddEntry, and the header again
 * with its final positions, then writes the list. If anything fails, it cuts the archive back to
 * its old size. ExtractFiles loads the list and, for each name listed, decides whether to
 * overwrite, opens the right disk file and inflates the entry through callbacks in InflateCurrent.
 * SpanToDisks copies each entry's data into numbered disk files, asking OnNewDisk for each new
 * one. These share stats_, source_, dest_, currentHeader_ and currentDisk_, and ApplyFailurePolicy
 * applies the same cancel rules to all of them.
 */
#include "archive/cmp_TVornCompress.h"

#include <algorithm>

#include "archive/routines_ArchiveFiles.h"
#include "archive/routines_OverwriteDecision.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "support/exceptions_Tamberly.h"
#include "support/routines_Strings.h"
#include "vcl/message_pump.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"
#include "vcl/string_list.h"
#include "win/files.h"

namespace archive {

using support::EvcAborted;
using support::EvcDiskFull;
using support::EVornCompress;

// The CompressionLevel default matches the value Construct sets, so a change to one needs the same
// change to the other.
VCL_CLASS_IMPLEMENT(
    TVornCompress, vcl::Property<&TVornCompress::Abort>("Abort"),
    vcl::Property<&TVornCompress::CompressedFile, &TVornCompress::SetCompressedFile>("CompressedFile"),
    vcl::Property<&TVornCompress::CompressionLevel>("CompressionLevel").Default(colMax),
    vcl::Property<&TVornCompress::ExtractDirectory>("ExtractDirectory"),
    vcl::Property<&TVornCompress::FilesToProcess, &TVornCompress::SetFilesToProcess>("FilesToProcess"),
    vcl::Property<&TVornCompress::Offset>("Offset"),
    vcl::Property<&TVornCompress::Overwrite>("Overwrite"),
    vcl::Property<&TVornCompress::OnAborted>("OnAborted"),
    vcl::Property<&TVornCompress::OnAfterAdding>("OnAfterAdding"),
    vcl::Property<&TVornCompress::OnBeforeAdding>("OnBeforeAdding"),
    vcl::Property<&TVornCompress::OnAfterExtracting>("OnAfterExtracting"),
    vcl::Property<&TVornCompress::OnBeforeExtracting>("OnBeforeExtracting"),
    vcl::Property<&TVornCompress::OnFullDisk>("OnFullDisk"),
    vcl::Property<&TVornCompress::OnListing>("OnListing"),
    vcl::Property<&TVornCompress::OnNewDisk>("OnNewDisk"),
    vcl::Property<&TVornCompress::OnReplace>("OnReplace"),
    vcl::Property<&TVornCompress::OnStatus>("OnStatus"));

namespace {

const char* const SAborted = "Operation aborted by user";
const char* const SCannotOpenArchive = "Cannot open the compressed file %s";
const char* const SCannotCreate = "Cannot create the file %s";
const char* const SCompareError = "Error comparing file versions in TVornCompress";
constexpr int SpanBlock = 8192;
constexpr int CopyBlock = 8192;
constexpr int MaxDisks = 255;  // disk numbers are stored in one byte

AnsiString JoinPath(const AnsiString& dir, const AnsiString& name) {
  return support::AddTrailingBackslash(dir) + name;
}

void ForceFolder(const AnsiString& dir) {
  // A target given as a bare name has an empty folder, and nothing is created for it.
  if (!dir.empty()) vcl::ForceDirectories(dir);
}

void ForceFolderOf(const AnsiString& path) { ForceFolder(vcl::ExtractFileDir(path)); }

// The name part of a target, cut at "/" as well, and refused when it could name the
// folder itself or its parent.
AnsiString TargetName(const AnsiString& name) {
  AnsiString part = vcl::ExtractFileName(name);
  // rfind returns npos when there is no '/', and npos + 1 wraps to 0, so the whole name is kept;
  // "a/b.txt" becomes "b.txt".
  part = part.substr(part.rfind('/') + 1);
  if (part.empty() || part == "." || part == "..")
    throw EVornCompress(rtl::Format("The file name <%s> is not a valid target name", {name}));
  return part;
}

void CheckArchiveSize(int64_t size, const AnsiString& archive) {
  // The stream positions checked here are later cast into the 32-bit DataStart, EndPos and
  // NextHeader fields of the headers.
  if (size > MaxArchiveSize)
    throw EVornCompress(rtl::Format("The archive %s would grow to 2 GB or more", {archive}));
}

// Example: "set.arc" for disk 3 gives "set.3".
AnsiString DiskFileName(const AnsiString& name, int disk) { return vcl::ChangeFileExt(name, '.' + rtl::IntToStr(disk)); }

}  // namespace

void TVornCompress::Construct(vcl::TComponent* owner) {
  inherited::Construct(owner);
  CompressionLevel = colMax;
  ResetIDs();
  DestFileName.clear();
  filesToProcess_ = vcl::TStringList::Create();
  headers_ = TFileHeaders::Create();
  Offset = 0;
  Overwrite = support::owAlways;
}

void TVornCompress::Destroy() {
  vcl::FreeAndNil(source_);
  vcl::FreeAndNil(filesToProcess_);
  vcl::FreeAndNil(headers_);
  inherited::Destroy();
}

// ids_ maps an entry ID to its index in headers_; -1 marks an ID with no entry.
void TVornCompress::ResetIDs() { ids_.fill(-1); }

void TVornCompress::SetCompressedFile(const AnsiString& value) {
  if (rtl::SameText(value, compressedFile_)) return;
  // Moving between the disk files of one spanned set keeps the loaded directory.
  if (headersLoaded_ && !rtl::SameText(vcl::ChangeFileExt(value, ".1"), vcl::ChangeFileExt(compressedFile_, ".1")))
    headersLoaded_ = false;
  compressedFile_ = value;
}

void TVornCompress::SetFilesToProcess(vcl::TStrings* list) {
  // Blank lines are deleted from the caller's own list, walking backwards so that the indexes
  // still to visit stay valid.
  for (int i = list->Count() - 1; i >= 0; --i)
    if (rtl::Trim(list->Get(i)).empty()) list->Delete(i);
  filesToProcess_->Assign(list);
}

void TVornCompress::DiskFull() {
  // With a handler set, the handler takes the place of the exception; WriteToTarget then retries
  // the rest of the write once.
  if (OnFullDisk) {
    OnFullDisk(this);
    return;
  }
  throw EvcDiskFull("The disk is full");
}

void TVornCompress::ReadHeaders() {
  // Clearing written_ makes the next CompressFiles read the list from the archive instead of
  // trusting it.
  written_ = {};
  sourceFile_.clear();  // the directory read anew is read on from a new opening
  vcl::TFileStream* stream =
      Exists(compressedFile_) ? OpenFileStream(compressedFile_, TFileAccess::ReadShared) : nullptr;
  if (!stream) throw EVornCompress(rtl::Format(SCannotOpenArchive, {compressedFile_}));
  try {
    ResetIDs();
    // Offset is where the archive starts within the file.
    headers_->ReadHeaderList(*stream, Offset);
    for (int i = 0; i < headers_->Count(); ++i) {
      const int id = headers_->GetFileHeaders(i)->ID;
      // IDs outside 0..MaxID are ignored. When two entries share an ID, the later index wins.
      if (id >= 0 && id <= MaxID) ids_[static_cast<size_t>(id)] = i;
    }
    headersLoaded_ = true;
  } catch (const std::exception&) {
    vcl::Free(stream);
    throw EVornCompress(SHeadersCorrupt);
  }
  vcl::Free(stream);
}

int TVornCompress::FileCount() {
  // While compressing, headers_ already holds the list being built, so it must not be overwritten
  // from disk.
  if (!headersLoaded_ && operationKind_ != TOperationKind::Compressing) ReadHeaders();
  return headers_->Count();
}

void TVornCompress::GetFileStats(int n, TlzhFileStats& stats) {
  // FileCount may read the headers before the index is checked.
  if (n < 0 || n > FileCount() - 1)
    throw EVornCompress(rtl::Format("Tried to access the %dth file. This file is not defined", {n}));
  headers_->InitTotals(stats_);
  EntryStats(*headers_->GetFileHeaders(n));
  stats = stats_;
}

int TVornCompress::IndexOfID(int id) {
  if (!headersLoaded_) ReadHeaders();
  return id >= 0 && id <= MaxID ? ids_[static_cast<size_t>(id)] : -1;
}

void TVornCompress::EntryStats(const TFileHeader& header) {
  stats_.FileName = header.FileName;
  stats_.FileSize = header.FileSize;
  stats_.FileBytesDone = 0;
  stats_.FilePercentDone = 0;
  stats_.CompressedSize = header.CompressedSize;
  stats_.FileFinished = false;
  // The stored CompressedSize is the archive's size; the ratio needs the entry's own.
  stats_.RatioPercent = Percent(header.DataLength(), header.FileSize);
  stats_.Header = header.Record();
}

// This must be called from inside a catch handler, because the bare throw rethrows the current
// exception. An EvcAborted calls OnAborted and returns, an EAbort returns silently, and anything
// else sets Abort and propagates.
void TVornCompress::ApplyFailurePolicy() {
  try {
    throw;
  } catch (const EvcAborted&) {
    if (OnAborted) OnAborted(this);
  } catch (const rtl::EAbort&) {
  } catch (...) {
    Abort = true;
    throw;
  }
}

// Compressing

void TVornCompress::CompressFiles(bool addToExisting, int id) {
  // Abort is cleared so that a cancel from an earlier run cannot stop this one.
  Abort = false;
  operationKind_ = TOperationKind::Compressing;
  headers_->AllHeadersFirst = false;
  Offset = 0;
  vcl::FreeAndNil(source_);  // an archive kept open from extracting
  dest_ = nullptr;
  // The earlier record is kept for the Unchanged test and then cleared, so a failure leaves no
  // record behind.
  const WrittenArchive kept = written_;
  written_ = {};

  vcl::TFileStream* archive = nullptr;
  int oldCount = 0;
  int64_t oldSize = 0;
  bool oldPrefixRead = false;
  try {
    ForceFolderOf(compressedFile_);
    const bool adding = addToExisting && Exists(compressedFile_);
    // Adding opens the archive read-write; otherwise Create starts a new file, and the cut-back
    // size of 0 would empty it.
    archive = OpenFileStream(compressedFile_, adding ? TFileAccess::ReadWriteShared : TFileAccess::Create);
    if (!archive) throw EVornCompress(rtl::Format(SCannotCreate, {compressedFile_}));
    if (adding) {
      oldSize = archive->Size();
      // A build adds one file at a time: reading the list each time would make it quadratic.
      if (!Unchanged(kept, *archive)) headers_->ReadHeaderList(*archive, 0);
      // Its first data sits right behind the headers: appending would overwrite it.
      if (headers_->AllHeadersFirst)
        throw EVornCompress(rtl::Format("The archive %s is spread over disks and cannot be extended",
                                        {compressedFile_}));
      oldCount = headers_->Count();
      oldPrefixRead = true;
      headers_->AddFromFileList(*filesToProcess_, true);
    } else {
      headers_->AddFromFileList(*filesToProcess_, false);
      // Room for the prefix; it gets the real count once every entry is in.
      TFileHeaders::WritePrefix(*archive, 0, false);
    }
    // New entries always go at the end of the file.
    archive->Seek(0, vcl::soFromEnd);
    headers_->InitTotals(stats_);
    stats_.TotalCompressed = 0;
    CompressEntries(*archive, id);
    // The count goes in last, so a failure before it leaves the old archive readable.
    headers_->WriteHeaderList(*archive);
    // The list in memory is not counted as loaded, so the next extraction reads the stored one.
    headersLoaded_ = false;
    headers_->MarkStored();
    written_.path = compressedFile_;
    written_.size = archive->Size();
    // When the file time cannot be read, the record is dropped and the next add reads the list
    // again.
    if (!win::GetFileTime(archive->Handle(), nullptr, nullptr, &written_.written)) written_ = {};
  } catch (...) {
    if (archive) {
      try {
        // Cutting back to oldSize removes everything appended, and the old count goes back into
        // the prefix so that it matches the old list.
        archive->SetSize(oldSize);
        if (oldPrefixRead) {
          archive->SetPosition(0);
          TFileHeaders::WritePrefix(*archive, oldCount, false);
        }
      } catch (...) {
        // the failure being reported is the one that matters
      }
    }
    // The headers added by this call are dropped from the list in memory.
    headers_->Truncate(oldCount);
    headersLoaded_ = false;
    written_ = {};
    vcl::Free(archive);
    filesToProcess_->Clear();
    ApplyFailurePolicy();
    return;
  }
  vcl::Free(archive);
  filesToProcess_->Clear();
}

bool TVornCompress::Unchanged(const WrittenArchive& kept, vcl::TFileStream& archive) const {
  win::FILETIME lastWrite{};
  return !kept.path.empty() && kept.path == compressedFile_ && archive.Size() == kept.size &&
         win::GetFileTime(archive.Handle(), nullptr, nullptr, &lastWrite) &&
         lastWrite.dwLowDateTime == kept.written.dwLowDateTime && lastWrite.dwHighDateTime == kept.written.dwHighDateTime;
}

void TVornCompress::CompressEntries(vcl::TStream& archive, int id) {
  for (int i = headers_->FirstNew(); i < headers_->Count(); ++i) {
    TFileHeader* header = headers_->GetFileHeaders(i);
    // Entries read from the existing archive are already stored and are skipped.
    if (header->LoadedFromArchive) continue;
    currentHeader_ = header;
    source_ = OpenFileStream(header->FileName, TFileAccess::ReadShared);
    if (!source_) throw EVornCompress(rtl::Format(SCannotOpenFile, {header->FileName}));
    // The source file is freed on every exit from this iteration, including exceptions.
    vcl::ScopeGuard closeSource([this] { vcl::FreeAndNil(source_); });
    const int64_t headerPosition = archive.Position();
    // The header is written first to reserve its place and written again below, once its positions
    // and sizes are known.
    header->WriteHeader(archive);
    CheckArchiveSize(archive.Position(), compressedFile_);
    header->DataStart = static_cast<int32_t>(archive.Position());
    const int64_t before = archive.Size();
    // dest_ is set only while AddEntry runs; CompressProgress raises if it is null.
    dest_ = &archive;
    {
      vcl::ScopeGuard detach([this] { dest_ = nullptr; });
      try {
        AddEntry();
      } catch (const rtl::EWriteError&) {
        // a short write of the compressed data: the archive's disk is full
        throw EvcDiskFull("The disk is full");
      }
    }
    const int64_t end = archive.Position();
    CheckArchiveSize(end, compressedFile_);
    stats_.TotalCompressed += archive.Size() - before;
    // EndPos is the last data byte, inclusive. Example: data from 120 that ends with the stream at
    // 220 gives EndPos 219 and NextHeader 220.
    header->EndPos = static_cast<int32_t>(end - 1);
    header->NextHeader = static_cast<int32_t>(end);
    header->CompressedSize = stats_.CompressedSize;
    header->ID = id;
    if (id >= 0 && id <= MaxID) ids_[static_cast<size_t>(id)] = i;
    // The header is rewritten in place, then the stream returns to the end for the next entry.
    archive.SetPosition(headerPosition);
    header->WriteHeader(archive);
    archive.SetPosition(end);
    if (OnAfterAdding) OnAfterAdding(this, stats_);
  }
}

void TVornCompress::AddEntry() {
  EntryStats(*currentHeader_);
  stats_.CompressedSize = 0;
  if (OnBeforeAdding) OnBeforeAdding(this, stats_);
  // deflateState_ is handed to every entry's compression stream.
  TCompressionStream* zip = TCompressionStream::Create(CompressionLevel, dest_, &deflateState_);
  zip->OnProgress = [this](vcl::TObject* sender) { CompressProgress(sender); };
  try {
    zip->CopyFrom(*source_, 0);
  } catch (...) {
    // Freeing the stream may fail too; that error is swallowed so the copy's exception is the one
    // raised.
    try {
      vcl::Free(zip);
    } catch (...) {
      // the archive is cut back anyway; the first failure is reported
    }
    throw;
  }
  vcl::Free(zip);  // finishes the zlib stream in the archive
  // The ratio uses the bytes this entry actually added after DataStart.
  stats_.RatioPercent = Percent(dest_->Position() - currentHeader_->DataStart, stats_.FileSize);
  stats_.FileFinished = true;
  // One last progress report marked finished; the flag is reset so later reports for the next
  // entry are not marked finished.
  CompressProgress(this);
  stats_.FileFinished = false;
}

void TVornCompress::CompressProgress(vcl::TObject*) {
  // A cancel raises here, and CompressFiles then cuts the archive back.
  if (Abort) throw EvcAborted(SAborted);
  vcl::PumpMessages();
  if (!dest_) throw EVornCompress("AddStatus has Nil DestFile");
  const int64_t done = source_->Position();
  // Only the difference is added to the total. Example: FileBytesDone 8192 with the source at
  // 16384 adds 8192.
  stats_.TotalBytesDone += done - stats_.FileBytesDone;
  stats_.FileBytesDone = static_cast<int32_t>(done);
  const int64_t size = dest_->Size();
  CheckArchiveSize(size, compressedFile_);
  // The size is checked before it is stored as a 32-bit value.
  stats_.CompressedSize = static_cast<int32_t>(size);
  stats_.FilePercentDone = Percent(stats_.FileBytesDone, stats_.FileSize);
  stats_.TotalPercentDone = Percent(stats_.TotalBytesDone, stats_.TotalSize);
  if (OnStatus) OnStatus(this, stats_);
}

// Extracting

void TVornCompress::ExtractFiles() {
  Abort = false;
  operationKind_ = TOperationKind::Extracting;
  dest_ = nullptr;
  sourceAhead_.Reset();  // the bytes may have changed since the last call read them
  try {
    if (!headersLoaded_) ReadHeaders();
    // An archive kept open from the last call serves while the component names it.
    if (source_ && sourceFile_ != compressedFile_) vcl::FreeAndNil(source_);
    currentDisk_ = 0;
    forcedFolder_.clear();
    headers_->InitTotals(stats_);  // the totals of every entry, not only those extracted
    for (int i = 0; i < filesToProcess_->Count(); ++i) {
      // Tells the reader for the last entry of the call not to read ahead past that entry's end.
      lastOfCall_ = i + 1 == filesToProcess_->Count();
      ExtractEntry(filesToProcess_->Get(i));
    }
  } catch (...) {
    vcl::FreeAndNil(source_);
    filesToProcess_->Clear();
    DestFileName.clear();
    checkedTarget_.clear();
    ApplyFailurePolicy();
    return;
  }
  // The archive stays open only when that was asked for and it is not on a removable drive.
  if (!keepArchiveOpen_ || !sourceFixed_) vcl::FreeAndNil(source_);
  filesToProcess_->Clear();
  DestFileName.clear();
  checkedTarget_.clear();
}

// Records a target lookup already made by the caller; ExtractNamedEntry uses it for that one
// target and then clears it.
void TVornCompress::TargetChecked(const AnsiString& target, bool exists) {
  checkedTarget_ = target;
  checkedExists_ = exists;
}

void TVornCompress::SetKeepArchiveOpen(bool keep) {
  keepArchiveOpen_ = keep;
  // Turning the option off closes any archive kept open.
  if (!keep) vcl::FreeAndNil(source_);
}

void TVornCompress::CheckAborted() {
  // A cancelled net download also stops the archive work.
  if (Abort || NetDownloadAborted) throw EvcAborted(SAborted);
}

namespace {

// A failure names the entry and the archive it was read from, unless its message
// names the entry already: the message's own text stays as it is.
void NameEntryIn(rtl::Exception& e, const AnsiString& entry, const AnsiString& archiveFile) {
  const AnsiString name = Printable(vcl::ExtractFileName(entry));
  // Example: "Cannot create the file C:\x\a.txt" already contains "a.txt" and stays as it is;
  // "Stream read error" becomes "Stream read error: a.txt in set.arc".
  if (e.Message().find(name) != AnsiString::npos) return;
  e.SetMessage(e.Message() + ": " + name + " in " + Printable(vcl::ExtractFileName(archiveFile)));
}

}  // namespace

void TVornCompress::ExtractEntry(const AnsiString& line) {
  try {
    ExtractNamedEntry(line);
  } catch (const EvcAborted&) {
    throw;
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const support::EAIUserAbort&) {
    throw;  // the user's cancel keeps its fixed text
  } catch (rtl::Exception& e) {
    NameEntryIn(e, line, compressedFile_);
    throw;
  }
}

void TVornCompress::ExtractNamedEntry(const AnsiString& line) {
  CheckAborted();  // a cancel between files stops the next one
  // SkipFile is reset for each entry; only the handlers called below can set it.
  SkipFile = false;
  const int index = headers_->IndexOfName(line);
  if (index < 0)
    throw EVornCompress(
        rtl::Format("The file <%s> was not found in the archive <%s>", {Printable(line), compressedFile_}));
  currentHeader_ = headers_->GetFileHeaders(index);
  const TFileHeader& header = *currentHeader_;
  EntryStats(header);
  // Without a chosen name, the entry's own file name is used.
  if (rtl::Trim(DestFileName).empty()) DestFileName = vcl::ExtractFileName(header.FileName);
  if (OnBeforeExtracting) OnBeforeExtracting(this, stats_);
  // Checked again because OnBeforeExtracting may have changed the name.
  DestFileName = TargetName(DestFileName);
  AnsiString target = JoinPath(ExtractDirectory, DestFileName);

  bool replace = true;
  bool folderExists = false;  // as the target's lookup showed: no need to force it then
  bool targetExists;
  // A matching earlier lookup also shows that the folder exists.
  if (!checkedTarget_.empty() && checkedTarget_ == target) {
    targetExists = checkedExists_;
    folderExists = true;
  } else {
    targetExists = Exists(target, folderExists);
  }
  checkedTarget_.clear();
  if (targetExists) {
    // 0 raises; 1 and 3 keep the existing file; any other value replaces it, after OnReplace has
    // had a chance to rename the target.
    const int decision = DecideOverwriteByVersion(header.FileVersion, target, Overwrite, header.FileDate);
    if (decision == 0) throw EVornCompress(SCompareError);
    if (decision == 1 || decision == 3) {
      replace = false;
    } else if (OnReplace) {
      OnReplace(this, stats_);
      DestFileName = TargetName(DestFileName);
      const AnsiString renamed = JoinPath(ExtractDirectory, DestFileName);
      // The target is looked up again only if the handler renamed it.
      if (renamed != target) targetExists = Exists(renamed, folderExists);
      target = renamed;
    }
  }
  if (SkipFile) replace = false;
  if (!replace) {
    stats_.FileFinished = true;
    if (OnStatus) OnStatus(this, stats_);
    DestFileName.clear();
    return;
  }

  // The entries of one call that start on the disk file already open read on from it.
  const int firstDisk = header.StartDisk == 0 ? 1 : header.StartDisk;
  if (!source_ || sourceDisk_ != firstDisk) OpenSourceDisk(firstDisk);
  // currentDisk_ keeps the raw StartDisk; InflateCurrent compares it with EndDisk.
  currentDisk_ = header.StartDisk;
  const AnsiString folder = vcl::ExtractFileDir(target);
  // forcedFolder_ skips creating the same folder for consecutive entries.
  if (folder != forcedFolder_) {
    if (!folderExists) ForceFolder(folder);
    forcedFolder_ = folder;
  }
  TTargetFile out;
  if (!out.Create(target, targetExists)) throw EVornCompress(rtl::Format(SCannotCreate, {target}));
  // The entry's data starts at the archive's Offset plus its DataStart.
  const int64_t start = int64_t{Offset} + header.DataStart;
  const int64_t written = InflateCurrent(out.Stream(), start);
  stats_.FileFinished = true;
  if (OnStatus) OnStatus(this, stats_);
  // The size is checked after the final status report, so handlers see the entry finish before any
  // error.
  if (written != header.FileSize)
    throw EVornCompress(rtl::Format(SSizeMismatch, {Printable(header.FileName)}));
  // Archives written before compression clamped its dates hold 0 for a date DOS
  // cannot hold: such a file keeps the time of its extraction.
  if (header.FileDate != 0 && !out.SetDate(header.FileDate))
    throw EVornCompress("Cannot set the date of the file just extracted.");
  if (!out.Commit()) throw EVornCompress(rtl::Format(SCannotCreate, {target}));
  DestFileName.clear();
}

int64_t TVornCompress::InflateCurrent(vcl::TStream& target, int64_t position) {
  const TFileHeader& header = *currentHeader_;
  int64_t written = 0;
  TInflateJob job;
  // Example: EndDisk 3 with currentDisk_ 1 gives 3 disk files to read.
  job.DisksLeft = header.EndDisk - currentDisk_ + 1;
  job.MaxOutput = header.FileSize;
  job.Name = Printable(header.FileName);
  job.ReadInput = [&](uint8_t* buffer, int64_t max) -> int64_t {
    int64_t count = max, wanted = TReadAhead::BlockSize;
    if (currentDisk_ == header.EndDisk) {
      // On the disk file that holds the entry's end, reading stops after its last byte.
      const int64_t last = int64_t{header.EndPos} + Offset;
      if (position > last) return 0;
      // Example: EndPos 999, Offset 0 and position 900 limit an 8192-byte request to 100 bytes.
      count = std::min(count, last - position + 1);
      if (lastOfCall_) wanted = count;  // no later entry of the call reads on from there
    }
    const int64_t n = sourceAhead_.Read(*source_, position, buffer, count, wanted);
    if (n > 0) position += n;
    return n;
  };
  job.NextDisk = [&] {
    // The data continues at the very start of the next disk file.
    OpenSourceDisk(++currentDisk_);
    position = 0;
  };
  // A cancel taken while the loop is pumped counts before the next block, or the
  // end of the entry.
  job.BlockDone = [&] {
    // Checked both before and after the pump, so a cancel taken while messages are pumped stops
    // the entry before the next block.
    CheckAborted();
    vcl::PumpMessages();
    CheckAborted();
  };
  // Each run of inflated blocks goes to the target from the inflate buffer in one write:
  // most files take one.
  targetWrites_.Start(target, [&](const uint8_t* data, int64_t count) { WriteToTarget(target, data, count); });
  job.RunDone = [&] { targetWrites_.Flush(); };
  job.WriteOutput = [&](const uint8_t* data, int64_t count) {
    targetWrites_.AddInPlace(data, count);
    written += count;
    stats_.FileBytesDone += static_cast<int32_t>(count);
    stats_.TotalBytesDone += count;
    stats_.FilePercentDone = Percent(stats_.FileBytesDone, stats_.FileSize);
    stats_.TotalPercentDone = Percent(stats_.TotalBytesDone, stats_.TotalSize);
    if (OnStatus) OnStatus(this, stats_);
  };
  InflateEntry(job, inflateState_);
  return written;
}

void TVornCompress::WriteToTarget(vcl::TStream& target, const uint8_t* data, int64_t count) {
  // A negative write result counts as nothing written.
  const int64_t written = std::max<int64_t>(target.Write(data, count), 0);
  if (written == count) return;
  DiskFull();
  // The handler may have made room: the rest is written again, once.
  const int64_t rest = count - written;
  // A second short write raises, whatever the handler did.
  if (target.Write(data + written, rest) != rest) throw EvcDiskFull("The disk is full");
}

void TVornCompress::CopyPlainFile(const AnsiString& source, const AnsiString& dest) {
  Abort = false;
  SkipFile = false;
  Offset = 0;
  // The component's ExtractDirectory is overwritten with the destination's folder.
  ExtractDirectory = vcl::ExtractFilePath(dest);
  DestFileName = TargetName(dest);
  AnsiString target = JoinPath(ExtractDirectory, DestFileName);

  bool replace = true;
  bool targetExists = Exists(target);
  if (targetExists) {
    const int decision = DecideOverwriteByName(source, target, Overwrite);
    if (decision == 0) throw EVornCompress(SCompareError);
    if (decision == 1 || decision == 3) {
      replace = false;
    } else if (OnReplace) {
      // The handler gets empty statistics, because a plain copy has no archive entry.
      OnReplace(this, TlzhFileStats{});
      DestFileName = TargetName(DestFileName);
      const AnsiString renamed = JoinPath(ExtractDirectory, DestFileName);
      if (renamed != target) targetExists = Exists(renamed);
      target = renamed;
    }
  }
  if (SkipFile || !replace) return;

  TlzhFileStats stats;
  stats.FileName = source;
  vcl::Owned<vcl::TFileStream> input(OpenFileStream(source, TFileAccess::ReadShared));
  if (!input) throw EVornCompress(rtl::Format(SCannotOpenFile, {source}));
  rtl::TDateTime date = 0;
  const bool dated = GetFileDate(*input, date);
  const int64_t size = input->Size();
  // FileSize is clamped to the 32-bit range, while TotalSize keeps the full size.
  stats.FileSize = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
  stats.TotalSize = size;
  TTargetFile out;
  if (!out.Create(target, targetExists)) throw EVornCompress(rtl::Format(SCannotCreate, {target}));
  uint8_t buffer[CopyBlock];
  int64_t copied = 0;
  for (;;) {
    // A cancelled copy is an error: the partial target goes and the old one stays.
    CheckAborted();
    const int64_t n = input->Read(buffer, CopyBlock);
    if (n > 0) WriteToTarget(out.Stream(), buffer, n);
    copied += n;
    stats.FileBytesDone = static_cast<int32_t>(std::min<int64_t>(copied, INT32_MAX));
    stats.TotalBytesDone = copied;
    stats.FilePercentDone = stats.TotalPercentDone = Percent(copied, size);
    if (OnStatus) OnStatus(this, stats);
    vcl::PumpMessages();
    CheckAborted();
    // A block shorter than CopyBlock ends the loop. Example: a 10000-byte file reads 8192, then
    // 1808 bytes; an 8192-byte file needs one more read that returns 0.
    if (n < CopyBlock) {
      // A short block before the end is a failed read, not the end of the file.
      if (copied < size) throw rtl::EReadError("Stream read error");
      if (dated && !out.SetDate(date)) throw EVornCompress("Cannot set the date of the file just extracted.");
      stats.FileFinished = true;
      if (OnStatus) OnStatus(this, stats);
      if (!out.Commit()) throw EVornCompress(rtl::Format(SCannotCreate, {target}));
      break;
    }
  }
}

// Disk files and spanning

void TVornCompress::OpenSourceDisk(int disk) {
  // The archive name is passed by reference, so OpenDiskFile may change compressedFile_ when the
  // user points to another folder.
  OpenDiskFile(source_, disk, TDiskOpenMode::Read, compressedFile_);
  sourceDisk_ = disk;
  sourceFile_ = compressedFile_;
  // Read by ExtractFiles to decide whether the archive may stay open.
  sourceFixed_ = !OnRemovableDrive(compressedFile_);
  sourceAhead_.Reset();
}

void TVornCompress::OpenDiskFile(vcl::TStream*& stream, int disk, TDiskOpenMode mode, AnsiString& name) {
  const TFileAccess access = mode == TDiskOpenMode::Read ? TFileAccess::ReadShared : TFileAccess::ReadWriteShared;
  // At most four attempts; each one frees the stream before trying again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    vcl::FreeAndNil(stream);
    // Only a spanned set uses disk names, and the extension is replaced on every attempt; for
    // example, "set.arc" on disk 2 becomes "set.2".
    if (headers_->AllHeadersFirst) name = DiskFileName(name, disk);
    // Mostly the disk file is there: opened first, looked for only when that fails.
    stream = OpenFileStream(name, access);
    if (stream) return;
    bool found = Exists(name);
    if (!found) {
      if (!OnNewDisk) throw EVornCompress(rtl::Format("Could not open the correct disk file %d", {disk}));
      AnsiString folder = support::RemoveTrailingBackslash(vcl::ExtractFilePath(name));
      // The handler may change folder, and the name is rebuilt from it.
      OnNewDisk(this, disk, folder);
      if (Abort) throw EvcAborted(SAborted);
      name = JoinPath(folder, vcl::ExtractFileName(name));
      found = Exists(name);
    }
    if (found) {
      stream = OpenFileStream(name, access);
      // A file that is found but cannot be opened raises at once, without another attempt.
      if (!stream) throw EVornCompress(rtl::Format(SCannotOpenArchive, {name}));
      return;
    }
  }
  throw EVornCompress(rtl::Format(SCannotOpenArchive, {name}));
}

void TVornCompress::SpanToDisks(const AnsiString& destDir, const AnsiString& destName) {
  Abort = false;
  vcl::FreeAndNil(source_);  // an archive kept open from extracting
  dest_ = nullptr;
  AnsiString folder = destDir;
  written_ = {};  // the list gets the set's places
  try {
    if (!headersLoaded_) ReadHeaders();
    currentDisk_ = 1;
    // The list written below is marked as a spanned set. Later disk opens therefore use disk
    // names, and the headers in memory are rewritten to describe the set.
    headers_->AllHeadersFirst = true;
    headers_->InitTotals(stats_);
    // Spanning only reads its source.
    source_ = OpenFileStream(compressedFile_, TFileAccess::ReadShared);
    if (!source_) throw EVornCompress(rtl::Format(SCannotOpenArchive, {compressedFile_}));
    AnsiString target = JoinPath(folder, vcl::ExtractFileName(destName));
    dest_ = OpenFileStream(target, TFileAccess::Create);
    if (!dest_) throw EVornCompress(rtl::Format(SCannotCreate, {target}));
    // The list reserves its place at the start of disk 1 and is written again at the end with the
    // final positions.
    headers_->WriteHeaderList(*dest_);
    for (int i = 0; i < headers_->Count(); ++i) {
      currentHeader_ = headers_->GetFileHeaders(i);
      EntryStats(*currentHeader_);
      // sourceLast must be taken before DataStart is overwritten with the position in the disk
      // file.
      const int64_t sourceLast = int64_t{currentHeader_->EndPos} + Offset;
      source_->SetPosition(int64_t{currentHeader_->DataStart} + Offset);
      currentHeader_->DataStart = static_cast<int32_t>(dest_->Position());
      currentHeader_->StartDisk = static_cast<uint8_t>(currentDisk_);
      headers_->TotalsChanged();
      // Each call copies one chunk, and a return of 0 means the entry is complete.
      while (CopySpanChunk(sourceLast, folder, destName) > 0) {
      }
      currentHeader_->EndPos = static_cast<int32_t>(dest_->Position() - 1);
      currentHeader_->EndDisk = static_cast<uint8_t>(currentDisk_);
      headers_->TotalsChanged();
    }
    // Disk 1 is reopened read-write to store the final list; target may be renamed by OnNewDisk.
    OpenDiskFile(dest_, 1, TDiskOpenMode::ReadWrite, target);
    headers_->WriteHeaderList(*dest_);
  } catch (...) {
    vcl::FreeAndNil(dest_);
    vcl::FreeAndNil(source_);
    // Unlike ApplyFailurePolicy, an EAbort here sets Abort and propagates; only EvcAborted returns
    // quietly after OnAborted.
    try {
      throw;
    } catch (const EvcAborted&) {
      if (OnAborted) OnAborted(this);
      return;
    } catch (...) {
      Abort = true;
      throw;
    }
  }
  vcl::FreeAndNil(dest_);
  vcl::FreeAndNil(source_);
}

int64_t TVornCompress::CopySpanChunk(int64_t sourceLast, AnsiString& destDir, const AnsiString& destName) {
  if (Abort) throw EvcAborted(SAborted);
  const int64_t position = source_->Position();
  if (position > sourceLast) return 0;
  // Example: sourceLast 20000 with position 16384 gives min(8192, 3617), which is 3617.
  const int64_t length = std::min<int64_t>(SpanBlock, sourceLast - position + 1);
  uint8_t buffer[SpanBlock];
  const int64_t n = source_->Read(buffer, length);
  // A source that ends inside an entry would give a set with data missing.
  if (n < length) throw rtl::EReadError("Stream read error");
  vcl::PumpMessages();
  const int64_t written = std::max<int64_t>(dest_->Write(buffer, n), 0);
  if (written < n) {
    vcl::FreeAndNil(dest_);
    // The limit is checked before the increment, so a full disk 255 raises instead of asking for
    // disk 256.
    if (currentDisk_ >= MaxDisks)
      throw EVornCompress(rtl::Format("The archive needs more than %d disks", {MaxDisks}));
    ++currentDisk_;
    if (!OnNewDisk)
      throw EVornCompress("There was no event handler for the OnNewDisk event, therefore no new disk could be inserted");
    OnNewDisk(this, currentDisk_, destDir);
    // A prompt's Cancel: no disk was changed, so nothing more is written.
    if (Abort) throw EvcAborted(SAborted);
    const AnsiString target = JoinPath(destDir, DiskFileName(vcl::ExtractFileName(destName), currentDisk_));
    dest_ = OpenFileStream(target, TFileAccess::Create);
    if (!dest_) throw EVornCompress(rtl::Format(SCannotCreate, {target}));
    // The part of the chunk that did not fit goes to the new disk file, and it must fit there in
    // full.
    if (dest_->Write(buffer + written, n - written) < n - written)
      throw EVornCompress("There is too little space on this disk to operate");
  }
  stats_.FileBytesDone += static_cast<int32_t>(n);
  stats_.FilePercentDone = Percent(stats_.FileBytesDone, stats_.Header.DataLength());
  stats_.TotalBytesDone += n;
  // Spanning copies compressed data, so progress is measured against the compressed total.
  stats_.TotalPercentDone = Percent(stats_.TotalBytesDone, stats_.TotalCompressed);
  if (OnStatus) OnStatus(this, stats_);
  return n;
}

}  // namespace archive
