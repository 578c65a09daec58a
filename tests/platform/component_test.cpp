/*
 * Checks ownership in qel::TComponent, where deleting an owner deletes everything it owns down the
 * tree and a component deleted alone drops out of its owner's list. It also checks that
 * TPersistent::Assign throws on a source it cannot convert, that Random repeats after RandSeed and
 * stays in range, and that KeysToShiftState maps key flags to shift-state members.
 */
#include <gtest/gtest.h>
#include <qel/platform.h>

namespace {

// Keeps a shared count of live instances, so a count back at zero shows that every owned component
// was destroyed.
struct Counted : qel::TComponent {
    explicit Counted(qel::TComponent* owner, int* alive) : TComponent(owner), FAlive(alive) {
        ++*FAlive;
    }
    ~Counted() override { --*FAlive; }
    int* FAlive;
};

TEST(Component, OwnerDeletesWhatItOwns) {
    int alive = 0;
    auto* root = new Counted(nullptr, &alive);
    auto* child = new Counted(root, &alive);
    new Counted(child, &alive);
    new Counted(root, &alive);
    EXPECT_EQ(alive, 4);
    // Only direct children are counted: the grandchild owned by child is not one of root's two.
    EXPECT_EQ(root->ComponentCount(), 2);
    delete root;
    EXPECT_EQ(alive, 0);
}

TEST(Component, DeletedChildLeavesItsOwner) {
    int alive = 0;
    Counted root(nullptr, &alive);
    auto* child = new Counted(&root, &alive);
    delete child;
    EXPECT_EQ(root.ComponentCount(), 0);
    EXPECT_EQ(root.Components(0), nullptr);
}

TEST(Persistent, AssignFromUnknownClassThrows) {
    qel::TPersistent a, b;
    EXPECT_THROW(a.Assign(&b), qel::EConvertError);
    EXPECT_THROW(a.Assign(nullptr), qel::EConvertError);
}

TEST(Random, RepeatableAfterRandSeedAndInRange) {
    qel::RandSeed(42);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) first.push_back(qel::Random(7));
    qel::RandSeed(42);
    for (int i = 0; i < 100; ++i) {
        const int r = qel::Random(7);
        EXPECT_EQ(r, first[i]);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
    }
    // A zero or negative range gives 0 instead of failing.
    EXPECT_EQ(qel::Random(0), 0);
    EXPECT_EQ(qel::Random(-5), 0);
}

TEST(ShiftState, KeysToShiftState) {
    const auto s = qel::KeysToShiftState(qel::MK_SHIFT | qel::MK_LBUTTON);
    EXPECT_TRUE(s.Contains(qel::ssShift));
    EXPECT_TRUE(s.Contains(qel::ssLeft));
    EXPECT_FALSE(s.Contains(qel::ssCtrl));
    EXPECT_EQ(s, (qel::TShiftState{qel::ssShift, qel::ssLeft}));
}

}  // namespace
