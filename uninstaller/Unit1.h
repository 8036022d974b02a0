// The uninstaller's only form. Started with the product name, it shows a checklist;
// Start works through the product's uninstall record step by step, ticking each
// step, then deletes (or schedules the deletion of) the program's own file and, last,
// the record: a run killed anywhere leaves the record until the job is done.
#pragma once
#include "uninstaller/routines_SharedCounts.h"
#include "vcl/com_ctrls.h"
#include "vcl/forms.h"

namespace uninstaller {

using rtl::AnsiString;

// The registry step's records, sorted by key path without case.
class TSortableStringList : public vcl::TStringList {
  VCL_CLASS(TSortableStringList, vcl::TStringList)
};

// One registry record: its own subkey in the uninstall record and its root.
class TKeyInfoObject : public vcl::TObject {
  VCL_CLASS(TKeyInfoObject, vcl::TObject)
public:
  AnsiString RecordPath;
  int32_t RootIndex;
};

class TForm1 : public vcl::TForm {
  VCL_CLASS(TForm1, vcl::TForm)
  VCL_PUBLISHED_METHODS(TForm1)
public:
  void FormCreate(vcl::TObject* Sender);
  void FormDestroy(vcl::TObject* Sender);
  void StartBtnClick(vcl::TObject* Sender);
  void CloseBtnClick(vcl::TObject* Sender);

  // The removal steps, each on the record at UninstallKey().
  void RemoveAliases();
  void RemoveActiveX();
  void RemoveFiles();
  void RemoveINIEntries();
  void RemoveBDE();
  void RemoveDirectories();
  bool RemoveRegistryKeys();  // false when a registry record was unusable

  // A Yes/No question; true only for Yes.
  bool ConfirmSharedFileDelete(const AnsiString& path);

  const AnsiString& UninstallName() const { return FUninstallName; }
  const AnsiString& UninstallKey() const { return FUninstallKey; }
  vcl::TStringList* Directories() const { return FDirectories; }
  vcl::TCheckBox* StepBox(const AnsiString& name) const;
  vcl::TProgressBar* ProgressBar() const;

  // How long the ActiveX step waits for an EXE server to unregister, in milliseconds.
  uint32_t LocalServerTimeout;

private:
  // Where the record lists a file: the record's subkey and the value's name.
  struct TListedFile {
    AnsiString Key;
    AnsiString Name;
  };
  // The recorded path to work on, normalized (a blank one as it is); false for one that
  // could name anything, which is noted for the closing message and left alone.
  bool AcceptRecordedPath(const AnsiString& recorded, AnsiString& path);
  // Whether a rename at the next start of Windows has as its source or target a file
  // that the record lists, or the program's own, by long or short path.
  bool RenamedAtRestart() const;
  // Whether the path's drive is there; a drive found is not looked at again.
  bool OnPresentDrive(const AnsiString& path);
  // The closing message's text, followed by the recorded paths that were left alone.
  AnsiString ClosingMessage(const AnsiString& text) const;
  // Adds the directory of path, upper-cased, unless it is listed already; the
  // directory as ExtractFileDir gives it.
  AnsiString AddDirectory(const AnsiString& path);
  // The shared-count decision for path; unshared is what no count at all means.
  // remove is true when the file is gone or its deletion is scheduled: only then
  // does its count go. A count to be lowered is noted in its listing first, and the
  // listing goes once the count is written.
  void RemoveSharedFile(SharedCounts& counts, const AnsiString& path, const TListedFile& listed,
                        bool askWithoutCount, const std::function<bool(const AnsiString&)>& remove);
  // Deletes the file; one in use is scheduled for deletion at the restart. False
  // when a file stays there (a path that names no file is true).
  bool DeleteOrSchedule(const AnsiString& file);
  // Schedules the file's deletion at the restart: true, or raises when that cannot be
  // arranged (the run stops and keeps the record).
  bool ScheduleDeletion(const AnsiString& file);
  // Removes dir when it is empty, unless it is a drive's root or one of the machine's
  // own folders; its parents stay, as no recorded file named them.
  void RemoveEmptyDirectory(const AnsiString& dir);
  // The machine's own folders, upper-cased, read at the first call of a run.
  const vcl::TStringList* MachineFolders();
  // Schedules the removal at the restart of each collected directory, and of dir,
  // that holds nothing but what is scheduled; raises when a scheduling fails.
  void ScheduleDirectoriesAtReboot(const AnsiString& dir);
  bool HoldsOnlyScheduled(const AnsiString& dir) const;
  // Hands each value of the record key to each, with progress; a listing whose
  // count was being lowered when a run ended is finished instead. False when there
  // is no such key. The key stays until the directories are gone, so that a rerun
  // still knows them.
  bool WalkRecordKey(const AnsiString& key, SharedCounts& counts,
                     const std::function<void(const AnsiString&, const TListedFile&)>& each);
  // Deletes the ActiveX and Files parts of the record.
  void DeleteFileRecords();
  // Shows the step's box, runs the step, ticks the box.
  void RunStep(const char* box, const std::function<void()>& step);
  // Runs the step with its changes to the machine in one transaction. A kill loses
  // them; a rerun makes them again, as every step works from the record it keeps.
  void RunBatched(const std::function<void()>& step);
  void RunStepWithProgress(const char* box, const std::function<void()>& step);

  AnsiString FUninstallName;
  AnsiString FUninstallKey;
  vcl::TStringList* FDirectories;
  vcl::TStringList* FScheduled;  // upper-cased paths to be deleted at the restart
  vcl::TStringList* FSkipped;    // recorded paths left alone, as recorded
  AnsiString FPresentDrives;     // upper-case letters of the drives found there
  vcl::TStringList* FMachineFolders;
};

extern TForm1* Form1;

// Entries of the directory part of path (up to its last backslash), of any
// attributes, without "." and ".." and blank names.
int CountDirectoryEntries(const AnsiString& path);
// Loads the file as a library and calls its DllUnregisterServer, if any.
void UnregisterInProcServer(const AnsiString& path);
// Starts path with " /UNREGSERVER", hidden, and waits for it to end; false when it
// still runs after timeout milliseconds.
bool UnregisterLocalServer(const AnsiString& path, uint32_t timeout);
// Deletes the recorded values from each record's key, deepest key first, and the keys
// left empty. Always true.
bool RemoveRegistryEntries(TSortableStringList* records);
AnsiString AnsiToOemString(const AnsiString& s);

}  // namespace uninstaller
