// Core classes: objects, exceptions, files and file searches.
#pragma once

#include <memory>
#include <string>

#include "win32/windows.h"

namespace win32 {
class OutputFile;
}

WIN32_HIDDEN_BEGIN

class CObject {
public:
    virtual ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

// Thrown by pointer, as in MFC: catch (CException* e) { ...; e->Delete(); }
class CException : public CObject {
public:
    virtual void Delete() { delete this; }
};

// Thrown when data exchange refuses what a control holds (after telling the
// user why); UpdateData catches it.
class CUserException : public CException {};

[[noreturn]] void AfxThrowUserException();

class CFileException : public CException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCWSTR fileName = nullptr);

    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    std::u16string m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCWSTR fileName = nullptr);

// Unbuffered: Write goes straight to the file. Failures throw CFileException*.
// A file opened with modeCreate (and not modeNoTruncate) for writing only is
// replaced when it is closed: until Close the old file stays as it was, and
// Abort or destruction without Close leaves it so (see win32/output_file.h).
class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };

    CFile();
    // Throws CFileException* when the file cannot be opened.
    CFile(LPCWSTR fileName, UINT openFlags);
    // Closes without throwing.
    ~CFile() override;

    // modeCreate replaces the file (see above) unless modeNoTruncate is given.
    // Sharing flags are accepted but not enforced.
    virtual BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual void Flush();
    virtual void Close();
    // Closes and ignores errors.
    virtual void Abort();
    virtual ULONGLONG GetLength() const;
    const std::u16string& GetFilePath() const { return m_strFileName; }

    HANDLE m_hFile;

private:
    [[noreturn]] void ThrowOutputError();

    std::u16string m_strFileName;
    std::unique_ptr<win32::OutputFile> m_replacing;
};

// Iteration as in MFC: FindFile starts the search, then every FindNextFile
// steps to the next entry (including the first) and returns nonzero while
// more entries follow it.
//
//   CFileFind finder;
//   for (BOOL more = finder.FindFile(pattern); more;) {
//     more = finder.FindNextFile();
//     use(finder.GetFilePath());
//   }
class CFileFind : public CObject {
public:
    CFileFind();
    ~CFileFind() override;

    // A null name searches "*.*" in the current folder.
    virtual BOOL FindFile(LPCWSTR name = nullptr, DWORD unused = 0);
    virtual BOOL FindNextFile();
    void Close();

    std::u16string GetFileName() const;
    // The name without its extension.
    std::u16string GetFileTitle() const;
    // The searched folder with its trailing separator: as written in the
    // pattern, or the current folder for a pattern without one.
    const std::u16string& GetRoot() const { return m_strRoot; }
    std::u16string GetFilePath() const;
    ULONGLONG GetLength() const;

    BOOL MatchesMask(DWORD mask) const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
    BOOL IsDots() const;

private:
    HANDLE m_hContext;
    bool m_hasFound;
    bool m_hasNext;
    WIN32_FIND_DATAW m_found;
    WIN32_FIND_DATAW m_next;
    std::u16string m_strRoot;
};

WIN32_HIDDEN_END
