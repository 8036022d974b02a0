// TVornCompress, the archive component: pointed at one archive file, it compresses
// a list of files into it, extracts entries from it under the overwrite rules,
// copies plain files under the same rules and rewrites an archive as a set of disk
// files. It keeps the archive's directory, a table from entry ids to entries, and
// the progress record that every operation hands to its events.
//
// Compressing and extracting share one failure policy: cancellation (EvcAborted)
// fires OnAborted and returns, EAbort returns, any other exception sets Abort and
// propagates. Spanning treats EAbort like any other exception; the plain copy has
// no policy of its own.
#pragma once
#include <array>

#include "archive/routines_ArchiveFiles.h"
#include "archive/types_FileHeaders.h"
#include "archive/zlib_Streams.h"
#include "support/types_Tamberly.h"
#include "vcl/component.h"
#include "vcl/file_stream.h"
#include "win/types.h"

namespace archive {

class TVornCompress;

using TlzhFileStatsEvent = vcl::TEvent<void(TVornCompress* VornCompress, const TlzhFileStats& FileStats)>;
using TlzhNewDiskEvent = vcl::TEvent<void(TVornCompress* VornCompress, int DiskNumber, AnsiString& Path)>;

// How an install file's archive is written in build mode: lzcOnlyAdd adds to it.
VCL_ENUM(TlzhCommand, lzcOverwrite, lzcOnlyAdd)

// How a disk file is opened.
enum class TDiskOpenMode { Read, ReadWrite };

class TVornCompress : public vcl::TComponent {
  VCL_CLASS(TVornCompress, vcl::TComponent)
public:
  static constexpr int MaxID = 1999;

  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;

  // Fires OnFullDisk when assigned, else raises EvcDiskFull "The disk is full".
  virtual void DiskFull();

  void ReadHeaders();
  int FileCount();
  void GetFileStats(int n, TlzhFileStats& stats);
  int IndexOfID(int id);  // -1 when no entry carries the id

  void CompressFiles(bool addToExisting, int id);
  void ExtractFiles();
  // While set, ExtractFiles leaves the archive open for the next call, which reads on
  // from it when it extracts from the same disk file and the directory was not read
  // anew meanwhile (an install run extracts file by file): not on a removable drive,
  // whose medium may change, nor after a failure. Cleared, or when the component
  // compresses, spans or is freed, it is closed.
  void SetKeepArchiveOpen(bool keep);
  // What a check just made found at target, whose folder the caller has made sure of:
  // the next ExtractFiles takes it for its first entry when that entry goes to the
  // very same path, instead of looking again. Forgotten at the end of that call.
  void TargetChecked(const AnsiString& target, bool exists);
  void CopyPlainFile(const AnsiString& source, const AnsiString& dest);
  void SpanToDisks(const AnsiString& destDir, const AnsiString& destName);
  // Closes stream, finds disk file `disk` of the archive called name (asking
  // OnNewDisk for it when missing), updates name to the path found and opens it.
  void OpenDiskFile(vcl::TStream*& stream, int disk, TDiskOpenMode mode, AnsiString& name);

  const AnsiString& CompressedFile() const { return compressedFile_; }
  void SetCompressedFile(const AnsiString& value);
  vcl::TStrings* FilesToProcess() const { return filesToProcess_; }
  // Drops the blank lines of list itself, then copies it.
  void SetFilesToProcess(vcl::TStrings* list);

  // Published state.
  bool Abort;
  TCompressionLevel CompressionLevel;
  AnsiString ExtractDirectory;
  int Offset;
  support::TOverwriteType Overwrite;

  vcl::TNotifyEvent OnAborted;
  TlzhFileStatsEvent OnAfterAdding;
  TlzhFileStatsEvent OnBeforeAdding;
  TlzhFileStatsEvent OnAfterExtracting;  // declared for compatibility; never fired
  TlzhFileStatsEvent OnBeforeExtracting;
  vcl::TNotifyEvent OnFullDisk;
  TlzhFileStatsEvent OnListing;  // declared for compatibility; never fired
  TlzhNewDiskEvent OnNewDisk;
  TlzhFileStatsEvent OnReplace;
  TlzhFileStatsEvent OnStatus;

  // The name the current entry is extracted under; handlers may change it.
  AnsiString DestFileName;
  // Set by a handler to keep the existing target of the current entry.
  bool SkipFile;

private:
  enum class TOperationKind { None, Compressing, Extracting };

  void ResetIDs();
  void EntryStats(const TFileHeader& header);
  void CompressEntries(vcl::TStream& archive, int id);
  void AddEntry();
  void CompressProgress(vcl::TObject* sender);
  // Extracts the entry; a failure's message names it and the archive.
  void ExtractEntry(const AnsiString& line);
  void ExtractNamedEntry(const AnsiString& line);
  // Raises EvcAborted when Abort is set or the user cancelled the copy.
  void CheckAborted();
  void OpenSourceDisk(int disk);  // the disk file to extract from
  // The count of bytes written to target; the entry's data starts at position in the source.
  int64_t InflateCurrent(vcl::TStream& target, int64_t position);
  // One block of the current entry; 0 at its end (sourceLast: its last byte in the source).
  int64_t CopySpanChunk(int64_t sourceLast, AnsiString& destDir, const AnsiString& destName);
  void WriteToTarget(vcl::TStream& target, const uint8_t* data, int64_t count);
  // The failure policy of compressing and extracting, run inside a catch block.
  void ApplyFailurePolicy();
  // The archive headers_ was last written to by CompressFiles, with its size and time
  // of last write then: adding to it again needs no reading of the list.
  struct WrittenArchive {
    AnsiString path;
    int64_t size = 0;
    win::FILETIME written{};
  };
  // Whether archive is the one kept says headers_ was written to, unchanged since.
  bool Unchanged(const WrittenArchive& kept, vcl::TFileStream& archive) const;

  AnsiString compressedFile_;
  vcl::TStrings* filesToProcess_;
  TFileHeaders* headers_;
  bool headersLoaded_;
  WrittenArchive written_;
  TOperationKind operationKind_;
  std::array<int, MaxID + 1> ids_;
  TlzhFileStats stats_;
  TFileHeader* currentHeader_;
  int currentDisk_;
  vcl::TStream* source_;
  int sourceDisk_;           // the disk file source_ reads while extracting
  AnsiString sourceFile_;    // its path
  bool sourceFixed_;         // it lies on a drive whose medium stays
  bool keepArchiveOpen_;
  AnsiString forcedFolder_;  // the folder this extraction last made sure of
  // The check TargetChecked handed on, while not yet taken (empty path: none).
  AnsiString checkedTarget_;
  bool checkedExists_;
  bool lastOfCall_;          // the entry extracted is the last one the call names
  vcl::TStream* dest_;
  TZlibState deflateState_;
  TZlibState inflateState_;
  TGatheredWrites targetWrites_;  // the inflated blocks of the current entry
  TReadAhead sourceAhead_;        // the bytes of source_ read ahead
};

}  // namespace archive
