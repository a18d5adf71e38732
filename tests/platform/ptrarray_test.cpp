/*
 * Checks CPtrArray, the growable array of untyped pointers, through adding, inserting, removing,
 * resizing, copying and misuse. Each test builds its own arrays from the addresses of a few shared
 * integers and mostly compares the whole content through one helper, so a wrong shift or a stray
 * element shows at once. Steps within a test build on the content left by the step before, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "mfc/afxcoll.h"

namespace {

// Only the addresses are used, as distinct non-null pointers; the values are never read.
int a, b, c, d;

std::vector<void*> Contents(const CPtrArray& array) {
    std::vector<void*> out;
    for (INT_PTR i = 0; i < array.GetSize(); ++i) out.push_back(array.GetAt(i));
    return out;
}

TEST(PtrArray, AddReturnsIndexAndAccessorsAgree) {
    CPtrArray array;
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.Add(&a), 0);
    EXPECT_EQ(array.Add(&b), 1);
    EXPECT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.GetUpperBound(), 1);
    EXPECT_EQ(array[1], &b);

    array.SetAt(0, &c);
    array.ElementAt(1) = &d;
    EXPECT_EQ(Contents(array), (std::vector<void*>{&c, &d}));
    array[0] = &a;
    EXPECT_EQ(array.GetData()[0], &a);
    const CPtrArray& constant = array;
    EXPECT_EQ(constant[0], &a);
    EXPECT_EQ(constant.GetData()[1], &d);
}

TEST(PtrArray, InsertAndRemove) {
    CPtrArray array;
    array.Add(&a);
    array.Add(&d);
    array.InsertAt(1, &b);
    // The third argument is a repeat count: &c goes in twice and &d moves from index 2 to 4.
    array.InsertAt(2, &c, 2);
    EXPECT_EQ(Contents(array), (std::vector<void*>{&a, &b, &c, &c, &d}));

    array.RemoveAt(2, 2);
    EXPECT_EQ(Contents(array), (std::vector<void*>{&a, &b, &d}));
    array.RemoveAt(0);
    EXPECT_EQ(Contents(array), (std::vector<void*>{&b, &d}));

    // The array holds two elements, so inserting at 4 fills 2 and 3 with null and leaves a size of
    // 5.
    array.InsertAt(4, &a);
    EXPECT_EQ(Contents(array), (std::vector<void*>{&b, &d, nullptr, nullptr, &a})) << "inserting past the end pads";

    array.RemoveAll();
    EXPECT_TRUE(array.IsEmpty());
}

TEST(PtrArray, SetSizeGrowsWithNullsAndShrinks) {
    CPtrArray array;
    array.Add(&a);
    array.SetSize(3);
    EXPECT_EQ(Contents(array), (std::vector<void*>{&a, nullptr, nullptr}));
    array.SetSize(1, 16);
    EXPECT_EQ(Contents(array), std::vector<void*>{&a});
    // Index 2 lies beyond the size of 1, so the array grows to 3 and the gap at 1 becomes null.
    array.SetAtGrow(2, &b);
    EXPECT_EQ(Contents(array), (std::vector<void*>{&a, nullptr, &b}));
}

TEST(PtrArray, AppendAndCopy) {
    CPtrArray first, second;
    first.Add(&a);
    second.Add(&b);
    second.Add(&c);
    // Append returns the index of the first element it added, which is the old size, here 1.
    EXPECT_EQ(first.Append(second), 1);
    EXPECT_EQ(Contents(first), (std::vector<void*>{&a, &b, &c}));
    // The source is also the target: exactly the three elements present at the start are added,
    // not the ones arriving meanwhile.
    first.Append(first);
    EXPECT_EQ(first.GetSize(), 6);
    first.Copy(second);
    EXPECT_EQ(Contents(first), (std::vector<void*>{&b, &c}));
    // This inserts the elements of the second array, not its address: {b, c} placed at 1 in {b, c}
    // gives {b, b, c, c}.
    first.InsertAt(1, &second);
    EXPECT_EQ(Contents(first), (std::vector<void*>{&b, &b, &c, &c}));
}

TEST(PtrArray, BadIndexesThrow) {
    CPtrArray array;
    array.Add(&a);
    EXPECT_THROW(array.GetAt(1), std::out_of_range);
    EXPECT_THROW(array.GetAt(-1), std::out_of_range);
    EXPECT_THROW(array.SetAt(1, &b), std::out_of_range);
    EXPECT_THROW(array.ElementAt(5), std::out_of_range);
    // The start is valid but the count runs past the single element; nothing may be removed before
    // the throw.
    EXPECT_THROW(array.RemoveAt(0, 2), std::out_of_range);
    EXPECT_THROW(array.RemoveAt(1), std::out_of_range);
    EXPECT_THROW(array.InsertAt(-1, &b), std::out_of_range);
    EXPECT_THROW(array.SetSize(-1), std::out_of_range);
    EXPECT_EQ(Contents(array), std::vector<void*>{&a}) << "failed calls change nothing";
}

}  // namespace
