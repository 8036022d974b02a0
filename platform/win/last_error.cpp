/*
 * Keeps the last error per thread and converts codes. SysErrorMessage maps a Windows code to a
 * fixed English text, and ErrorFromErrno maps a host errno to a Windows code. Neither conversion
 * reads or changes the stored error.
 */
#include "win/last_error.h"

#include <cerrno>

#include "win/registry.h"
#include "win/restart.h"
#include "win/version_info.h"

namespace win {

namespace {
// Because this is thread_local, each thread starts at ERROR_SUCCESS and sees only the codes it set
// itself. An error set on one thread never shows in another thread's GetLastError.
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return lastError; }
// Nothing here clears the code on success, so it keeps its value until the next SetLastError on
// the same thread.
void SetLastError(DWORD error) { lastError = error; }

std::string SysErrorMessage(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
    case ERROR_TOO_MANY_OPEN_FILES: return "The system cannot open the file.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough storage is available to process this command.";
    case ERROR_BAD_FORMAT: return "An attempt was made to load a program with an incorrect format.";
    case ERROR_NOT_SAME_DEVICE: return "The system cannot move the file to a different disk drive.";
    case ERROR_NO_MORE_FILES: return "There are no more files.";
    case ERROR_GEN_FAILURE: return "A device attached to the system is not functioning.";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process.";
    case ERROR_HANDLE_EOF: return "Reached the end of the file.";
    case ERROR_NOT_SUPPORTED: return "The request is not supported.";
    case ERROR_BAD_NETPATH: return "The network path was not found.";
    case ERROR_FILE_EXISTS: return "The file exists.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_DISK_FULL: return "There is not enough space on the disk.";
    case ERROR_INSUFFICIENT_BUFFER: return "The data area passed to a system call is too small.";
    case ERROR_INVALID_NAME: return "The filename, directory name, or volume label syntax is incorrect.";
    case ERROR_MOD_NOT_FOUND: return "The specified module could not be found.";
    case ERROR_PROC_NOT_FOUND: return "The specified procedure could not be found.";
    case ERROR_NEGATIVE_SEEK:
      return "An attempt was made to move the file pointer before the beginning of the file.";
    case ERROR_DIR_NOT_EMPTY: return "The directory is not empty.";
    case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.";
    // The "%1" is returned as it stands; nothing here puts a name in its place.
    case ERROR_BAD_EXE_FORMAT: return "%1 is not a valid Win32 application.";
    case ERROR_DIRECTORY: return "The directory name is invalid.";
    case ERROR_INVALID_FUNCTION: return "Incorrect function.";
    case ERROR_INVALID_DRIVE: return "The system cannot find the drive specified.";
    case ERROR_CURRENT_DIRECTORY: return "The directory cannot be removed.";
    case ERROR_NOT_READY: return "The device is not ready.";
    case ERROR_LOCK_VIOLATION:
      return "The process cannot access the file because another process has locked a portion of the file.";
    case ERROR_BAD_PATHNAME: return "The specified path is invalid.";
    case ERROR_FILENAME_EXCED_RANGE: return "The filename or extension is too long.";
    case ERROR_CALL_NOT_IMPLEMENTED: return "This function is not supported on this system.";
    case ERROR_MORE_DATA: return "More data is available.";
    case ERROR_NO_MORE_ITEMS: return "No more data is available.";
    case ERROR_BADKEY: return "The configuration registry key is invalid.";
    case 1012: return "The configuration registry key could not be read.";  // ERROR_CANTREAD
    case 1013: return "The configuration registry key could not be written.";  // ERROR_CANTWRITE
    case ERROR_KEY_DELETED:
      return "Illegal operation attempted on a registry key that has been marked for deletion.";
    case ERROR_NOT_ALL_ASSIGNED: return "Not all privileges or groups referenced are assigned to the caller.";
    case ERROR_NO_SUCH_PRIVILEGE: return "A specified privilege does not exist.";
    case ERROR_PRIVILEGE_NOT_HELD: return "A required privilege is not held by the client.";
    case ERROR_RESOURCE_DATA_NOT_FOUND: return "The specified image file did not contain a resource section.";
    case ERROR_RESOURCE_NAME_NOT_FOUND: return "The specified resource name cannot be found in the image file.";
    // Any code without a case gets its number, so 9999 gives "System error 9999.".
    default: return "System error " + std::to_string(error) + ".";
  }
}

DWORD ErrorFromErrno(int error) {
  // Pass errno as read right after the failing host call, before another call can change it.
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    // ENOTDIR means some part of the path is not a directory, so it is reported as the path, not
    // the file, not being found.
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    // Four errnos share one code: a permission denial, a read-only file system and a directory met
    // where a file was wanted all read as "Access is denied."
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    // Running out of space and going over quota both report a full disk.
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    // A busy resource and a busy executable file both report a sharing violation.
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    // Every errno without a case, such as EIO, becomes ERROR_GEN_FAILURE, so the exact host cause
    // does not survive the mapping.
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace win
