/*
 * Checks a growable list that stores pairs of a drawing path and a matrix by value. Items go in
 * through AddItem or appear blank through SetSize, and GetItem hands back pointers to the stored
 * pair. Count and capacity are checked separately, because how far the storage grows depends on
 * the call and on the constructor argument.
 */
#include <gtest/gtest.h>

#include "draw/model/path_list.h"

namespace {

TEST(PathList, EmptyListGivesNoItem) {
    CPathList list;
    // Dummy non-null pointers, never dereferenced, show that GetItem itself writes the nulls.
    CDrawPath* path = reinterpret_cast<CDrawPath*>(1);
    CMatrix* matrix = reinterpret_cast<CMatrix*>(1);
    list.GetItem(0, &path, &matrix);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(matrix, nullptr);
}

TEST(PathList, AddItemCopiesPathAndMatrix) {
    CPathList list;
    CDrawPath first;
    first.AddLine(1, 2, 3, 4);
    first.nFillMode = kFillWinding;
    CMatrix shift;
    shift.SetTranslation(5, 6);
    // The returned pointer is to the list's own matrix, not to the caller's.
    CMatrix* stored = list.AddItem(&first, &shift);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &shift);
    EXPECT_EQ(stored->At(0, 2), 5.0);
    EXPECT_EQ(list.nGetCount(), 1);
    EXPECT_EQ(list.nGetCapacity(), 1);

    CDrawPath second;
    second.AddClose();
    // A null matrix is accepted and stored as one of dimension 0, as read back below.
    ASSERT_NE(list.AddItem(&second, nullptr), nullptr);
    EXPECT_EQ(list.nGetCapacity(), 2);  // grows to exactly the new count
    first.AddClose();                   // the list holds copies

    CDrawPath* path = nullptr;
    CMatrix* matrix = nullptr;
    list.GetItem(0, &path, &matrix);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->nGetCommandCount(), 1);
    EXPECT_EQ(path->nFillMode, kFillWinding);
    EXPECT_EQ(path->nGetCoordinateCount(), 4);
    EXPECT_EQ(path->pGetCoordinates()[3], 4.0);
    EXPECT_EQ(matrix->At(1, 2), 6.0);

    list.GetItem(1, &path, &matrix);
    EXPECT_EQ(path->nGetCommand(0), kPathClose);
    EXPECT_EQ(matrix->nDimension, 0);

    // Outside the list: the first item.
    for (const int32_t index : {2, -1, 1000}) {
        list.GetItem(index, &path, &matrix);
        EXPECT_EQ(path->nGetCommand(0), kPathLine) << index;
    }

    list.Clear();
    EXPECT_EQ(list.nGetCount(), 0);
    EXPECT_EQ(list.nGetCapacity(), 0);
    list.GetItem(0, &path, &matrix);
    EXPECT_EQ(path, nullptr);
}

TEST(PathList, SetSize) {
    // The argument is the spare room added when SetSize grows with true: 4 items then give a
    // capacity of 4 + 3 = 7. With false the capacity is just the 2 requested.
    CPathList list(3);
    ASSERT_TRUE(list.SetSize(2, false));
    EXPECT_EQ(list.nGetCapacity(), 2);
    ASSERT_TRUE(list.SetSize(4, true));
    EXPECT_EQ(list.nGetCapacity(), 7);
    EXPECT_EQ(list.nGetCount(), 4);
    CDrawPath* path = nullptr;
    CMatrix* matrix = nullptr;
    list.GetItem(3, &path, &matrix);
    path->AddClose();
    // Item 3 was just changed. Dropping it and bringing it back must not revive its old command,
    // so the pointers are fetched again after the resize.
    ASSERT_TRUE(list.SetSize(1, false));
    ASSERT_TRUE(list.SetSize(4, false));
    list.GetItem(3, &path, &matrix);
    EXPECT_EQ(path->nGetCommandCount(), 0);  // an item back in the count starts empty
    EXPECT_EQ(path->nReserved, 200);
    EXPECT_FALSE(list.SetSize(-1, false));
    ASSERT_TRUE(list.SetSize(0, false));
    EXPECT_EQ(list.nGetCapacity(), 0);
}

}  // namespace
