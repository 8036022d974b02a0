// Lookups of a host directory's entries by name without regard to case, in the ANSI
// code page. Each directory looked up keeps its listing, held current by the kernel's
// change notifications (inotify), so that a lookup costs the same however large the
// directory is and still sees what other processes changed before it, until the
// listing is left idle for long beside lookups of other folders. Where no
// notification is to be had, each lookup reads the directory.
#pragma once
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

namespace win {

// The folded (AnsiUpperCase) ANSI form of a host name, as lookups compare it.
std::string FoldedHostName(const std::string& hostName);

// Brings the listings up to date with the changes notified so far. Lookups made at once
// after it, with caughtUp set, answer from them as they stand: many lookups, one look at
// the notifications.
void CatchFolderChanges();

// The host name of an entry of hostDir whose folded name is folded; false when there
// is none or hostDir is no directory. dirStatus: hostDir's own status just read, which
// spares reading it again; null when not at hand.
bool FindFoldedEntry(const std::string& hostDir, const std::string& folded, std::string& hostName,
                     const struct stat* dirStatus = nullptr, bool caughtUp = false);
// The same answered only from a listing made already on a disk file system of this host
// (nothing when there is none), the host name preferred where several entries fold alike.
std::optional<bool> FindListedEntry(const std::string& hostDir, const struct stat& dirStatus,
                                    const std::string& folded, const std::string& preferred,
                                    std::string& hostName, bool caughtUp = false);
// Calls visit with each host name of hostDir until it returns true; false when none did.
bool AnyEntry(const std::string& hostDir, const std::function<bool(const std::string&)>& visit);

// Drops every listing, when the machine closes (the code page may change).
void ForgetFolderListings();

}  // namespace win
