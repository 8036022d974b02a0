// What the install engine keeps for the whole life of the program: the lists of
// live install containers and install files, the shared archive component, the
// unique-id table, the files whose ActiveX registration is retried, the key of the
// program's install record and a few counters and texts. StartInstallState makes
// them before any form is created, StopInstallState frees them after the forms.
#pragma once
#include "archive/cmp_TNetInstallLocation.h"
#include "archive/cmp_TVornCompress.h"
#include "translator/exceptions_Translator.h"
#include "vcl/list.h"

namespace engine {

using rtl::AnsiString;

class TInstallContainer;
class TCustomInstallFile;

TRANSLATOR_DECLARE_IEXCEPTION(IEContainerList, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IECustomInstallFileList, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IENoTamberlyPath, translator::IException);

// Removes item, searched for from the end, where the objects freed first were added
// last; the index it had, or -1.
int RemoveFromEnd(vcl::TList& list, void* item);

// Install containers by reference; the list never frees them and refuses nil.
class TInstallContainerList : public vcl::TList {
  VCL_CLASS(TInstallContainerList, vcl::TList)
public:
  int Add(void* item) override;
  int Remove(void* item) { return RemoveFromEnd(*this, item); }
  TInstallContainer* Get(int index) const { return static_cast<TInstallContainer*>(TList::Get(index)); }
};

// Install files by reference; the list never frees them and refuses nil.
class TCustomInstallFileList : public vcl::TList {
  VCL_CLASS(TCustomInstallFileList, vcl::TList)
public:
  int Add(void* item) override;
  int Remove(void* item) { return RemoveFromEnd(*this, item); }
  TCustomInstallFile* Get(int index) const { return static_cast<TCustomInstallFile*>(TList::Get(index)); }
};

// One flag per unique file id (0 to MaxID), set while an install file holds the id.
// Beside them: the file each id belongs to among the files loaded or made outside
// loading, which a file ending its loading looks its own id up in; how many such
// files there are; and an id no lower one of which is free.
struct TUniqueIDTable {
  bool Initialized;
  bool Used[archive::TVornCompress::MaxID + 1];
  TCustomInstallFile* Holders[archive::TVornCompress::MaxID + 1];
  int Placed;
  int FirstFree;
};

extern TInstallContainerList* AllContainers;     // every live container, in creation order
extern TCustomInstallFileList* AllInstallFiles;  // every live install file
extern TCustomInstallFileList* FailedActiveX;    // registrations to try again after the tree
extern bool RaiseActiveXErrors;                  // a failed registration raises at once
extern archive::TVornCompress* SharedCompressor;  // reads the main archive; no owner
extern TUniqueIDTable UniqueIDTable;
extern AnsiString InstallRecordKey;  // under HKEY_LOCAL_MACHINE; empty without a record
extern int NameClashCounter;
// The folder of a net location that names no directory, by protocol.
extern AnsiString NetRootDirectories[2];

void StartInstallState();
void StopInstallState();

// Where the component development environment of the build machine keeps its
// library search path and its installation directory, and the two macros of the
// search path that stand for that directory.
inline constexpr const char* kEnvironmentLibraryKey = "\\Software\\Tamberly\\Component Designer\\Library";
inline constexpr const char* kEnvironmentKey = "\\Software\\Tamberly\\Component Designer";
inline constexpr const char* kEnvironmentRootMacros[2] = {"$(DESIGNER)", "$(DESIGNERROOT)"};
// The file that marks the toolkit's directory.
inline constexpr const char* kToolkitMarkerFile = "Q32W70.TXT";

// The first entry of the environment's library search path that holds the toolkit's
// marker file, without a trailing backslash. None: IENoTamberlyPath when strict,
// else the empty text.
AnsiString FindToolkitDirectory(bool strict);

}  // namespace engine
