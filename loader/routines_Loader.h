// The loader program, the head of a self-extracting setup.exe. It finds the archive
// setup.1 (inside its own file, located by the 56-byte trailer at its end, or beside
// itself on a floppy set, whose setup.exe is the loader alone), unpacks its entries
// into a new directory of its own below the machine's temporary folder, marks that
// directory as made by it, and starts the first entry (the installation program)
// there, by the name it was written under, with "-s" (the setup file's directory),
// "-e" (the setup file's name, only when the archives are inside it), "-c" (the copy
// may be removed by the cleanup) and "-f" when it was given "*TODISK". When
// unpacking or starting fails, the directory goes again. Before it makes its own,
// it removes the directories that killed runs left (engine/routines_TemporaryCopies.h).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/cmp_TInstall.h"  // kLoaderMarkerFile, which the cleanup looks for
#include "engine/routines_SelfExtractor.h"
#include "rtl/strings.h"
#include "win/types.h"

namespace loader {

using engine::kLoaderMarkerFile;
using engine::TExtractionInfo;
using rtl::AnsiString;

inline constexpr const char* kSetupArchiveName = "setup.1";
inline constexpr const char* kFloppyArgument = "*TODISK";

// Reads the trailer of the file; false when the file ends in no trailer (its length
// byte and signature are checked). Raises when the file cannot be read or the
// trailer places no installation program (setup.1 inside the file ahead of it).
bool ReadTrailer(const AnsiString& path, TExtractionInfo& info);
// Makes a new directory below the machine's temporary folder holding the marker
// file, which stays open without sharing in marker (closed by the caller) so that
// no other run takes the folder for a killed one's; returns its path without a
// trailing backslash.
AnsiString MakePrivateDirectory(win::HANDLE& marker);
// Extracts every entry of the archive that starts at offset in the file into dir;
// returns the names the entries were written under, in archive order. Two entries
// written under one name are refused.
std::vector<AnsiString> UnpackArchive(const AnsiString& archivePath, int32_t offset, const AnsiString& dir);
// The installation program's command line.
AnsiString InstallCommandLine(const AnsiString& program, const AnsiString& setupDir, const AnsiString& setupName,
                              bool floppies);
// The whole loader: setupPath is its own file, arguments its command-line arguments.
// Waits for the installation program and returns its exit status (1 when the
// loader itself fails; its errors are shown in the machine's plain message box).
int RunLoader(const AnsiString& setupPath, const std::vector<AnsiString>& arguments);

}  // namespace loader
