#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "mfc/afx.h"

CFileFind::CFileFind() : m_hContext(INVALID_HANDLE_VALUE), m_hasFound(false), m_hasNext(false) {
    std::memset(&m_found, 0, sizeof m_found);
    std::memset(&m_next, 0, sizeof m_next);
}

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
    if (m_hContext != INVALID_HANDLE_VALUE) ::FindClose(m_hContext);
    m_hContext = INVALID_HANDLE_VALUE;
    m_hasFound = m_hasNext = false;
    m_strRoot.clear();
}

BOOL CFileFind::FindFile(LPCWSTR name, DWORD) {
    Close();
    const std::u16string pattern = name ? name : u"*.*";
    m_hContext = ::FindFirstFileW(pattern.c_str(), &m_next);
    if (m_hContext == INVALID_HANDLE_VALUE) return FALSE;
    m_hasNext = true;

    const size_t separator = pattern.find_last_of(u"/\\");
    if (separator != std::u16string::npos) {
        m_strRoot = pattern.substr(0, separator + 1);
    } else {
        std::error_code ec;
        const std::string cwd = std::filesystem::current_path(ec).string();
        m_strRoot = cwd.empty() ? u"./" : win32::FromUtf8(cwd);
        if (m_strRoot.back() != u'/') m_strRoot += u'/';
    }
    return TRUE;
}

BOOL CFileFind::FindNextFile() {
    if (!m_hasNext) return FALSE;
    m_found = m_next;
    m_hasFound = true;
    m_hasNext = ::FindNextFileW(m_hContext, &m_next) != FALSE;
    return m_hasNext;
}

std::u16string CFileFind::GetFileName() const { return m_hasFound ? m_found.cFileName : u""; }

std::u16string CFileFind::GetFileTitle() const {
    std::u16string name = GetFileName();
    if (IsDots()) return name;
    const size_t dot = name.find_last_of(u'.');
    return dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::u16string CFileFind::GetFilePath() const { return m_hasFound ? m_strRoot + m_found.cFileName : u""; }

ULONGLONG CFileFind::GetLength() const {
    return m_hasFound ? (ULONGLONG(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow : 0;
}

BOOL CFileFind::MatchesMask(DWORD mask) const { return m_hasFound && (m_found.dwFileAttributes & mask) != 0; }

BOOL CFileFind::IsDots() const {
    if (!m_hasFound || !IsDirectory()) return FALSE;
    const WCHAR* n = m_found.cFileName;
    return n[0] == u'.' && (n[1] == 0 || (n[1] == u'.' && n[2] == 0));
}
