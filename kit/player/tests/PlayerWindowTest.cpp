// The player window on a design read from a folder of its own.
#include "kit/player/XFBuilder.h"
#include "tests/support/OrvelTest.h"

#include <gtest/gtest.h>

using namespace kit;
