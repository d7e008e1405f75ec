#include "kit/skin/ZOrderer.h"

#include "tests/support/OrvelTest.h"

#include <QWidget>
#include <memory>

namespace {

using orvel::test::OrvelTest;

class ZOrdererTest : public OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        parent = std::make_unique<QWidget>();
        for (int i = 0; i < 4; ++i)
            controls.push_back(new QWidget(parent.get()));
    }

    // The parent's children from the bottom of the stack to the top, as indexes into `controls`.
    std::vector<int> stack() const {
        std::vector<int> order;
        for (QObject* child : parent->children())
            order.push_back(int(std::find(controls.begin(), controls.end(), child) - controls.begin()));
        return order;
    }

    std::unique_ptr<QWidget> parent;
    std::vector<QWidget*> controls;
};

TEST_F(ZOrdererTest, RestacksByNumberWithTheHighestOnTop) {
    struct Case {
        std::vector<int> numbers; // given to controls 0, 1, ... in reading order
        std::vector<int> stack;   // expected bottom to top; control 3 takes no part and stays below
    };
    const Case cases[] = {
        {{2, 0, 1}, {3, 1, 2, 0}},    // the first read ends on top
        {{1, 1}, {2, 3, 0, 1}},       // equal numbers keep their reading order
        {{0, 5, -1}, {3, 2, 0, 1}},   // -1 sorts below every other number
        {{3, 2, 1, 0}, {3, 2, 1, 0}}, // all four
    };
    for (const Case& c : cases) {
        for (QWidget* control : controls)
            control->raise(); // start from 0, 1, 2, 3
        kit::TZOrderer keeper;
        for (size_t i = 0; i < c.numbers.size(); ++i)
            keeper.Add(controls[i], c.numbers[i]);
        keeper.Restack();
        EXPECT_EQ(stack(), c.stack);
        // Again without Clear: the same controls end in the same order; after Clear nothing moves.
        controls[3]->raise();
        keeper.Restack();
        EXPECT_EQ(stack(), c.stack);
        keeper.Clear();
        keeper.Restack();
        EXPECT_EQ(stack(), c.stack);
        EXPECT_TRUE(keeper.Entries().isEmpty());
    }
}

TEST_F(ZOrdererTest, ADeletedControlIsPassedOver) {
    kit::TZOrderer keeper;
    keeper.Add(controls[0], 1);
    keeper.Add(controls[1], 0);
    delete controls[0];
    controls[0] = nullptr;
    EXPECT_NO_FATAL_FAILURE(keeper.Restack());
    EXPECT_EQ(parent->children().last(), controls[1]);
}

} // namespace
