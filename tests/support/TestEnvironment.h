#pragma once

namespace orvel::test {

// What every test program sets before its application object exists: the offscreen platform unless
// one is chosen (xvfb-run chooses xcb), and a private runtime folder, which Qt warns about otherwise.
void prepareTestEnvironment();

} // namespace orvel::test
