#include "mfc/afx.h"

#include <cerrno>
#include <filesystem>

#include "win32/output_file.h"
#include "win32/stringapi.h"

CFileException::CFileException(int cause, LONG osError, LPCWSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : u"") {}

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
    const LONG error = static_cast<LONG>(GetLastError());
    AfxThrowFileException(CFileException::OsErrorToException(error), error, fileName.c_str());
}

}  // namespace

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE) {}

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
    if (m_hFile != INVALID_HANDLE_VALUE || m_replacing || !fileName) return fail(CFileException::genericException, -1);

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
        default: break;
    }
    if ((openFlags & 3) == modeWrite && (openFlags & modeCreate) && !(openFlags & modeNoTruncate)) {
        const std::string path = win32::PosixPath(fileName);
        auto output = std::make_unique<win32::OutputFile>();
        if (!output->Open(path)) {
            const bool folderMissing =
                output->ErrorNumber() == ENOENT &&
                !std::filesystem::is_directory(output->Target().parent_path().empty() ? "."
                                                                                      : output->Target().parent_path());
            const LONG osError =
                static_cast<LONG>(folderMissing ? ERROR_PATH_NOT_FOUND : win32::ErrorFromErrno(output->ErrorNumber()));
            return fail(CFileException::OsErrorToException(osError), osError);
        }
        m_replacing = std::move(output);
        m_strFileName = fileName;
        return TRUE;
    }
    const DWORD disposition =
        (openFlags & modeCreate) ? ((openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS) : OPEN_EXISTING;
    HANDLE h = CreateFileW(fileName, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const LONG osError = static_cast<LONG>(GetLastError());
        return fail(CFileException::OsErrorToException(osError), osError);
    }
    m_hFile = h;
    m_strFileName = fileName;
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
    DWORD read = 0;
    if (!ReadFile(m_hFile, buffer, count, &read, nullptr)) ThrowLastError(m_strFileName);
    return read;
}

void CFile::Write(const void* buffer, UINT count) {
    if (m_replacing) {
        if (!m_replacing->Write(buffer, count)) ThrowOutputError();
        return;
    }
    DWORD written = 0;
    if (!WriteFile(m_hFile, buffer, count, &written, nullptr)) ThrowLastError(m_strFileName);
    if (written != count) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName.c_str());
}

void CFile::Flush() {
    // A replacing file is synced when it is closed.
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    if (!FlushFileBuffers(m_hFile)) ThrowLastError(m_strFileName);
}

void CFile::Close() {
    if (m_replacing) {
        std::unique_ptr<win32::OutputFile> output = std::move(m_replacing);
        if (!output->Commit()) {
            m_replacing = std::move(output);
            ThrowOutputError();
        }
        return;
    }
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    HANDLE h = m_hFile;
    m_hFile = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h)) ThrowLastError(m_strFileName);
}

void CFile::Abort() {
    m_replacing.reset();
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

void CFile::ThrowOutputError() {
    const LONG osError = static_cast<LONG>(win32::ErrorFromErrno(m_replacing->ErrorNumber()));
    AfxThrowFileException(CFileException::OsErrorToException(osError), osError, m_strFileName.c_str());
}

ULONGLONG CFile::GetLength() const {
    if (m_replacing) return m_replacing->BytesWritten();
    DWORD high = 0;
    const DWORD low = GetFileSize(m_hFile, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) ThrowLastError(m_strFileName);
    return (ULONGLONG(high) << 32) | low;
}
