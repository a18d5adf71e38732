// Collections.
#pragma once

#include <vector>

#include "mfc/afx.h"

WIN32_HIDDEN_BEGIN

// An array of pointers it does not own. Indexes out of range throw
// std::out_of_range.
class CPtrArray : public CObject {
public:
    CPtrArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // New elements are null.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1);
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    void* GetAt(INT_PTR index) const;
    void SetAt(INT_PTR index, void* element);
    void*& ElementAt(INT_PTR index);
    // Grows the array when index is past its end.
    void SetAtGrow(INT_PTR index, void* element);
    void* operator[](INT_PTR index) const { return GetAt(index); }
    void*& operator[](INT_PTR index) { return ElementAt(index); }

    void* const* GetData() const { return m_data.data(); }
    void** GetData() { return m_data.data(); }

    // Returns the index of the new element.
    INT_PTR Add(void* element);
    // Returns the index of the first element appended.
    INT_PTR Append(const CPtrArray& other);
    void Copy(const CPtrArray& other);

    // Inserting past the end grows the array with null elements first.
    void InsertAt(INT_PTR index, void* element, INT_PTR count = 1);
    void InsertAt(INT_PTR startIndex, const CPtrArray* other);
    void RemoveAt(INT_PTR index, INT_PTR count = 1);

private:
    size_t CheckedIndex(INT_PTR index) const;

    std::vector<void*> m_data;
};

WIN32_HIDDEN_END
