/*
 * Checks that an array index set on a control reads back, with -1 for none.
 */
#include "platform/ui/ControlInfo.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace platform::ui;

TEST(ControlInfo, ArrayIndexIsKeptOnTheControl) {
    QPushButton plain, element;
    setControlIndex(&element, 2);
    EXPECT_EQ(controlIndex(&plain), -1);
    EXPECT_EQ(controlIndex(&element), 2);
}
