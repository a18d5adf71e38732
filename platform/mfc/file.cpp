/*
 * Wraps a Win32 file handle and turns system errors into CFileException objects. Open reports
 * failure through its return value and an optional error object, while the opening constructor,
 * Read, Write, Flush, Close and GetLength throw. INVALID_HANDLE_VALUE marks a closed file, and
 * Open, Flush, Close and Abort test for it. The file name is kept for use in later exceptions.
 */
#include "mfc/afx.h"

CFileException::CFileException(int cause, LONG osError, LPCWSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : u"") {}

// Several system codes share one cause, and unlisted ones become genericException, so the original
// code is worth keeping beside the result.
int CFileException::OsErrorToException(LONG osError) {
  switch (static_cast<DWORD>(osError)) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT: return hardIO;
    default: return genericException;
  }
}

void AfxThrowFileException(int cause, LONG osError, LPCWSTR fileName) {
  throw new CFileException(cause, osError, fileName);
}

namespace {

[[noreturn]] void ThrowLastError(const std::u16string& fileName) {
  // Read the error code first, since any further system call could replace it.
  const LONG error = static_cast<LONG>(GetLastError());
  AfxThrowFileException(CFileException::OsErrorToException(error), error, fileName.c_str());
}

}  // namespace

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE) {}

// A constructor cannot return FALSE, so the details Open puts into the local error object are
// thrown as a new exception.
CFile::CFile(LPCWSTR fileName, UINT openFlags) : m_hFile(INVALID_HANDLE_VALUE) {
  CFileException error;
  if (!Open(fileName, openFlags, &error))
    AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName.c_str());
}

// Uses Abort rather than Close because Abort ignores a failed close, and a destructor must not
// throw.
CFile::~CFile() { Abort(); }

BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error) {
  auto fail = [&](int cause, LONG osError) {
    if (error) {
      error->m_cause = cause;
      error->m_lOsError = osError;
      error->m_strFileName = fileName ? fileName : u"";
    }
    return FALSE;
  };
  // An object that already holds a file is refused rather than reopened; call Close first. The -1
  // stands in for a system code, as no system call has failed.
  if (m_hFile != INVALID_HANDLE_VALUE || !fileName) return fail(CFileException::genericException, -1);

  DWORD access = 0;
  switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: return fail(CFileException::genericException, -1);
  }
  DWORD share = 0;
  switch (openFlags & 0x70) {
    case shareCompat:
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    // Any other sharing value leaves share at 0, which denies all further opens while the handle
    // exists.
    default: break;
  }
  // modeCreate alone empties an existing file; with modeNoTruncate its contents are kept. Without
  // modeCreate the file must exist, and modeNoTruncate has no effect.
  const DWORD disposition = (openFlags & modeCreate) ? ((openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS)
                                                     : OPEN_EXISTING;
  HANDLE h = CreateFileW(fileName, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const LONG osError = static_cast<LONG>(GetLastError());
    return fail(CFileException::OsErrorToException(osError), osError);
  }
  // Members change only after success, so a failed Open leaves the object closed.
  m_hFile = h;
  m_strFileName = fileName;
  return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  DWORD read = 0;
  if (!ReadFile(m_hFile, buffer, count, &read, nullptr)) ThrowLastError(m_strFileName);
  // Fewer bytes than requested, or 0 at the end of the file, is a normal result and does not
  // throw.
  return read;
}

void CFile::Write(const void* buffer, UINT count) {
  DWORD written = 0;
  if (!WriteFile(m_hFile, buffer, count, &written, nullptr)) ThrowLastError(m_strFileName);
  // A short write that the system reports as successful is treated as a full disk.
  if (written != count) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName.c_str());
}

void CFile::Flush() {
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  if (!FlushFileBuffers(m_hFile)) ThrowLastError(m_strFileName);
}

void CFile::Close() {
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  HANDLE h = m_hFile;
  // Cleared before CloseHandle so that, if the close fails and throws, the destructor does not
  // close the same handle again.
  m_hFile = INVALID_HANDLE_VALUE;
  if (!CloseHandle(h)) ThrowLastError(m_strFileName);
}

void CFile::Abort() {
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}

ULONGLONG CFile::GetLength() const {
  DWORD high = 0;
  const DWORD low = GetFileSize(m_hFile, &high);
  // 0xFFFFFFFF is also a valid low half, for instance for a file of 4294967295 bytes, so only the
  // last error tells it from a failure.
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) ThrowLastError(m_strFileName);
  return (ULONGLONG(high) << 32) | low;
}
