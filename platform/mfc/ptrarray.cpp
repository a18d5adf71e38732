#include <stdexcept>
#include <string>

#include "mfc/afxcoll.h"

size_t CPtrArray::CheckedIndex(INT_PTR index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_data.size())
        throw std::out_of_range("CPtrArray: index " + std::to_string(index) + " outside 0.." +
                                std::to_string(GetUpperBound()));
    return static_cast<size_t>(index);
}

void CPtrArray::SetSize(INT_PTR newSize, INT_PTR growBy) {
    if (newSize < 0) throw std::out_of_range("CPtrArray: negative size");
    if (growBy > 0 && static_cast<size_t>(newSize) > m_data.capacity())
        m_data.reserve(static_cast<size_t>(newSize) + static_cast<size_t>(growBy));
    m_data.resize(static_cast<size_t>(newSize), nullptr);
}

void* CPtrArray::GetAt(INT_PTR index) const { return m_data[CheckedIndex(index)]; }
void CPtrArray::SetAt(INT_PTR index, void* element) { m_data[CheckedIndex(index)] = element; }
void*& CPtrArray::ElementAt(INT_PTR index) { return m_data[CheckedIndex(index)]; }

void CPtrArray::SetAtGrow(INT_PTR index, void* element) {
    if (index < 0) throw std::out_of_range("CPtrArray: negative index");
    if (index >= GetSize()) SetSize(index + 1);
    m_data[static_cast<size_t>(index)] = element;
}

INT_PTR CPtrArray::Add(void* element) {
    m_data.push_back(element);
    return GetUpperBound();
}

INT_PTR CPtrArray::Append(const CPtrArray& other) {
    const INT_PTR first = GetSize();
    if (&other == this) {
        const std::vector<void*> copy = m_data;
        m_data.insert(m_data.end(), copy.begin(), copy.end());
    } else {
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
    }
    return first;
}

void CPtrArray::Copy(const CPtrArray& other) {
    if (&other != this) m_data = other.m_data;
}

void CPtrArray::InsertAt(INT_PTR index, void* element, INT_PTR count) {
    if (index < 0 || count < 0) throw std::out_of_range("CPtrArray: negative index or count");
    if (index >= GetSize()) SetSize(index);
    m_data.insert(m_data.begin() + index, static_cast<size_t>(count), element);
}

void CPtrArray::InsertAt(INT_PTR startIndex, const CPtrArray* other) {
    if (startIndex < 0) throw std::out_of_range("CPtrArray: negative index");
    if (!other || other->IsEmpty()) return;
    const std::vector<void*> copy = other->m_data;
    if (startIndex >= GetSize()) SetSize(startIndex);
    m_data.insert(m_data.begin() + startIndex, copy.begin(), copy.end());
}

void CPtrArray::RemoveAt(INT_PTR index, INT_PTR count) {
    if (index < 0 || count < 0 || index > GetSize() || count > GetSize() - index)
        throw std::out_of_range("CPtrArray: cannot remove " + std::to_string(count) + " elements at " +
                                std::to_string(index));
    m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
}
