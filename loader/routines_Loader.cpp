/*
 * RunLoader calls the other functions in a fixed order. It reads the trailer to choose the
 * archive, removes old folders, makes its own folder and marker, unpacks, builds the command line,
 * starts the program and waits for it. From the folder's creation until the program has started,
 * any raised error first closes the marker and deletes the folder, then reaches the message box.
 * After that the folder is left in place.
 */
#include "loader/routines_Loader.h"

#include "archive/cmp_TVornCompress.h"
#include "engine/routines_TemporaryCopies.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "support/routines_API.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/message_box.h"
#include "win/processes.h"

namespace loader {

namespace {

// Keeps a path with spaces as one argument on the command line.
AnsiString Quoted(const AnsiString& text) { return "\"" + text + "\""; }

AnsiString WithoutTrailingBackslash(AnsiString path) {
  // A drive root keeps its backslash: "D:\setup\" becomes "D:\setup", but "C:\" is only three
  // characters and stays as it is.
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

bool ReadTrailer(const AnsiString& path, TExtractionInfo& info) {
  // Existence is checked first, so a missing file raises an error instead of reading as a file
  // without a trailer.
  if (!vcl::FileExists(path)) throw rtl::Exception(rtl::Format("Cannot read the setup file %s", {path}));
  int64_t size = 0;
  // False means no trailer: the caller then looks for setup.1 beside the file.
  if (!engine::TryReadExtractionInfo(path, info, &size)) return false;
  // A trailer that places no installation program is an error, not a reason to look beside the
  // file.
  if (!engine::PlacesSetup1(info, size))
    throw rtl::Exception(rtl::Format("The setup file %s holds no installation program", {path}));
  return true;
}

AnsiString MakePrivateDirectory(win::HANDLE& marker) {
  char temp[win::MAX_PATH + 1] = {};
  if (win::GetTempPath(sizeof temp, temp) == 0) throw rtl::Exception(win::SysErrorMessage(win::GetLastError()));
  const AnsiString dir = support::CreateUniqueFolder(temp, engine::kLoaderFolderPrefix);
  marker = vcl::FileCreate(dir + "\\" + kLoaderMarkerFile);
  if (marker == win::INVALID_HANDLE_VALUE) {
    // The error text is taken before DeleteFolderTree, which could replace the last error.
    const AnsiString error = win::SysErrorMessage(win::GetLastError());
    support::DeleteFolderTree(dir);
    throw rtl::Exception(rtl::Format("Cannot create the folder %s: %s", {dir, error}));
  }
  return dir;
}

std::vector<AnsiString> UnpackArchive(const AnsiString& archivePath, int32_t offset, const AnsiString& dir) {
  std::vector<AnsiString> names;
  // Owned frees the compressor and the list on every path out, including a raise.
  vcl::Owned<archive::TVornCompress> compressor(archive::TVornCompress::Create(nullptr));
  vcl::Owned<vcl::TStringList> entries(vcl::TStringList::Create());
  compressor->SetCompressedFile(archivePath);
  compressor->Offset = offset;
  compressor->Overwrite = support::owAlways;
  compressor->ExtractDirectory = dir;
  // The headers must be read before FileCount and GetFileStats give anything.
  compressor->ReadHeaders();
  for (int i = 0; i < compressor->FileCount(); ++i) {
    archive::TlzhFileStats stats;
    compressor->GetFileStats(i, stats);
    // Every entry's name goes into the list, so the whole archive is extracted.
    entries->Add(stats.FileName);
  }
  // Each entry's last report comes with the name it is written under. Two entries
  // under one name would put the later one in place of the program.
  compressor->OnStatus = [&](archive::TVornCompress* sender, const archive::TlzhFileStats& stats) {
    // Only the final report of each entry counts, so each written name is recorded once.
    if (!stats.FileFinished) return;
    // The names are compared without case. A second entry under a name already written raises an
    // error.
    for (const AnsiString& name : names)
      if (rtl::SameText(name, sender->DestFileName))
        throw rtl::Exception(rtl::Format("The archive %s holds two entries named %s", {archivePath, name}));
    // Names are recorded in the order they are written, so names.front() is the first entry.
    names.push_back(sender->DestFileName);
  };
  compressor->SetFilesToProcess(entries.get());
  compressor->ExtractFiles();
  // A cancelled extraction is an error rather than a shorter list of names.
  if (compressor->Abort) throw rtl::Exception(rtl::Format("Unpacking %s was cancelled", {archivePath}));
  return names;
}

AnsiString InstallCommandLine(const AnsiString& program, const AnsiString& setupDir, const AnsiString& setupName,
                              bool floppies) {
  // For example, program "C:\T\x\inst.exe", setupDir "D:\disk1", setupName "setup.exe" and
  // floppies true give "C:\T\x\inst.exe" "-sD:\disk1" "-esetup.exe" -c -f, each of the first three
  // in double quotes.
  AnsiString line = Quoted(program) + " " + Quoted("-s" + setupDir);
  // On a floppy set the name is empty, so -e is left out.
  if (!setupName.empty()) line += " " + Quoted("-e" + setupName);
  line += " -c";
  if (floppies) line += " -f";
  return line;
}

int RunLoader(const AnsiString& setupPath, const std::vector<AnsiString>& arguments) {
  try {
    bool floppies = false;
    // Any argument matches, in any position and any case, so "*todisk" counts too.
    for (const AnsiString& argument : arguments)
      if (rtl::CompareText(argument, kFloppyArgument) == 0) floppies = true;
    // ExtractFilePath keeps the trailing backslash. It is removed here for -s and for joining with
    // "\\".
    const AnsiString setupDir = WithoutTrailingBackslash(vcl::ExtractFilePath(setupPath));
    TExtractionInfo info;
    // These defaults assume the archive is inside the loader's own file.
    AnsiString archivePath = setupPath;
    AnsiString setupName = vcl::ExtractFileName(setupPath);
    if (!ReadTrailer(setupPath, info)) {
      // The loader alone, as on a floppy set: setup.1 lies beside it.
      archivePath = setupDir + "\\" + kSetupArchiveName;
      // An empty name leaves -e off the command line.
      setupName.clear();
      if (!vcl::FileExists(archivePath))
        throw rtl::Exception(rtl::Format("%s holds no installation and no %s lies beside it", {setupPath, AnsiString(kSetupArchiveName)}));
    }
    // The folders of earlier runs that were killed, before this run makes its own.
    engine::RemoveLeftCopies();
    win::HANDLE marker = win::INVALID_HANDLE_VALUE;
    // MakePrivateDirectory either sets marker or raises after deleting its own folder, so no
    // cleanup is owed here yet.
    const AnsiString dir = MakePrivateDirectory(marker);
    // The process handles are valid only after CreateProcess has succeeded.
    win::PROCESS_INFORMATION process{};
    try {
      const std::vector<AnsiString> names = UnpackArchive(archivePath, info.Setup1Start, dir);
      if (names.empty()) throw rtl::Exception(rtl::Format("The archive %s is empty", {archivePath}));
      const AnsiString program = dir + "\\" + names.front();
      const AnsiString command = InstallCommandLine(program, setupDir, setupName, floppies);
      // Only the size field is set; the rest is zero.
      win::STARTUPINFO startup{sizeof(win::STARTUPINFO), 0, 0};
      // Handles are not inherited, so the marker stays held by this process alone. The program
      // runs with the private folder as its working directory.
      if (!win::CreateProcess(nullptr, command.c_str(), nullptr, nullptr, win::FALSE, 0, nullptr, dir.c_str(),
                              &startup, &process))
        throw rtl::Exception(rtl::Format("Cannot start %s: %s", {program, win::SysErrorMessage(win::GetLastError())}));
    } catch (...) {
      // Nothing runs from the folder: it goes, with whatever was unpacked into it.
      vcl::FileClose(marker);
      // The marker is closed first so that the folder's deletion can remove it.
      support::DeleteFolderTree(dir);
      // Rethrown to the outer handler, which shows the message and returns 1.
      throw;
    }
    // The running program's own file now keeps other runs from taking the folder for
    // a killed one's, and the cleanup may remove the marker with it.
    vcl::FileClose(marker);
    // The thread handle is not needed; only the process handle is waited on.
    win::CloseHandle(process.hThread);
    // setup.exe ends with the installation and reports how it went.
    win::WaitForSingleObject(process.hProcess, win::INFINITE);
    win::DWORD status = 1;
    // The status stays 1 when the exit code cannot be read.
    if (!win::GetExitCodeProcess(process.hProcess, &status)) status = 1;
    win::CloseHandle(process.hProcess);
    // An exit code above the int range wraps to a negative value.
    return static_cast<int>(status);
  } catch (const rtl::Exception& e) {
    win::ShowPlainMessage(e.Message());
    return 1;
  }
}

}  // namespace loader
