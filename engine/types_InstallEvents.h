// The vocabulary the install objects share: the registered type of each class (the
// rank of a helper in its container's list), the negative event codes that
// Broadcast hands down, the information codes 1001 to 1016 that climb up through
// DoInformationEventControl, the parameter objects that travel with them, the install
// and distribution types, and the event types of install objects.
//
// A sender creates a parameter object (or a two-entry list: the install file, then
// the parameter), sends the code and frees it afterwards; receivers read it during
// the call only.
#pragma once
#include "archive/cmp_TNetInstallLocation.h"
#include "archive/types_FileHeaders.h"
#include "vcl/typinfo.h"

namespace engine {

using rtl::AnsiString;

class TInstallContainer;
class TCustomInstallFile;

// Registered types.
inline constexpr int rtGroup = 500;
inline constexpr int rtFileContainer = 1000;
inline constexpr int rtFile = 2000;  // the lowest type that hears broadcasts
inline constexpr int rtODBCDrivers = 2750;
inline constexpr int rtODBCSources = 2875;
inline constexpr int rtBDEAliases = 3000;
inline constexpr int rtINIFiles = 4000;
inline constexpr int rtLinkGroup = 7000;
inline constexpr int rtLink = 8000;
inline constexpr int rtRegistry = 8500;
inline constexpr int rtLastPass = 8700;
inline constexpr int rtDialog = 9000;

// Broadcast codes.
inline constexpr int evProcessIncluded = -999;
inline constexpr int evFileStatus = -998;         // TFileStatusParameter
inline constexpr int evReplacing = -997;          // the install file
inline constexpr int evOperationDone = -996;
inline constexpr int evGoodInstall = -995;
inline constexpr int evBadInstall = -994;
inline constexpr int evNewDisk = -993;            // list: install file, TDiskParameter
inline constexpr int evContainerInstall = -992;
inline constexpr int evLinkGroupInstall = -991;
inline constexpr int evBeforeProcess = -990;
inline constexpr int evAfterProcess = -989;
inline constexpr int evDownloadStatus = -988;     // TDownloadStatusParameter
inline constexpr int evReboot = -987;
inline constexpr int evAfterInitialized = -986;
inline constexpr int evBeforeReadArchiveInfo = -984;
inline constexpr int evAfterReadArchiveInfo = -983;
inline constexpr int evShowLicense = -981;
inline constexpr int evBeforeInstall = -980;
inline constexpr int evAfterGoodInstall = -979;
inline constexpr int evAfterBadInstall = -978;
inline constexpr int evStatusPush = -974;         // TMessageParameter
inline constexpr int evStatusPop = -973;
inline constexpr int evProcessLink = -970;
inline constexpr int evProcessLinkGroup = -969;
inline constexpr int evProcessRegistry = -968;

// Information codes.
inline constexpr int icFileInstalled = 1001;       // the install file
inline constexpr int icBeforeFileInstall = 1002;   // the install file
inline constexpr int icReplacing = 1003;           // the install file
inline constexpr int icBeforeCompress = 1004;      // the install file
inline constexpr int icAfterCompress = 1005;       // the install file
inline constexpr int icBeforeCopy = 1006;          // the install file
inline constexpr int icAfterCopy = 1007;           // the install file
inline constexpr int icInstallProgress = 1008;     // list: install file, TFileStatusParameter
inline constexpr int icCompressProgress = 1009;    // as 1008
inline constexpr int icCopyProgress = 1010;        // as 1008
inline constexpr int icNewDisk = 1011;             // list: install file, TDiskParameter
inline constexpr int icContainerStart = 1012;      // the sub-container
inline constexpr int icContainerEnd = 1013;        // the sub-container
inline constexpr int icDownloadProgress = 1014;    // TDownloadStatusParameter
inline constexpr int icFileSkippedByEvent = 1015;  // the install file
inline constexpr int icFileSkippedByRule = 1016;   // the install file

// The install type of the run; itCustom selects every included object.
VCL_ENUM(TInstallType, itFull, itDefault, itCompact, itCustom)
using TInstallTypeSet = vcl::TSet<TInstallType>;

// How the archives reach the installation.
VCL_ENUM(TDistributeType, dtTraditional, dtWeb, dtTraditionalNet)

// The text of a status broadcast.
class TMessageParameter : public vcl::TObject {
  VCL_CLASS(TMessageParameter, vcl::TObject)
public:
  AnsiString Text;
};

// A new-disk request: the disk asked for and where it is read; a receiver may
// change Path.
class TDiskParameter : public vcl::TObject {
  VCL_CLASS(TDiskParameter, vcl::TObject)
public:
  int NewDisk;
  AnsiString Path;
};

// Progress of a copy, compression or installation. Each file container overwrites
// the totals with its own before it passes the code on.
class TFileStatusParameter : public vcl::TObject {
  VCL_CLASS(TFileStatusParameter, vcl::TObject)
public:
  int BytesOfFile;
  int FilePercentDone;
  AnsiString FileName;
  archive::TlzhFileStats FileStats;
  int TotalBytesDone;
  int TotalPercentDone;
};

// Progress of a download.
class TDownloadStatusParameter : public vcl::TObject {
  VCL_CLASS(TDownloadStatusParameter, vcl::TObject)
public:
  int Bytes;       // the block just received
  AnsiString FileName;
  int FileSize;    // of the remote file
  int TotalBytes;  // received so far
  int Percent;     // 0 when the remote size is 0
};

using TInstallContainerNotifyEvent = vcl::TEvent<void(TInstallContainer* Container)>;
using TAfterInstallObjectsEvent = vcl::TEvent<void(TInstallContainer* Container, bool WasAborted)>;
using TInstallFileNotifyEvent = vcl::TEvent<void(TCustomInstallFile* InstallFile)>;
using TInstallFileStatusEvent =
    vcl::TEvent<void(TCustomInstallFile* InstallFile, int FilePercentDone, int TotalPercentDone)>;
using TInstallFileNewDiskEvent = vcl::TEvent<void(TCustomInstallFile* InstallFile, int NewDisk, AnsiString& Path)>;
using archive::TDataReceivedEvent;

}  // namespace engine
